// Écrit dans un dossier les graines du fuzzer : une image par source de date et par forme hostile.
// Avec --familles, écrit la table des formats pour scripts/fuzz : une famille par ligne, son
// nom puis ses extensions séparées par des virgules.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/entetes/FormatsImage.h"
#include "outils/FabriqueIsobmff.h"
#include "outils/FabriqueJpeg.h"
#include "outils/FabriqueJxl.h"
#include "outils/FabriquePngWebP.h"
#include "outils/FabriqueVideo.h"

namespace {

using namespace tests;

// Builds each seed as a pair of file name and bytes. The segments built first are shared by
// several images: Exif goes alone into exif.jpg, into toutes.jpg and into the RAF preview, and cut
// to its first half for tronque.jpg.
std::vector<std::pair<std::string, Octets>> Graines() {
    const Octets Exif = SegmentExif({Ascii(36867, "2021:03:03 14:05:09"), Ascii(37521, "68"),
                                     Ascii(36881, "+01:00"), Ascii(36868, "2021:03:03 14:05:10")});
    // This has the same first field as Exif but in big-endian order. Two segments that differ only
    // in byte order exercise the reader's byte-order switch on an otherwise identical value.
    const Octets ExifGrand =
        SegmentExif({Ascii(36867, "2021:03:03 14:05:09")}, OrdreOctets::GrandBoutiste);
    // IPTC datasets are number/text pairs. They carry the same day and time as the EXIF text,
    // written in the compact "20210303" and "140509+0100" forms.
    const Octets Iptc = SegmentIptc({{55, "20210303"}, {60, "140509+0100"}});
    // The two properties differ in precision. One has fractional seconds and an offset, the other
    // stops at minutes, so the XMP date parser sees both a full and a shortened value in one
    // packet.
    const Octets XmpAttribut =
        SegmentXmp(PaquetXmp({{"xmp:CreateDate", "2021-03-03T14:05:09.5+01:00"},
                              {"exif:DateTimeOriginal", "2021-03-03T14:05"}}));
    // The property is written with FormeXmp::Element instead of as an attribute, and holds a date
    // with no time, so the element path and the date-only form are both reached.
    const Octets XmpElement =
        SegmentXmp(PaquetXmp({{"xmp:CreateDate", "2021-03-03"}}, FormeXmp::Element));
    // This is a raw packet whose DOCTYPE declares b as three references to a. The root content is
    // &b;, so the reader meets nested entity declarations and a reference to them inside xmpmeta.
    const Octets XmpEntites = SegmentXmp(
        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]>"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">&b;</x:xmpmeta>");
    // This one packet is reused by the PNG, WebP, JPEG XL and video seeds.
    const std::string Paquet = PaquetXmp({{"xmp:CreateDate", "2021-03-03T14:05:09.5+01:00"}});
    // IFD qui se désigne lui-même.
    const Octets Boucle =
        SegmentExif(Concatener({EnTeteTiff(OrdreOctets::PetitBoutiste),
                                Ifd({{34665, 4, 1, 8}}, OrdreOctets::PetitBoutiste, 8)}));
    // HEIF : éléments Exif et XMP dans mdat, dans idat, en morceaux ; CR3.
    const Octets Tiff = BlocTiff({Ascii(36867, "2021:03:03 14:05:09"), Ascii(37521, "68")});
    // The third initialiser is left empty for the Exif item and set to "application/rdf+xml" for
    // the "mime" item that carries the XMP packet.
    const ElementHeif ElementExif{"Exif", DonneesExif(Tiff), {}};
    const ElementHeif ElementXmp{
        "mime", OctetsDe(PaquetXmp({{"xmp:CreateDate", "2021-03-03T14:05:09.5+01:00"}})),
        "application/rdf+xml"};
    // Each copy changes one field: ExifIdat moves its data into idat, and XmpMorceaux splits its
    // data into 3 pieces. The originals stay untouched for exif-xmp.heic and iloc-v2.heic.
    ElementHeif ExifIdat = ElementExif, XmpMorceaux = ElementXmp;
    ExifIdat.DansIdat = true;
    XmpMorceaux.Morceaux = 3;
    // TIFF dont l'IFD0 porte un paquet XMP, des jeux IPTC et une date TIFF/EP, valeurs après l'IFD0
    // (8 + 42).
    const std::string PaquetTiff = PaquetXmp({{"xmp:CreateDate", "2021-03-03T14:05:09"}});
    // These are bare datasets without the segment wrapper that SegmentIptc adds, because here they
    // are stored directly as a tag value in the IFD.
    const Octets JeuxIptc = BlocIptc({{55, "20210303"}, {60, "140509+0100"}});
    const auto Petit = OrdreOctets::PetitBoutiste;
    // This narrows sizes to the 32-bit count and offset fields that Ifd takes.
    const auto Taille = [](std::size_t N) { return static_cast<std::uint32_t>(N); };
    // The header takes 8 bytes. The three-entry IFD takes 2 + 3 × 12 + 4 = 42, so values start at
    // 50. The date is 19 characters plus the NUL appended below, 20 bytes at 50. The IPTC sets
    // follow at 70, and the packet at 70 + JeuxIptc.size(). Adding an entry or reordering the
    // appended values shifts every offset.
    const Octets TiffIfd0 = Concatener(
        {EnTeteTiff(Petit),
         Ifd({{36867, 2, 20, 50},
              {33723, 7, Taille(JeuxIptc.size()), 70},
              {700, 1, Taille(PaquetTiff.size()), Taille(70 + JeuxIptc.size())}},
             Petit),
         OctetsDe(std::string("2021:03:03 14:05:09") + '\0'), JeuxIptc, OctetsDe(PaquetTiff)});
    // RAF : en-tête, décalage et longueur de l'aperçu en 84 et 88, l'aperçu JPEG à 148.
    const Octets Apercu = ImageJpeg({Exif, XmpAttribut, Iptc});
    Octets Raf = OctetsDe("FUJIFILMCCD-RAW 0201FF392201FinePix");
    // Zero padding up to 84 places the next two big-endian words at 84 and 88: the preview offset
    // 148 and the preview length.
    Raf.resize(84, 0);
    Raf = Concatener({Raf, Entier32(148, OrdreOctets::GrandBoutiste),
                      Entier32(Taille(Apercu.size()), OrdreOctets::GrandBoutiste)});
    // After the two words the buffer is 92 bytes long. Padding to 148 makes the JPEG start exactly
    // at the offset written at 84.
    Raf.resize(148, 0);
    Raf = Concatener({Raf, Apercu});
    return {
        {"exif-xmp.heic", ImageHeif({ElementExif, ElementXmp})},
        {"idat-morceaux.heic", ImageHeif({ExifIdat, XmpMorceaux})},
        {"iloc-v2.heic", ImageHeif({ElementXmp, ElementExif}, 2)},
        {"cmt2.cr3", ImageCr3(BlocCmt2("2021:03:03 14:05:09", "68"),
                              PaquetXmp({{"xmp:CreateDate", "2021-03-03"}}))},
        {"exif.tif", BlocTiff({Ascii(36867, "2021:03:03 14:05:09"), Ascii(37521, "68")})},
        {"exif-mm.tif",
         BlocTiff({Ascii(36868, "2021:03:03 14:05:10")}, OrdreOctets::GrandBoutiste)},
        {"ifd0-xmp-iptc.tif", TiffIfd0},
        {"apercu.raf", Raf},
        {"exif.jpg", ImageJpeg({Exif})},
        {"exif-mm.jpg", ImageJpeg({ExifGrand})},
        {"iptc.jpg", ImageJpeg({Iptc})},
        {"xmp-attribut.jpg", ImageJpeg({XmpAttribut})},
        {"xmp-element.jpg", ImageJpeg({XmpElement})},
        {"xmp-entites.jpg", ImageJpeg({XmpEntites})},
        {"toutes.jpg", ImageJpeg({XmpAttribut, Exif, Iptc})},
        {"ifd-boucle.jpg", ImageJpeg({Boucle})},
        {"longueur-courte.jpg", Concatener({DebutImage(), SegmentBrut(0xE1, 1, {})})},
        {"longueur-longue.jpg",
         Concatener({DebutImage(), SegmentBrut(0xE1, 65535, OctetsDe("Exif"))})},
        {"tronque.jpg", Octets(Exif.begin(), Exif.begin() + static_cast<long>(Exif.size() / 2))},
        // PNG : eXIf, XMP en clair et compressé, un eXIf après IDAT.
        {"exif-xmp.png",
         ImagePng({MorceauPng("eXIf", BlocTiff({Ascii(36867, "2021:03:03 14:05:09")})),
                   MorceauPng("iTXt", TexteXmpPng(Paquet))})},
        {"xmp-zlib.png", ImagePng({MorceauPng("iTXt", TexteXmpPng(Paquet, true))})},
        {"exif-apres-idat.png",
         ImagePng({}, {MorceauPng("eXIf", BlocTiff({Ascii(36867, "2021:03:03 14:05:09")}))})},
        // Après deux IDAT : profils bruts d'ImageMagick (EXIF en tEXt, IPTC et XMP en zTXt).
        {"profils-apres-idat.png",
         ImagePng(
             {},
             {MorceauPng("IDAT", Octets(64, 0x5A)),
              MorceauPng("tEXt", ProfilPng("exif",
                                           TexteProfil("exif", BlocTiff({Ascii(
                                                                   36867, "2021:03:03 14:05:09")})),
                                           false)),
              MorceauPng("zTXt",
                         ProfilPng("iptc",
                                   TexteProfil("iptc", RessourcePhotoshop(
                                                           0x0404, BlocIptc({{55, "20210303"}}))),
                                   true)),
              MorceauPng("zTXt", ProfilPng("xmp", TexteProfil("xmp", OctetsDe(Paquet)), true))})},
        {"profil-avant-idat.png",
         ImagePng({MorceauPng(
             "zTXt",
             ProfilPng(
                 "APP1",
                 TexteProfil("APP1", Concatener({OctetsDe(std::string_view("Exif\0\0", 6)),
                                                 BlocTiff({Ascii(36867, "2021:03:03 14:05:09")})})),
                 true))})},
        {"xmp-apres-idat.png", ImagePng({}, {MorceauPng("iTXt", TexteXmpPng(Paquet, true))})},
        // WebP : EXIF (avec et sans "Exif\0\0") et XMP après l'image, un morceau impair.
        {"exif-xmp.webp",
         ImageWebP({MorceauRiff("VP8X", Octets(10, 0)), MorceauRiff("ALPH", Octets(7, 1)),
                    ImageVp8(),
                    MorceauRiff("EXIF", BlocTiff({Ascii(36867, "2021:03:03 14:05:09")})),
                    MorceauRiff("XMP ", OctetsDe(Paquet))})},
        {"exif-prefixe.webp",
         ImageWebP({ImageVp8(),
                    MorceauRiff("EXIF", Concatener({OctetsDe(std::string_view("Exif\0\0", 6)),
                                                    BlocTiff({Ascii(36867, "2021:03:03 14:05:09")},
                                                             OrdreOctets::GrandBoutiste)}))})},
        // JPEG XL : Exif et xml en clair avant le flux, compressés par Brotli après lui, en
        // tailles sur 64 bits ; le flux nu.
        {"exif-xml.jxl", ImageJxl({Boite("Exif", ContenuExifJxl(Tiff)),
                                   Boite("xml ", OctetsDe(Paquet)), Boite("jxlc", FluxJxl())})},
        {"brob.jxl", ImageJxl({Boite("jxlp", FluxJxl()), BoiteBrotli("Exif", ContenuExifJxl(Tiff)),
                               BoiteBrotli("xml ", OctetsDe(Paquet))})},
        {"grandes.jxl", ImageJxl({BoiteGrande(16 + 34, "jxlc", FluxJxl()),
                                  BoiteAnnoncee(0, "Exif", DonneesExif(Tiff))})},
        {"nu.jxl", FluxJxl()},
        // Vidéos : chaque source de date de moov, le XMP hors de moov et dans udta, moov
        // après mdat ; AVI avec IDIT dans hdrl et XMP après movi.
        {"sources.mov",
         Concatener({Ftyp("qt  "), UuidXmp(Paquet),
                     Moov({Mvhd(0, 3534494400U), MetaApple("2019-12-25T09:15:00+0100"),
                           Udta({JourUdta("2017-03-03T08:00:00+0200"), MetaJourIlst("2017-03-03"),
                                 XmpUdta(Paquet)})}),
                     Boite("mdat", Octets(16, 0))})},
        {"moov-apres-mdat.mp4",
         Concatener({Ftyp("mp42"), BoiteGrande(16 + 16, "mdat", Octets(16, 0)),
                     Moov({Mvhd(1, 3534494400U)})})},
        {"idit.avi",
         Avi({ListeAvi("hdrl", {BlocAvi("avih", Octets(56, 0)),
                                ListeAvi("strl", {BlocAvi("strh", Octets(56, 0))}),
                                BlocAvi("IDIT", OctetsDe("Mon Mar 10 15:04:43 2003\n"))}),
              ListeAvi("movi", {BlocAvi("00dc", Octets(9, 0))}),
              BlocAvi("_PMX", OctetsDe(Paquet))})},
    };
}

// Prints one line per family of the format table, for scripts/fuzz.
void EcrireFamilles() {
    for (const catalogue::FamilleImage& Famille : catalogue::FamillesImage()) {
        std::string Extensions(Famille.Extensions);
        // Extensions in the table are separated by spaces. Turning them into commas leaves the
        // single space after the name as the only field separator on the line.
        std::replace(Extensions.begin(), Extensions.end(), ' ', ',');
        // The name is printed with an explicit length because a string_view need not end in a NUL.
        std::printf("%.*s %s\n", static_cast<int>(Famille.Nom.size()), Famille.Nom.data(),
                    Extensions.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // This is checked before the argument count, since both forms take exactly one argument. Any
    // other single argument is taken as a folder.
    if (argc == 2 && std::string(argv[1]) == "--familles") {
        EcrireFamilles();
        return 0;
    }
    // Usage errors exit with 2, which keeps them apart from the write failure below, which returns
    // 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage : %s DOSSIER\n", argv[0]);
        return 2;
    }
    for (const auto& [Nom, Donnees] : Graines()) {
        // The folder must already exist, since nothing creates it. Each seed overwrites any file
        // of the same name, because an output stream truncates by default.
        std::ofstream Flux(std::string(argv[1]) + "/" + Nom, std::ios::binary);
        Flux.write(reinterpret_cast<const char*>(Donnees.data()),
                   static_cast<std::streamsize>(Donnees.size()));
        // The stream state is checked only after writing, so it covers both a failed open and a
        // failed write. It stops at the first failing seed, and the files already written stay in
        // place.
        if (!Flux) return 1;
    }
    return 0;
}
