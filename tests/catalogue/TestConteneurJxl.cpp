// JPEG XL : boîtes Exif et xml, en clair ou compressées par Brotli (brob), avant ou après le
// flux de l'image, comparées à exiftool ; formes hostiles ; le flux sauté par sa taille.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/entetes/LecteurEnTete.h"
#include "catalogue/entetes/SourceOctets.h"
#include "outils/AffichageJpeg.h"
#include "outils/DossierTemporaire.h"
#include "outils/EssaisConteneurs.h"
#include "outils/FabriqueJxl.h"
#include "outils/OracleExiftool.h"

namespace {

using catalogue::ChampsDates;
using catalogue::FormatImage;
using std::string;
using tests::Ascii;
using tests::Boite;
using tests::BoiteBrotli;
using tests::ImageJxl;
using tests::Octets;

// Binary kilobyte: 3 * Kio * Kio builds a multi-megabyte stream, and 64 * Kio caps how many bytes
// a reading may touch.
constexpr std::size_t Kio = 1024;

// A box size of 1 written with Grand32, as in GrandExif, makes the real size follow the type as a
// 64-bit field.
Octets Grand32(std::uint32_t Valeur) {
    return tests::Entier32(Valeur, tests::OrdreOctets::GrandBoutiste);
}
// A TIFF block holding a single ASCII entry with the given date; Dates(Date) shows it is expected
// back as the Exif date.
Octets Tiff(std::string_view Date) { return tests::BlocTiff({Ascii(36867, Date)}); }
// The payload alone, without a box header, so its length can enter a declared 64-bit size
// (GrandExif) or be padded up to the cap (AuPlafond).
Octets ContenuExif(std::string_view Date) { return tests::ContenuExifJxl(Tiff(Date)); }
Octets Exif(std::string_view Date) { return Boite("Exif", ContenuExif(Date)); }
Octets Paquet(std::string_view Date) {
    return tests::OctetsDe(tests::PaquetXmp({{"xmp:CreateDate", string(Date)}}));
}
Octets Xml(std::string_view Date) { return Boite("xml ", Paquet(Date)); }
// Taille is handed to FluxJxl; FluxSauteSansEtreLu passes 3 Mio to check that the stream is
// skipped rather than read.
Octets Flux(std::size_t Taille = 32) { return Boite("jxlc", tests::FluxJxl(Taille)); }

// The first argument fills the Exif date and the second the XMP date; leaving Xmp empty expects an
// Exif-only result.
ChampsDates Dates(std::optional<string> Exif, std::optional<string> Xmp = std::nullopt) {
    return tests::ChampsAttendus(std::move(Exif), std::move(Xmp));
}

// Une image d'essai, les champs attendus (aucun, pour une forme hostile), et si exiftool 12.57
// lit cette forme : il ne décompresse pas les brob sans le module Perl de Brotli, et s'arrête
// devant une boîte de taille 0 (jusqu'à la fin).
struct Cas {
    const char* Nom;
    // Bytes of a whole file: signature and boxes, or any hostile byte string.
    Octets Image;
    ChampsDates Attendus = {};
    // False skips the exiftool comparison, for the forms named in the comment above.
    bool SelonExiftool = true;
};

// Each image is first checked through ChampsSousLesDeuxFormes; when SelonExiftool holds, it is
// also written to a file and the same fields are expected from exiftool.
TEST(ConteneurJxl, BoitesDeMetadonneesOuQuEllesSoient) {
    const string Date = "2001:01:01 01:01:01";
    const ChampsDates DateExif = Dates(Date);
    const ChampsDates DateXmp = Dates(std::nullopt, "2002-02-02");
    // The 16 in the declared size covers 4 bytes for the size marker 1, 4 for the type and 8 for
    // the 64-bit size, so the declared value spans header plus payload.
    const Octets GrandExif =
        tests::Concatener({Grand32(1), tests::OctetsDe("Exif"),
                           tests::Entier64(16 + ContenuExif(Date).size()), ContenuExif(Date)});
    // Declared total of 16 header bytes plus 34 payload bytes; the Exif after it is found only if
    // this 64-bit size is used to reach the next box.
    const Octets GrandFlux = tests::BoiteGrande(16 + 34, "jxlc", tests::FluxJxl());
    // Un Exif qui, décompressé, fait juste le plafond.
    Octets AuPlafond = ContenuExif(Date);
    // Zero padding up to exactly PlafondDecompression; the hostile test pads one byte more and
    // expects no date, so together they pin the limit.
    AuPlafond.resize(catalogue::PlafondDecompression, 0);
    const std::vector<Cas> Table = {
        {"Exif avant le flux", ImageJxl({Exif(Date), Flux()}), DateExif},
        {"xml avant le flux", ImageJxl({Xml("2002-02-02"), Flux()}), DateXmp},
        {"Exif et xml après le flux", ImageJxl({Flux(), Exif(Date), Xml("2002-02-02")}),
         Dates(Date, "2002-02-02")},
        {"Exif après un flux en morceaux jxlp",
         ImageJxl({Boite("jxlp", tests::FluxJxl(100)), Boite("jxlp", Octets(200, 1)), Exif(Date)}),
         DateExif},
        {"tailles sur 64 bits", ImageJxl({GrandFlux, GrandExif}), DateExif},
        {"Exif jusqu'à la fin du fichier",
         ImageJxl({Flux(), tests::BoiteAnnoncee(0, "Exif", ContenuExif(Date))}), DateExif, false},
        {"Exif précédé de Exif\\0\\0",
         ImageJxl({Boite("Exif", tests::DonneesExif(Tiff(Date))), Flux()}), DateExif},
        {"Exif grand-boutiste",
         ImageJxl({Boite("Exif", tests::ContenuExifJxl(tests::BlocTiff(
                                     {Ascii(36867, Date)}, tests::OrdreOctets::GrandBoutiste))),
                   Flux()}),
         DateExif},
        {"deux Exif : le premier", ImageJxl({Exif(Date), Exif("2009:09:09 09:09:09"), Flux()}),
         DateExif},
        {"brob d'un Exif", ImageJxl({BoiteBrotli("Exif", ContenuExif(Date)), Flux()}), DateExif,
         false},
        {"brob d'un xml", ImageJxl({Flux(), BoiteBrotli("xml ", Paquet("2002-02-02"))}), DateXmp,
         false},
        {"brob d'un Exif qui fait le plafond", ImageJxl({BoiteBrotli("Exif", AuPlafond)}), DateExif,
         false},
        {"brob d'une autre boîte, puis Exif",
         ImageJxl({BoiteBrotli("jumb", Octets(50, 3)), Exif(Date), Flux()}), DateExif, false},
    };
    // One directory for the whole table; each case writes essai.jxl into it just before exiftool
    // reads it.
    const tests::DossierTemporaire Dossier;
    for (const auto& Cas : Table) {
        EXPECT_EQ(
            tests::ChampsSousLesDeuxFormes(tests::TexteDe(Cas.Image), FormatImage::Jxl, Cas.Nom),
            Cas.Attendus)
            << Cas.Nom;
        // Forms exiftool cannot read are checked only against our reader.
        if (!Cas.SelonExiftool) continue;
        const string Chemin = Dossier.CreerFichier("essai.jxl", tests::TexteDe(Cas.Image));
        EXPECT_EQ(tests::ChampsSelonExiftool(Chemin), Cas.Attendus) << Cas.Nom << " : exiftool";
    }
}

// Un grand flux avant l'Exif se saute sans être lu.
TEST(ConteneurJxl, FluxSauteSansEtreLu) {
    const tests::DossierTemporaire Dossier;
    // A 3 Mio stream ahead of the Exif box; with the read count kept under 64 Kio, the reader can
    // only reach the Exif by jumping over the stream by its declared size.
    const Octets Image = ImageJxl({Flux(3 * Kio * Kio), Exif("2001:01:01 01:01:01")});
    const string Chemin = Dossier.CreerFichier("grand.jxl", tests::TexteDe(Image));
    catalogue::LecteurEnTete Lecteur;
    // Returns both the fields found and the number of bytes read from the file, which the next two
    // checks use.
    const auto Lu = tests::LireParDescripteur(Lecteur, Chemin, FormatImage::Jxl);
    EXPECT_EQ(Lu.Champs, Dates("2001:01:01 01:01:01"));
    EXPECT_LT(Lu.OctetsLus, 64 * Kio);
    EXPECT_EQ(tests::ChampsSelonExiftool(Chemin), Dates("2001:01:01 01:01:01"));
}

// Aucune date, sans plantage ni allocation démesurée.
TEST(ConteneurJxl, FormesHostilesSansDate) {
    const string Date = "2001:01:01 01:01:01";
    // Un paquet ou un bloc valide suivi de 16 Mio de remplissage : quelques Kio compressés.
    const Octets BombeXml =
        BoiteBrotli("xml ", tests::Concatener({Paquet("2002-02-02"), Octets(16 * Kio * Kio, ' ')}));
    // Same inflation with a valid Exif payload followed by 16 Mio of zeros; like BombeXml it is
    // expected to yield no date.
    const Octets BombeExif =
        BoiteBrotli("Exif", tests::Concatener({ContenuExif(Date), Octets(16 * Kio * Kio, 0)}));
    Octets AuDelaDuPlafond = ContenuExif(Date);
    // One byte above the cap that AuPlafond reaches exactly in the previous test.
    AuDelaDuPlafond.resize(catalogue::PlafondDecompression + 1, 0);
    // The real compressed payload, used as the source for the truncated and corrupted brob bodies.
    const Octets Compresse = tests::CompresserBrotli(ContenuExif(Date));
    // Builds a brob box by hand, a 4-byte inner type then raw data, so the compressed part can be
    // damaged without BoiteBrotli recompressing it.
    const auto Brob = [](std::string_view Type, const Octets& Donnees) {
        return Boite("brob", tests::Concatener({tests::OctetsDe(Type), Donnees}));
    };
    // A complete valid image; its first 7 bytes give a cut signature, and dropping the last 20
    // bytes cuts the Exif box.
    const Octets Entiere = ImageJxl({Flux(), Exif(Date)});
    Octets Vides;
    // 5000 header-only free boxes before the Exif; the case expects no date, so the Exif past such
    // a run is not reached.
    for (int I = 0; I < 5000; ++I) {
        const Octets Vide = Boite("free", {});
        Vides.insert(Vides.end(), Vide.begin(), Vide.end());
    }
    const std::vector<Cas> Table = {
        {"vide", {}},
        {"signature seule", tests::SignatureJxl()},
        {"signature tronquée", Octets(Entiere.begin(), Entiere.begin() + 7)},
        {"flux nu", tests::Concatener({tests::FluxJxl(), ContenuExif(Date)})},
        {"JPEG nommé .jxl", tests::ImageJpeg({tests::SegmentExif({Ascii(36867, Date)})})},
        {"Exif plus long que le fichier",
         ImageJxl({tests::BoiteAnnoncee(0xFFFFFFF0, "Exif", ContenuExif(Date))})},
        {"flux de 2^64 - 1 octets avant Exif",
         ImageJxl({tests::BoiteGrande(UINT64_MAX, "jxlc", tests::FluxJxl()), Exif(Date)})},
        {"flux plus court que son en-tête",
         ImageJxl({tests::BoiteAnnoncee(4, "jxlc", tests::FluxJxl()), Exif(Date)})},
        {"taille sur 64 bits plus courte que son en-tête",
         ImageJxl({tests::BoiteGrande(8, "jxlc", tests::FluxJxl()), Exif(Date)})},
        {"taille sur 64 bits coupée",
         tests::Concatener({ImageJxl({}), Grand32(1), tests::OctetsDe("Exif"), {0, 0}})},
        {"Exif coupé", Octets(Entiere.begin(), Entiere.end() - 20)},
        {"Exif au décalage hors de la boîte",
         ImageJxl({Boite("Exif", tests::Concatener({Grand32(1000), Tiff(Date)}))})},
        {"bombe Brotli xml", ImageJxl({BombeXml})},
        {"bombe Brotli Exif", ImageJxl({BombeExif})},
        {"brob d'un Exif d'un octet de plus que le plafond",
         ImageJxl({BoiteBrotli("Exif", AuDelaDuPlafond)})},
        {"brob tronquée",
         ImageJxl(
             {Brob("Exif", Octets(Compresse.begin(),
                                  Compresse.begin() + static_cast<long>(Compresse.size() / 2)))})},
        {"brob corrompue", ImageJxl({Brob("Exif", Octets(Compresse.size(), 0xA5))})},
        {"brob sans type", ImageJxl({Boite("brob", {'E', 'x'})})},
        {"Exif après 5000 boîtes vides", ImageJxl({Vides, Exif(Date)})},
    };
    // VerifierSansDate checks each form with FormatImage::Jxl and expects no date.
    for (const auto& Cas : Table) tests::VerifierSansDate(Cas.Image, FormatImage::Jxl, Cas.Nom);
}

}  // namespace
