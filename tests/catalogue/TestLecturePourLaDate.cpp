// Lecture pour la date : la même date que la lecture de tous les blocs, en lisant moins. Le
// bloc EXIF n'est lu qu'aux places de ses IFD, et rien après lui quand il donne la date.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/dates/DateHeure.h"
#include "catalogue/dates/SourcesDeDate.h"
#include "catalogue/entetes/FormatsImage.h"
#include "catalogue/entetes/LecteurEnTete.h"
#include "catalogue/entetes/SourceOctets.h"
#include "catalogue/lecture/DateImage.h"
#include "catalogue/systeme/Descripteur.h"
#include "outils/AffichageDates.h"
#include "outils/DossierTemporaire.h"
#include "outils/FabriqueJpeg.h"
#include "outils/Photos.h"

namespace {

using catalogue::DateHeure;
using catalogue::FormatImage;
using catalogue::Lecture;
using tests::Ascii;
using tests::Octets;

constexpr std::size_t Kio = 1024;

std::optional<catalogue::DateTrouvee> DateEnMemoire(const Octets& Image, Lecture Mode) {
    std::vector<std::uint8_t> Travail;
    return catalogue::PremiereDateDesSources(
        catalogue::LireEnTete(Image, FormatImage::Jpeg, Travail, Mode));
}

struct LectureDate {
    std::optional<catalogue::DateTrouvee> Date;
    std::size_t OctetsLus = 0;
};

LectureDate DateDuFichier(catalogue::LecteurEnTete& Lecteur, const std::string& Chemin,
                          FormatImage Format, Lecture Mode) {
    const catalogue::Descripteur Fichier(open(Chemin.c_str(), O_RDONLY | O_CLOEXEC));
    if (!Fichier.Valide()) throw std::runtime_error("ouverture de " + Chemin);
    LectureDate Lu;
    Lu.Date =
        catalogue::PremiereDateDesSources(Lecteur.LireDuDebut(Fichier.Valeur(), Format, Mode));
    Lu.OctetsLus = Lecteur.OctetsLus();
    return Lu;
}

// Segment EXIF dont les dates sont suivies d'une vignette : l'essentiel de ses octets, que
// la lecture pour la date n'a pas à lire.
Octets ExifAvecVignette(const std::vector<tests::EtiquetteExif>& Etiquettes, std::size_t Vignette) {
    Octets Bloc = tests::BlocTiff(Etiquettes);
    Bloc.insert(Bloc.end(), Vignette, 0x55);
    return tests::SegmentExif(Bloc);
}

struct Cas {
    const char* Nom;
    Octets Image;
};

// Chaque forme où l'EXIF donne la date, ou laisse la place à un autre bloc.
std::vector<Cas> Formes() {
    const Octets Iptc = tests::SegmentIptc({{55, "20020202"}, {60, "020202+0100"}});
    const Octets Xmp =
        tests::SegmentXmp(tests::PaquetXmp({{"xmp:CreateDate", "2003-03-03T03:03"}}));
    const auto Exif = [](std::string_view Valeur) {
        return tests::SegmentExif(
            {Ascii(36867, Valeur), Ascii(37521, "25"), Ascii(36868, "2004:04:04 04:04:04")});
    };
    return {
        {"EXIF seul", tests::ImageJpeg({Exif("2001:01:01 01:01:01")})},
        {"EXIF puis IPTC et XMP", tests::ImageJpeg({Exif("2001:01:01 01:01:01"), Iptc, Xmp})},
        {"XMP et IPTC avant l'EXIF", tests::ImageJpeg({Xmp, Iptc, Exif("2001:01:01 01:01:01")})},
        {"EXIF au mois 13, puis IPTC", tests::ImageJpeg({Exif("2001:13:01 01:01:01"), Iptc})},
        {"EXIF au mois 13, seul", tests::ImageJpeg({Exif("2001:13:01 01:01:01")})},
        {"EXIF avec décalage",
         tests::ImageJpeg(
             {tests::SegmentExif({Ascii(36867, "2001:07:01 12:00:00"), Ascii(36881, "-05:00")})})},
        {"décalage qui passe l'an 9999, puis XMP",
         tests::ImageJpeg(
             {tests::SegmentExif({Ascii(36867, "9999:12:31 23:00:00"), Ascii(36881, "-05:00")}),
              Xmp})},
        {"EXIF sans DateTimeOriginal, puis XMP",
         tests::ImageJpeg({tests::SegmentExif({Ascii(36868, "2004:04:04 04:04:04")}), Xmp})},
        {"deux segments EXIF, la date dans le second",
         tests::ImageJpeg({tests::SegmentExif({Ascii(36868, "2004:04:04 04:04:04")}),
                           Exif("2001:01:01 01:01:01"), Iptc})},
        {"vignette de 40 Kio, puis IPTC",
         tests::ImageJpeg(
             {ExifAvecVignette({Ascii(36867, "2001:01:01 01:01:01")}, 40 * Kio), Iptc})},
        {"vignette, EXIF invalide, puis IPTC",
         tests::ImageJpeg(
             {ExifAvecVignette({Ascii(36867, "0000:00:00 00:00:00")}, 20 * Kio), Iptc})},
        {"valeur au-delà du segment, puis IPTC",
         tests::ImageJpeg(
             {tests::SegmentExif(tests::Concatener(
                  {tests::EnTeteTiff(tests::OrdreOctets::PetitBoutiste),
                   tests::Ifd({{34665, 4, 1, 26}}, tests::OrdreOctets::PetitBoutiste),
                   tests::Ifd({{36867, 2, 20, 60000}}, tests::OrdreOctets::PetitBoutiste)})),
              tests::SegmentRemplissage(60000), Iptc})},
        {"en-tête de 200 Kio avant l'EXIF",
         tests::ImageJpeg({tests::SegmentRemplissage(65000), tests::SegmentRemplissage(65000),
                           tests::SegmentRemplissage(65000), Exif("2001:01:01 01:01:01")})},
    };
}

class LecturePourLaDate : public ::testing::Test {
  protected:
    // Un décalage se convertit par la règle de sa date : heure d'été et d'hiver.
    tests::VariableTemporaire Fuseau{"TZ", "Europe/Paris"};
};

TEST_F(LecturePourLaDate, MemeDateQueLaLectureComplete) {
    const tests::DossierTemporaire Dossier;
    catalogue::LecteurEnTete Lecteur;
    for (const Cas& C : Formes()) {
        const auto Attendue = DateEnMemoire(C.Image, Lecture::Complete);
        EXPECT_EQ(DateEnMemoire(C.Image, Lecture::PourLaDate), Attendue) << C.Nom;
        const std::string Chemin = Dossier.CreerFichier("image.jpg", tests::TexteDe(C.Image));
        EXPECT_EQ(DateDuFichier(Lecteur, Chemin, FormatImage::Jpeg, Lecture::PourLaDate).Date,
                  Attendue)
            << C.Nom;
        EXPECT_EQ(DateDuFichier(Lecteur, Chemin, FormatImage::Jpeg, Lecture::Complete).Date,
                  Attendue)
            << C.Nom;
    }
}

// Coupé à chaque octet : un segment EXIF tronqué ne donne rien de lui, même si ses IFD sont
// entiers, et ce qui le précède ou le suit compte de même dans les deux lectures.
TEST_F(LecturePourLaDate, TronqueAChaqueOctet) {
    for (const Cas& C : Formes()) {
        if (C.Image.size() > 48 * Kio) continue;
        for (std::size_t Taille = 0; Taille <= C.Image.size(); ++Taille) {
            const Octets Partiel(C.Image.begin(),
                                 C.Image.begin() + static_cast<std::ptrdiff_t>(Taille));
            ASSERT_EQ(DateEnMemoire(Partiel, Lecture::PourLaDate),
                      DateEnMemoire(Partiel, Lecture::Complete))
                << C.Nom << ", " << Taille << " octets";
        }
    }
    // Les mêmes coupes lues d'un fichier, là où la lecture par descripteur en dépend : dans
    // la vignette, au-delà des premiers octets lus.
    const tests::DossierTemporaire Dossier;
    catalogue::LecteurEnTete Lecteur;
    const Octets Image =
        tests::ImageJpeg({ExifAvecVignette({Ascii(36867, "2001:01:01 01:01:01")}, 40 * Kio),
                          tests::SegmentIptc({{55, "20020202"}})});
    for (std::size_t Taille = 100; Taille <= Image.size(); Taille += 997) {
        const Octets Partiel(Image.begin(), Image.begin() + static_cast<std::ptrdiff_t>(Taille));
        const std::string Chemin = Dossier.CreerFichier("coupe.jpg", tests::TexteDe(Partiel));
        EXPECT_EQ(DateDuFichier(Lecteur, Chemin, FormatImage::Jpeg, Lecture::PourLaDate).Date,
                  DateEnMemoire(Partiel, Lecture::Complete))
            << Taille << " octets";
    }
}

// Quand l'EXIF donne la date, ni sa vignette ni les segments suivants ne sont lus ; sans
// elle, tout l'en-tête l'est.
TEST_F(LecturePourLaDate, VignetteEtSuiteNonLues) {
    const tests::DossierTemporaire Dossier;
    catalogue::LecteurEnTete Lecteur;
    const Octets Xmp = tests::SegmentXmp(tests::PaquetXmp({{"xmp:CreateDate", "2003-03-03"}}));
    const std::string AvecDate = Dossier.CreerFichier(
        "avec.jpg", tests::TexteDe(tests::ImageJpeg(
                        {ExifAvecVignette({Ascii(36867, "2001:01:01 01:01:01")}, 40 * Kio), Xmp})));
    const auto Date = DateDuFichier(Lecteur, AvecDate, FormatImage::Jpeg, Lecture::PourLaDate);
    ASSERT_TRUE(Date.Date);
    EXPECT_EQ(Date.Date->Date, (DateHeure{2001, 1, 1, 1, 1, 1, 0}));
    EXPECT_LE(Date.OctetsLus, catalogue::SourceDescripteur::MorceauJpeg);
    EXPECT_GT(DateDuFichier(Lecteur, AvecDate, FormatImage::Jpeg, Lecture::Complete).OctetsLus,
              40 * Kio);

    const std::string SansDate = Dossier.CreerFichier(
        "sans.jpg", tests::TexteDe(tests::ImageJpeg(
                        {ExifAvecVignette({Ascii(36868, "2004:04:04 04:04:04")}, 40 * Kio), Xmp})));
    const auto Xmp2003 = DateDuFichier(Lecteur, SansDate, FormatImage::Jpeg, Lecture::PourLaDate);
    ASSERT_TRUE(Xmp2003.Date);
    EXPECT_EQ(Xmp2003.Date->Date, (DateHeure{2003, 3, 3, 0, 0, 0, 0}));
    EXPECT_GT(Xmp2003.OctetsLus, 40 * Kio);
}

// Le début d'un fichier déjà lu, sans rien lire de plus : ou l'en-tête est complet et la date
// est celle de la lecture ordinaire, ou il demande plus que ce qui est lu ; ce qu'il demande
// lu, la lecture ordinaire qui part de là donne encore la même date.
TEST_F(LecturePourLaDate, SurLeDebutSeulCompletOuIlDemandeLaSuite) {
    const tests::DossierTemporaire Dossier;
    catalogue::LecteurEnTete Lecteur;
    const auto Ouvrir = [](const std::string& Chemin) {
        catalogue::Descripteur Fichier(open(Chemin.c_str(), O_RDONLY | O_CLOEXEC));
        if (!Fichier.Valide()) throw std::runtime_error("ouverture de " + Chemin);
        return Fichier;
    };
    const auto Lire = [](int Fichier, std::vector<std::uint8_t>& Debut, std::size_t Jusqua) {
        const std::size_t Deja = Debut.size();
        Debut.resize(Jusqua);
        const ssize_t Lu = read(Fichier, Debut.data() + Deja, Jusqua - Deja);
        Debut.resize(Deja + static_cast<std::size_t>(std::max<ssize_t>(Lu, 0)));
    };
    for (const Cas& C : Formes()) {
        const std::string Chemin = Dossier.CreerFichier("image.jpg", tests::TexteDe(C.Image));
        const auto Attendue = catalogue::LireDateImageOuverte(Ouvrir(Chemin).Valeur(),
                                                              FormatImage::Jpeg, {}, Lecteur);
        const std::size_t Coupes[] = {0,
                                      1,
                                      3,
                                      4 * Kio,
                                      8 * Kio,
                                      40 * Kio,
                                      64 * Kio,
                                      C.Image.size() - 1,
                                      C.Image.size(),
                                      300 * Kio};
        for (const std::size_t Deja : Coupes) {
            const catalogue::Descripteur Fichier = Ouvrir(Chemin);
            std::vector<std::uint8_t> Debut;
            Lire(Fichier.Valeur(), Debut, std::min(Deja, C.Image.size()));
            const catalogue::DateSurLeDebut Essai = catalogue::LireDateSurLeDebut(
                Fichier.Valeur(), FormatImage::Jpeg, {}, Lecteur, Debut);
            if (Essai.Manquant == 0) {
                EXPECT_EQ(Essai.Date, Attendue) << C.Nom << ", " << Deja << " octets lus";
                continue;
            }
            EXPECT_GT(Essai.Manquant, Debut.size()) << C.Nom << ", " << Deja << " octets lus";
            Lire(Fichier.Valeur(), Debut, Essai.Manquant);
            EXPECT_EQ(catalogue::LireDateImageOuverte(Fichier.Valeur(), FormatImage::Jpeg, {},
                                                      Lecteur, Debut),
                      Attendue)
                << C.Nom << ", " << Deja << " octets lus";
        }
    }
}

// Les vraies photographies, et les autres formats, lus comme le fait un parcours.
TEST_F(LecturePourLaDate, PhotographiesEtAutresFormats) {
    SAUTER_SANS_PHOTOS();
    catalogue::LecteurEnTete Lecteur;
    std::size_t Lues = 0;
    for (const char* Racine : {CLICHARBRE_PHOTOS, CLICHARBRE_FORMATS}) {
        if (!std::filesystem::is_directory(Racine)) continue;
        for (const auto& Entree : std::filesystem::recursive_directory_iterator(Racine)) {
            const std::string Chemin = Entree.path().string();
            const auto Format = catalogue::FormatSelonNom(Chemin, true);
            if (!Entree.is_regular_file() || !Format) continue;
            EXPECT_EQ(DateDuFichier(Lecteur, Chemin, *Format, Lecture::PourLaDate).Date,
                      DateDuFichier(Lecteur, Chemin, *Format, Lecture::Complete).Date)
                << Chemin;
            ++Lues;
        }
    }
    EXPECT_GT(Lues, 80u);
}

}  // namespace
