// Fujifilm RAF : l'aperçu JPEG que l'en-tête désigne porte les métadonnées ; il se lit comme
// un JPEG, dans sa seule partie du fichier.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/dates/SourcesDeDate.h"
#include "catalogue/entetes/LecteurEnTete.h"
#include "catalogue/entetes/LecteurJpeg.h"
#include "outils/AffichageJpeg.h"
#include "outils/DossierTemporaire.h"
#include "outils/EssaisConteneurs.h"
#include "outils/FabriqueJpeg.h"
#include "outils/OracleExiftool.h"
#include "outils/Photos.h"

namespace {

using catalogue::ChampsDates;
using catalogue::FormatImage;
using std::string;
using tests::Octets;

// Binary kilobyte, used for the 8 Mio of appended data and the 64 Kio read cap.
constexpr std::size_t Kio = 1024;

// En-tête RAF : signature, puis décalage et longueur annoncés de l'aperçu (grand-boutistes, en
// 84 et 88) ; l'aperçu écrit à Place, après des octets de remplissage.
Octets Raf(const Octets& Jpeg, std::uint32_t Debut, std::uint32_t Longueur, std::size_t Place) {
    // The signature text is padded with zeros to 84 bytes, so Debut lands at 84, Longueur at 88,
    // and the header fields end at 92.
    Octets Fichier = tests::OctetsDe("FUJIFILMCCD-RAW 0201FF392201FinePix S5Pro");
    Fichier.resize(84, 0);
    const auto Ajouter = [&](const Octets& O) {
        Fichier.insert(Fichier.end(), O.begin(), O.end());
    };
    Ajouter(tests::Entier32(Debut, tests::OrdreOctets::GrandBoutiste));
    Ajouter(tests::Entier32(Longueur, tests::OrdreOctets::GrandBoutiste));
    // Padding happens only when Place is beyond the current size; a Place of 92 or less puts the
    // JPEG right after the header fields.
    Fichier.resize(std::max(Fichier.size(), Place), 0);
    Ajouter(Jpeg);
    return Fichier;
}

// The preview is written exactly where the header says, with any declared length.
Octets Raf(const Octets& Jpeg, std::uint32_t Debut, std::uint32_t Longueur) {
    return Raf(Jpeg, Debut, Longueur, Debut);
}

// Default: preview at 148 and declared length equal to its real size, so header and content agree.
Octets Raf(const Octets& Jpeg, std::uint32_t Debut = 148) {
    return Raf(Jpeg, Debut, static_cast<std::uint32_t>(Jpeg.size()));
}

string Brut(const Octets& O) { return tests::TexteDe(O); }

TEST(ConteneurRaf, ExempleReelCommeExiftool) {
    SAUTER_SANS_FORMATS();
    const string Chemin = string(CLICHARBRE_FORMATS) + "/divers/FujiFilm.raf";
    const ChampsDates Attendus = tests::ChampsSelonExiftool(Chemin);
    // The sample must have a date, or equal empty fields would hide a reader that finds nothing.
    EXPECT_TRUE(Attendus.DateTimeOriginal);
    EXPECT_EQ(tests::ChampsEnMemoire(tests::LireFichier(Chemin), FormatImage::Raf), Attendus);
    catalogue::LecteurEnTete Lecteur;
    EXPECT_EQ(tests::LireParDescripteur(Lecteur, Chemin, FormatImage::Raf).Champs, Attendus);
    // Des mégaoctets à la fin tiennent lieu des données du capteur : elles ne sont pas lues.
    const tests::DossierTemporaire Dossier;
    // 8 Mio of 0x5A appended to the real file; the fields and the 64 Kio read cap must hold.
    const string Long = Dossier.CreerFichier(
        "long.raf", tests::LireFichier(Chemin) + string(8 * Kio * Kio, '\x5A'));
    const auto Lecture = tests::LireParDescripteur(Lecteur, Long, FormatImage::Raf);
    EXPECT_EQ(Lecture.Champs, Attendus);
    EXPECT_LE(Lecture.OctetsLus, 64 * Kio);
}

TEST(ConteneurRaf, LApercuSeLitCommeUnJpeg) {
    const Octets Exif =
        tests::SegmentExif({tests::Ascii(36867, "2007:05:22 13:58:30"), tests::Ascii(37521, "12")});
    const Octets Xmp =
        tests::SegmentXmp(tests::PaquetXmp({{"xmp:CreateDate", "2007-05-22T13:58:30+09:00"}}));
    const Octets Iptc = tests::SegmentIptc({{55, "20070522"}, {60, "135830+0900"}});
    const Octets Complet = tests::ImageJpeg({Xmp, Exif, Iptc});
    // XMP d'abord, l'EXIF après 200 Kio : la vue du paquet doit tenir jusqu'au bout.
    const Octets Eloigne =
        tests::ImageJpeg({Xmp, tests::SegmentRemplissage(65000), tests::SegmentRemplissage(65000),
                          tests::SegmentRemplissage(65000), Exif});
    // What a JPEG with only the Exif and IPTC segments gives, the expectation once the XMP is cut
    // off.
    const ChampsDates SansXmp = catalogue::AnalyserEnTeteJpeg(tests::ImageJpeg({Exif, Iptc}));
    struct Cas {
        const char* Nom;
        Octets Fichier;
        ChampsDates Attendus;
    };
    // Expectations come from AnalyserEnTeteJpeg on the bare preview, so the RAF reader must give
    // what the JPEG reader gives.
    const std::vector<Cas> Table = {
        {"aperçu juste après l'en-tête", Raf(Complet), catalogue::AnalyserEnTeteJpeg(Complet)},
        {"aperçu à 1 Mio", Raf(Complet, 1024 * 1024), catalogue::AnalyserEnTeteJpeg(Complet)},
        {"XMP loin de l'EXIF", Raf(Eloigne, 300), catalogue::AnalyserEnTeteJpeg(Eloigne)},
        {"XMP loin de l'EXIF, aperçu à 1 Mio", Raf(Eloigne, 1024 * 1024),
         catalogue::AnalyserEnTeteJpeg(Eloigne)},
        {"longueur annoncée de 4 Gio", Raf(Complet, 148, 0xFFFFFFFF),
         catalogue::AnalyserEnTeteJpeg(Complet)},
        // La longueur annoncée borne l'aperçu : le paquet XMP qui en sort n'est pas lu.
        {"longueur qui coupe le XMP",
         Raf(tests::ImageJpeg({Exif, Iptc, Xmp}), 148,
             static_cast<std::uint32_t>(tests::ImageJpeg({Exif, Iptc}).size() - 8)),
         SansXmp},
    };
    for (const Cas& C : Table) {
        // Each expectation carries a date, so no case can pass with empty fields on both sides.
        EXPECT_TRUE(C.Attendus.DateTimeOriginal) << C.Nom;
        EXPECT_EQ(tests::ChampsSousLesDeuxFormes(Brut(C.Fichier), FormatImage::Raf, C.Nom),
                  C.Attendus)
            << C.Nom;
    }
}

TEST(ConteneurRaf, FormesHostilesSansDateNiFaute) {
    const Octets Jpeg =
        tests::ImageJpeg({tests::SegmentExif({tests::Ascii(36867, "2001:01:01 01:01:01")})});
    // Bad offsets or lengths in the header (zero, two bytes, inside the header fields, past the
    // file end), cut headers and foreign formats; all must give no date.
    const std::vector<std::pair<const char*, Octets>> Table = {
        {"aperçu au-delà de la fin", Raf(Jpeg, 0xFFFFFF00, 1000, 148)},
        {"aperçu plus long que le fichier et au-delà", Raf(Jpeg, 0xFFFFFFF0, 0xFFFFFFFF, 148)},
        {"aperçu de longueur nulle", Raf(Jpeg, 148, 0)},
        {"aperçu plus loin que sa place", Raf(Jpeg, 200, 1000, 148)},
        {"aperçu de 2 octets", Raf(Jpeg, 148, 2)},
        {"aperçu au début du fichier", Raf(Jpeg, 0, 1000, 148)},
        {"aperçu dans les champs de l'en-tête", Raf(Jpeg, 84, 1000, 148)},
        {"en-tête tronqué", tests::OctetsDe("FUJIFILMCCD-RAW 0201")},
        {"signature seule", tests::OctetsDe("FUJIFILMCCD-RAW ")},
        {"vide", {}},
        {"PNG nommé .raf",
         tests::Concatener({tests::OctetsDe("\x89PNG\r\n\x1A\n"), Octets(120, 0)})},
        {"JPEG nommé .raf", Jpeg},
    };
    for (const auto& [Nom, Fichier] : Table) {
        EXPECT_EQ(tests::ChampsSousLesDeuxFormes(Brut(Fichier), FormatImage::Raf, Nom),
                  ChampsDates{})
            << Nom;
        // Working buffer handed to LireEnTete.
        std::vector<std::uint8_t> Travail;
        // Second path: the fields from LireEnTete, fed through PremiereDateDesSources, must not
        // yield any date either.
        EXPECT_FALSE(catalogue::PremiereDateDesSources(
            catalogue::LireEnTete(Fichier, FormatImage::Raf, Travail)))
            << Nom;
    }
}

}  // namespace
