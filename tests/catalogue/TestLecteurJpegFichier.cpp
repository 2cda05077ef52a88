// Lecture depuis un descripteur : mêmes champs que la forme mémoire, lecture par morceaux
// au-delà de 64 Kio, rien au-delà du début de l'image compressée, tampon réutilisé.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "catalogue/entetes/LecteurEnTete.h"
#include "catalogue/entetes/LecteurJpeg.h"
#include "catalogue/entetes/SourceOctets.h"
#include "outils/AffichageJpeg.h"
#include "outils/DossierTemporaire.h"
#include "outils/FabriqueJpeg.h"

namespace {

using catalogue::ChampsDates;
using std::string;
using namespace std::string_literals;
using tests::Ascii;
using tests::Octets;

// 1024 bytes, used for the read-position bounds below.
constexpr std::size_t Kio = 1024;

struct LectureFichier {
    ChampsDates Champs;
    std::size_t OctetsLus = 0;  // position du fichier après la lecture
};

// Opens read-only with O_CLOEXEC and throws if opening fails. After the reader is done, lseek with
// SEEK_CUR reports how far the reader moved the descriptor, measured before close. Since files
// start at offset 0, that position is the number of bytes read.
LectureFichier Lire(catalogue::LecteurEnTete& Lecteur, const string& Chemin) {
    const int Descripteur = open(Chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (Descripteur < 0) throw std::runtime_error("ouverture de " + Chemin);
    LectureFichier Resultat;
    Resultat.Champs = catalogue::ChampsComplets(Lecteur.Lire(Descripteur));
    Resultat.OctetsLus = static_cast<std::size_t>(lseek(Descripteur, 0, SEEK_CUR));
    close(Descripteur);
    return Resultat;
}

// A static local built on first use and shared by every test. It yields the DateTimeOriginal
// "2008:05:30 15:56:01" that the tests expect.
const Octets& ExifOriginal() {
    static const Octets Segment = tests::SegmentExif({Ascii(36867, "2008:05:30 15:56:01")});
    return Segment;
}

// For each image, reading from the file must give exactly what AnalyserEnTeteJpeg gives for the
// same bytes in memory. The rows cover truncated, empty and non-JPEG data, a segment announcing
// 65535 bytes, and EXIF lying past three 65000-byte fillers, which needs several reads.
TEST(LectureFichier, MemesChampsQueLaFormeMemoire) {
    const tests::DossierTemporaire Dossier;
    const auto Complet = tests::ImageJpeg({
        tests::SegmentXmp(tests::PaquetXmp({{"exif:DateTimeOriginal", "2005-05-05"}})),
        tests::SegmentIptc({{55, "20020202"}, {60, "020202"}}),
        tests::SegmentExif(
            {Ascii(36867, "2001:01:01 01:01:01"), Ascii(37522, "42"), Ascii(36881, "+01:00")}),
    });
    const std::vector<std::pair<const char*, Octets>> Table = {
        {"complet", Complet},
        {"tronqué", Octets(Complet.begin(), Complet.end() - 30)},
        {"vide", {}},
        {"SOI seul", tests::DebutImage()},
        {"pas un JPEG", tests::OctetsDe("GIF89a" + string(100, 'x'))},
        {"APP1 de 65535 octets annoncés",
         tests::Concatener({tests::DebutImage(),
                            tests::SegmentBrut(0xE1, 65535, tests::OctetsDe("Exif\0\0MM"s))})},
        {"EXIF après 200 Kio",
         tests::ImageJpeg({tests::SegmentRemplissage(65000), tests::SegmentRemplissage(65000),
                           tests::SegmentRemplissage(65000), ExifOriginal()})},
        // Le tampon grandit après le paquet : sa place doit rester juste.
        {"XMP avant 200 Kio",
         tests::ImageJpeg({tests::SegmentXmp(tests::PaquetXmp({{"xmp:CreateDate", "2003-03-03"}})),
                           tests::SegmentRemplissage(65000), tests::SegmentRemplissage(65000),
                           tests::SegmentRemplissage(65000), ExifOriginal()})},
    };
    // One reader serves every row, so its buffer carries over from file to file as it would in
    // real use.
    catalogue::LecteurEnTete Lecteur;
    for (const auto& [Nom, Image] : Table) {
        const string Chemin = Dossier.CreerFichier("image.jpg", tests::TexteDe(Image));
        EXPECT_EQ(Lire(Lecteur, Chemin).Champs, catalogue::AnalyserEnTeteJpeg(Image)) << Nom;
    }
}

TEST(LectureFichier, EnTeteDePlusDe64KioLuJusquAuBout) {
    const tests::DossierTemporaire Dossier;
    // Three 65000-byte fillers put the EXIF near 195000 bytes, followed by 1 Mio of 0x55 after the
    // image.
    const Octets Image = tests::Concatener(
        {tests::ImageJpeg({tests::SegmentRemplissage(65000), tests::SegmentRemplissage(65000),
                           tests::SegmentRemplissage(65000), ExifOriginal()}),
         Octets(Kio * Kio, 0x55)});
    const string Chemin = Dossier.CreerFichier("grand.jpg", tests::TexteDe(Image));
    catalogue::LecteurEnTete Lecteur;
    const auto Lu = Lire(Lecteur, Chemin);
    EXPECT_EQ(Lu.Champs.DateTimeOriginal, "2008:05:30 15:56:01");
    // Un morceau au plus au-delà de l'en-tête, pas le fichier entier.
    EXPECT_GT(Lu.OctetsLus, 195000u);
    // The 2 * 64 Kio allowance is 131072 bytes past 195000; reading the whole file, over 1.2 Mio,
    // would exceed it.
    EXPECT_LE(Lu.OctetsLus, 195000u + 2 * 64 * Kio);
}

TEST(LectureFichier, RienNEstLuNiAnalyseApresSos) {
    const tests::DossierTemporaire Dossier;
    // Données d'image qui contiennent, juste après SOS puis plus loin, ce qui ressemblerait
    // à des segments EXIF.
    const Octets Image = tests::Concatener({
        tests::DebutImage(),
        tests::Segment(0xE0, Octets(14, 0)),
        tests::FinImage(),
        ExifOriginal(),
        Octets(300 * Kio, 0x55),
        ExifOriginal(),
        Octets(700 * Kio, 0x55),
    });
    const string Chemin = Dossier.CreerFichier("sos.jpg", tests::TexteDe(Image));
    catalogue::LecteurEnTete Lecteur;
    const auto Lu = Lire(Lecteur, Chemin);
    EXPECT_EQ(Lu.Champs, ChampsDates{});
    EXPECT_LE(Lu.OctetsLus, 64 * Kio);
}

TEST(LectureFichier, BudgetDeLectureParFichier) {
    const tests::DossierTemporaire Dossier;
    // 70 fillers of 65000 bytes come to 4550000 bytes before the EXIF. The ASSERT confirms the
    // image really exceeds BudgetLecture, so the test cannot pass just because the file is small.
    std::vector<Octets> Segments(70, tests::SegmentRemplissage(65000));
    Segments.push_back(ExifOriginal());
    const Octets Image = tests::ImageJpeg(Segments);
    ASSERT_GT(Image.size(), catalogue::BudgetLecture);
    const string Chemin = Dossier.CreerFichier("budget.jpg", tests::TexteDe(Image));
    catalogue::LecteurEnTete Lecteur;
    const auto Lu = Lire(Lecteur, Chemin);
    EXPECT_FALSE(Lu.Champs.DateTimeOriginal.has_value());
    EXPECT_LE(Lu.OctetsLus, catalogue::BudgetLecture);
}

// Le tampon garde les octets d'un fichier plus long lu avant : ils ne doivent jamais
// passer pour ceux du suivant.
TEST(LectureFichier, TamponReutiliseSansResteDuFichierPrecedent) {
    const tests::DossierTemporaire Dossier;
    const Octets Long = tests::ImageJpeg(
        {tests::SegmentRemplissage(65000), tests::SegmentRemplissage(65000), ExifOriginal()});
    // Coupe is Long shortened by FinImage().size() + 20 bytes. A reader that reused Long's bytes
    // still held in its buffer could supply the missing tail and find the date, so Coupe must give
    // empty fields.
    const Octets Coupe(Long.begin(),
                       Long.end() - static_cast<std::ptrdiff_t>(tests::FinImage().size() + 20));
    const Octets Court =
        tests::ImageJpeg({tests::SegmentExif({Ascii(36868, "2009:09:09 09:09:09")})});
    const string CheminLong = Dossier.CreerFichier("long.jpg", tests::TexteDe(Long));
    const string CheminCoupe = Dossier.CreerFichier("coupe.jpg", tests::TexteDe(Coupe));
    const string CheminCourt = Dossier.CreerFichier("court.jpg", tests::TexteDe(Court));
    const string CheminVide = Dossier.CreerFichier("vide.jpg", "");

    ChampsDates DeLong;
    DeLong.DateTimeOriginal = "2008:05:30 15:56:01";
    ChampsDates DeCourt;
    DeCourt.DateTimeDigitized = "2009:09:09 09:09:09";
    // Every file in the sequence is read right after a longer one: the cut file after the full
    // one, the empty file after the long one, the short one after the empty one, then the cut file
    // again.
    const std::vector<std::pair<string, ChampsDates>> Suite = {
        {CheminLong, DeLong}, {CheminCoupe, {}},      {CheminLong, DeLong},
        {CheminVide, {}},     {CheminCourt, DeCourt}, {CheminCoupe, {}},
    };
    catalogue::LecteurEnTete Lecteur;
    for (const auto& [Chemin, Attendu] : Suite)
        EXPECT_EQ(Lire(Lecteur, Chemin).Champs, Attendu) << Chemin;
}

// Le fichier est lu depuis sa position courante, par exemple une image incluse dans un autre.
TEST(LectureFichier, DepuisLaPositionCourante) {
    const tests::DossierTemporaire Dossier;
    const Octets Image = tests::ImageJpeg(
        {tests::SegmentRemplissage(65000), tests::SegmentRemplissage(65000), ExifOriginal()});
    // Dropping FinImage().size() + 1 bytes from the end must leave DateTimeOriginal unset even
    // though the EXIF segment comes before that point.
    const std::vector<std::pair<Octets, bool>> Table = {
        {Image, true},
        {Octets(Image.begin(),
                Image.end() - static_cast<std::ptrdiff_t>(tests::FinImage().size() + 1)),
         false},
    };
    catalogue::LecteurEnTete Lecteur;
    for (const auto& [Contenu, DateLue] : Table) {
        // 1000 bytes of 'x' precede the image, and the descriptor is moved to 1000 before reading.
        // A reader that went back to offset 0 would see no JPEG and find no date in the full
        // image.
        const string Chemin =
            Dossier.CreerFichier("inclus.bin", string(1000, 'x') + tests::TexteDe(Contenu));
        const int Descripteur = open(Chemin.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(Descripteur, 0);
        ASSERT_EQ(lseek(Descripteur, 1000, SEEK_SET), 1000);
        EXPECT_EQ(Lecteur.Lire(Descripteur).Champs.DateTimeOriginal.has_value(), DateLue);
        close(Descripteur);
    }
}

TEST(LectureFichier, CeQuiNEstPasUnFichierJpeg) {
    const tests::DossierTemporaire Dossier;
    catalogue::LecteurEnTete Lecteur;
    // Text with a .jpg name gives empty fields.
    const string Texte = Dossier.CreerFichier("notes.jpg", "Liste des courses\r\n");
    EXPECT_EQ(Lire(Lecteur, Texte).Champs, ChampsDates{});
    // Un dossier : read() échoue.
    const string SousDossier = Dossier.CreerDossier("dossier.jpg");
    // O_DIRECTORY opens the directory, so the descriptor is valid but read() fails; Lire must
    // return empty fields rather than throw. The same number is then passed again after close, and
    // it must still give empty fields.
    const int Descripteur = open(SousDossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(Descripteur, 0);
    EXPECT_EQ(catalogue::ChampsComplets(Lecteur.Lire(Descripteur)), ChampsDates{});
    close(Descripteur);
    // Un descripteur fermé.
    EXPECT_EQ(catalogue::ChampsComplets(Lecteur.Lire(Descripteur)), ChampsDates{});
}

}  // namespace
