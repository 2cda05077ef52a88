// WebP : EXIF et XMP des morceaux RIFF, comparés à exiftool ; formes hostiles ; l'image
// sautée par sa taille, jamais lue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/entetes/LecteurEnTete.h"
#include "outils/AffichageJpeg.h"
#include "outils/DossierTemporaire.h"
#include "outils/EssaisConteneurs.h"
#include "outils/FabriquePngWebP.h"
#include "outils/OracleExiftool.h"
#include "outils/Photos.h"

namespace {

using catalogue::ChampsDates;
using catalogue::FormatImage;
using std::string;
using tests::Ascii;
using tests::ImageVp8;
using tests::ImageWebP;
using tests::MorceauRiff;
using tests::Octets;

constexpr std::size_t Kio = 1024;

// BlocExif builds a bare TIFF block holding one ASCII entry with the given date. Exif wraps that
// block in an "EXIF" RIFF chunk, and the PNG and odd-EXIF cases reuse the bare block directly.
Octets BlocExif(std::string_view Date) { return tests::BlocTiff({Ascii(36867, Date)}); }
Octets Exif(std::string_view Date) { return MorceauRiff("EXIF", BlocExif(Date)); }
// The chunk code is "XMP " with a trailing space. This is the XMP code the tests expect to be
// read, unlike the "XMP\0" code of the ImageMagick case, which must be ignored.
Octets Xmp(std::string_view Date) {
    return MorceauRiff("XMP ",
                       tests::OctetsDe(tests::PaquetXmp({{"xmp:CreateDate", string(Date)}})));
}

// When Xmp is omitted, the expected fields carry no XMP date, so a stray XMP date in the result
// fails the comparison.
ChampsDates Dates(std::optional<string> Exif, std::optional<string> Xmp = std::nullopt) {
    return tests::ChampsAttendus(std::move(Exif), std::move(Xmp));
}

// Une image d'essai et les champs attendus (aucun, pour une forme hostile).
struct Cas {
    const char* Nom;
    Octets Image;
    // Defaults to no dates at all, so hostile cases give only a name and bytes.
    ChampsDates Attendus = {};
};

TEST(ConteneurWebP, FichierReelSelonExiftool) {
    SAUTER_SANS_FORMATS();
    const string Chemin = string(CLICHARBRE_FORMATS) + "/divers/RIFF.webp";
    const Octets Image = tests::OctetsDe(tests::LireFichier(Chemin));
    const ChampsDates Attendus = tests::ChampsSelonExiftool(Chemin);
    // The same expectation is checked twice: once on the whole buffer in memory, once through
    // LecteurEnTete reading the file by descriptor. Both paths must agree with exiftool.
    EXPECT_EQ(catalogue::AnalyserEnTete(Image, FormatImage::WebP), Attendus);
    catalogue::LecteurEnTete Lecteur;
    const auto Lu = tests::LireParDescripteur(Lecteur, Chemin, FormatImage::WebP);
    EXPECT_EQ(Lu.Champs, Attendus);
    // Ni son EXIF ni son XMP n'ont de date ; le paquet, qui suit l'image, est bien trouvé.
    EXPECT_EQ(tests::Types(tests::MorceauxWebP(Image)), "VP8X ALPH VP8  EXIF XMP ");
    // The packet is reported as found even though it follows the image chunk and holds no date.
    EXPECT_TRUE(Lu.AvecXmp);
}

// Photos réduites en WebP, métadonnées écrites par exiftool (EXIF et XMP après l'image),
// puis le même EXIF précédé de "Exif\0\0", comme l'écrivent d'autres outils.
TEST(ConteneurWebP, PhotosConverties) {
    SAUTER_SANS_PHOTOS();
    const tests::DossierTemporaire Dossier;
    catalogue::LecteurEnTete Lecteur;
    for (const char* Photo : {"Nikon_D70.jpg", "Pentax_K10D.jpg", "Canon_DIGITAL_IXUS_400.jpg"}) {
        const string Chemin = Dossier / (string(Photo) + ".webp");
        tests::ConvertirPhoto(string(CLICHARBRE_PHOTOS) + "/" + Photo, Chemin);
        const Octets Image = tests::OctetsDe(tests::LireFichier(Chemin));
        const auto Morceaux = tests::MorceauxWebP(Image);
        const string Types = tests::Types(Morceaux);
        ASSERT_NE(Types.find("EXIF"), string::npos) << Photo << " : " << Types;
        ASSERT_NE(Types.find("XMP "), string::npos) << Photo << " : " << Types;

        // The chunk list is rebuilt so that the only difference from the converted file is the
        // 6-byte "Exif\0\0" prefix on the EXIF data. Every other chunk is copied unchanged.
        std::vector<Octets> Prefixe;
        Prefixe.reserve(Morceaux.size());
        for (const tests::MorceauLu& M : Morceaux)
            Prefixe.push_back(MorceauRiff(
                M.Type, M.Type == "EXIF"
                            ? tests::Concatener(
                                  {tests::OctetsDe(std::string_view("Exif\0\0", 6)), M.Donnees})
                            : M.Donnees));
        // ImageWebP wraps the rebuilt chunks in a fresh RIFF/WEBP header.
        const Octets AvecPrefixe = ImageWebP(Prefixe);
        const string CheminPrefixe =
            Dossier.CreerFichier(string(Photo) + ".exif.webp", tests::TexteDe(AvecPrefixe));

        for (const auto& [Fichier, Contenu] :
             {std::pair{Chemin, Image}, std::pair{CheminPrefixe, AvecPrefixe}}) {
            const ChampsDates Attendus = tests::ChampsSelonExiftool(Fichier);
            // Exiftool must find a date here, otherwise the equality checks below could pass on
            // two empty results.
            ASSERT_TRUE(Attendus.DateTimeOriginal) << Fichier;
            EXPECT_EQ(catalogue::AnalyserEnTete(Contenu, FormatImage::WebP), Attendus) << Fichier;
            EXPECT_EQ(tests::LireParDescripteur(Lecteur, Fichier, FormatImage::WebP).Champs,
                      Attendus)
                << Fichier;
        }
    }
}

// Formes qu'exiftool lit aussi, comparées à lui : bourrage d'un morceau impair, taille du
// RIFF fausse (ignorée), code "XMP\0" qu'écrit ImageMagick (ignoré), deux EXIF.
TEST(ConteneurWebP, FormesCommeExiftool) {
    // A 10-byte zeroed VP8X chunk opens most cases, ahead of the image chunk.
    const Octets Vp8X = MorceauRiff("VP8X", Octets(10, 0));
    // In "morceau impair", the 7-byte ALPH chunk and 11-byte image chunk are odd-sized. The reader
    // must step over a padding byte after each, or it would read the next chunk header one byte
    // off. The second argument to ImageWebP sets a declared RIFF size of 4 or 0xFFFFFFF0, and the
    // EXIF must still be found. With two EXIF chunks, only the first date counts.
    const std::vector<Cas> Table = {
        {"EXIF et XMP après l'image",
         ImageWebP({Vp8X, ImageVp8(), Exif("2001:01:01 01:01:01"), Xmp("2002-02-02")}),
         Dates("2001:01:01 01:01:01", "2002-02-02")},
        {"morceau impair et son bourrage",
         ImageWebP(
             {Vp8X, MorceauRiff("ALPH", Octets(7, 1)), ImageVp8(11), Exif("2001:01:01 01:01:01")}),
         Dates("2001:01:01 01:01:01")},
        {"EXIF impair suivi du XMP",
         ImageWebP(
             {Vp8X, ImageVp8(),
              MorceauRiff("EXIF", tests::Concatener({BlocExif("2001:01:01 01:01:01"), Octets{0}})),
              Xmp("2002-02-02")}),
         Dates("2001:01:01 01:01:01", "2002-02-02")},
        {"taille du RIFF trop petite",
         ImageWebP({Vp8X, ImageVp8(), Exif("2001:01:01 01:01:01")}, 4),
         Dates("2001:01:01 01:01:01")},
        {"taille du RIFF trop grande",
         ImageWebP({Vp8X, ImageVp8(), Exif("2001:01:01 01:01:01")}, 0xFFFFFFF0),
         Dates("2001:01:01 01:01:01")},
        {"XMP\\0 d'ImageMagick",
         ImageWebP({Vp8X, ImageVp8(), Exif("2001:01:01 01:01:01"),
                    MorceauRiff(std::string_view("XMP\0", 4),
                                tests::OctetsDe(tests::PaquetXmp({{"xmp:CreateDate", "2002"}})))}),
         Dates("2001:01:01 01:01:01")},
        {"deux EXIF : le premier",
         ImageWebP({Vp8X, ImageVp8(), Exif("2001:01:01 01:01:01"), Exif("2009:09:09 09:09:09")}),
         Dates("2001:01:01 01:01:01")},
    };
    const tests::DossierTemporaire Dossier;
    for (const auto& Cas : Table) {
        // Every case rewrites the same file name. Exiftool is checked first so that each expected
        // value is itself confirmed before the reader is compared to it.
        const string Chemin = Dossier.CreerFichier("cas.webp", tests::TexteDe(Cas.Image));
        EXPECT_EQ(tests::ChampsSelonExiftool(Chemin), Cas.Attendus) << Cas.Nom;
        EXPECT_EQ(
            tests::ChampsSousLesDeuxFormes(tests::TexteDe(Cas.Image), FormatImage::WebP, Cas.Nom),
            Cas.Attendus)
            << Cas.Nom;
    }
}

// Aucune date, sans plantage ni allocation démesurée.
TEST(ConteneurWebP, FormesHostilesSansDate) {
    // Entiere is a complete image. "EXIF coupé" drops its last 10 bytes, so the EXIF chunk
    // declares more bytes than remain.
    const Octets Entiere = ImageWebP({ImageVp8(), Exif("2001:01:01 01:01:01")});
    // The RIFF header is written by hand with a declared size of 100, so no helper can insert the
    // missing padding byte.
    const Octets SansBourrage = tests::Concatener(
        {tests::OctetsDe("RIFF"), tests::Entier32(100, tests::OrdreOctets::PetitBoutiste),
         tests::OctetsDe("WEBP"),
         // Morceau de 7 octets sans son octet de bourrage : la suite est décalée d'un octet.
         tests::OctetsDe(std::string_view("ALPH\7\0\0\0abcdefg", 15)),
         Exif("2001:01:01 01:01:01")});
    // Every case expects empty fields. The AVI, JPEG and PNG inputs each carry a readable date,
    // which must not be taken when the format is WebP. In "image plus longue que le fichier", the
    // image chunk declares 0xFFFFFFF0 bytes, so skipping it lands past the end of the file and the
    // EXIF after it must not be reached.
    const std::vector<Cas> Table = {
        {"vide", {}},
        {"RIFF seul", tests::OctetsDe("RIFF")},
        {"en-tête sans morceau", ImageWebP({})},
        {"RIFF d'un AVI",
         tests::Concatener({tests::OctetsDe("RIFF"), Octets(4, 0), tests::OctetsDe("AVI "),
                            Exif("2001:01:01 01:01:01")})},
        {"JPEG nommé .webp",
         tests::ImageJpeg({tests::SegmentExif({Ascii(36867, "2001:01:01 01:01:01")})})},
        {"PNG nommé .webp",
         tests::ImagePng({tests::MorceauPng("eXIf", BlocExif("2001:01:01 01:01:01"))})},
        {"image plus longue que le fichier",
         tests::Concatener({ImageWebP({}), tests::OctetsDe("VP8 "),
                            tests::Entier32(0xFFFFFFF0, tests::OrdreOctets::PetitBoutiste),
                            Exif("2001:01:01 01:01:01")})},
        {"EXIF plus long que le fichier",
         tests::Concatener({ImageWebP({ImageVp8()}), tests::OctetsDe("EXIF"),
                            tests::Entier32(0x7FFFFFFF, tests::OrdreOctets::PetitBoutiste),
                            BlocExif("2001:01:01 01:01:01")})},
        {"EXIF coupé", Octets(Entiere.begin(), Entiere.end() - 10)},
        {"bourrage manquant", SansBourrage},
    };
    for (const auto& Cas : Table) {
        EXPECT_EQ(
            tests::ChampsSousLesDeuxFormes(tests::TexteDe(Cas.Image), FormatImage::WebP, Cas.Nom),
            ChampsDates{})
            << Cas.Nom;
        // LireEnTete is given an empty work buffer. Beyond the date fields, no XMP packet may come
        // back from any hostile input.
        std::vector<std::uint8_t> Travail;
        EXPECT_TRUE(catalogue::LireEnTete(Cas.Image, FormatImage::WebP, Travail).PaquetXmp.empty())
            << Cas.Nom;
    }
}

// L'image, si grande soit-elle, est sautée : seuls le début et la fin sont lus. Le XMP lu
// loin du début survit aux lectures qui le suivent.
TEST(ConteneurWebP, LImageNEstPasLue) {
    const tests::DossierTemporaire Dossier;
    catalogue::LecteurEnTete Lecteur;
    // 8 * 1024 * 1024 = 8,388,608 bytes of image data, far more than the 64 Kio read limit checked
    // below.
    const std::size_t TailleImage = 8 * Kio * Kio;
    // The third case puts a 200 Kio ICCP chunk between the XMP and the EXIF. Staying under 64 Kio
    // read means that chunk is skipped as well, and the XMP found first must still be reported
    // once the EXIF is read.
    const std::vector<Cas> Table = {
        {"rien après l'image", ImageWebP({ImageVp8(TailleImage)}), {}},
        {"EXIF et XMP après l'image",
         ImageWebP({MorceauRiff("VP8X", Octets(10, 0)), ImageVp8(TailleImage),
                    Exif("2001:01:01 01:01:01"), Xmp("2002-02-02")}),
         Dates("2001:01:01 01:01:01", "2002-02-02")},
        {"XMP, 200 Kio d'autre morceau, puis EXIF",
         ImageWebP({MorceauRiff("VP8X", Octets(10, 0)), ImageVp8(TailleImage), Xmp("2002-02-02"),
                    MorceauRiff("ICCP", Octets(200 * Kio, 7)), Exif("2001:01:01 01:01:01")}),
         Dates("2001:01:01 01:01:01", "2002-02-02")},
    };
    for (const auto& Cas : Table) {
        // The file name and the Lecteur are reused across cases, so nothing read for one case may
        // leak into the next.
        const string Chemin = Dossier.CreerFichier("grande.webp", tests::TexteDe(Cas.Image));
        const auto Lu = tests::LireParDescripteur(Lecteur, Chemin, FormatImage::WebP);
        EXPECT_EQ(Lu.Champs, Cas.Attendus) << Cas.Nom;
        // OctetsLus counts what the reader took from the file. The limit holds even though the
        // file exceeds 8 Mio, so the image chunk is passed by its size rather than read.
        EXPECT_LE(Lu.OctetsLus, 64 * Kio) << Cas.Nom;
    }
}

}  // namespace
