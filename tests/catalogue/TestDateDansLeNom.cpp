// La date écrite dans le nom d'un fichier : chaque forme, et ce qui lui ressemble sans en être.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/annexes/DateDansLeNom.h"
#include "catalogue/dates/DatesEnTete.h"
#include "outils/Regressions.h"

namespace {

// U+202F, l'espace fine insécable des macOS récents avant AM ou PM ; U+2019, l'apostrophe
// courbe.
#define FINE "\xE2\x80\xAF"
#define COURBE "\xE2\x80\x99"

constexpr int AnneeMaxDesCas = 2030;

struct CasNom {
    std::string Nom;
    const char* Attendu;  // nullptr : pas de date
    bool JourSeul = false;
    int AnneeMax = AnneeMaxDesCas;
};

const std::vector<CasNom> Cas = {
    // Appareils et Android, suivis d'une extension ou d'un suffixe.
    {"IMG_20200131_235959.jpg", "2020-01-31T23:59:59"},
    {"IMG_20200131_235959", "2020-01-31T23:59:59"},
    {"VID_20200131_235959.mp4", "2020-01-31T23:59:59"},
    {"IMG_20200131_235959_1.jpg", "2020-01-31T23:59:59"},
    {"IMG_20200131_235959~2.jpg", "2020-01-31T23:59:59"},
    {"IMG_20200131_235959(1).jpg", "2020-01-31T23:59:59"},
    {"IMG_20200131_235959_HDR.jpg", "2020-01-31T23:59:59"},
    {"IMG_20200131_235959-edited.jpg", "2020-01-31T23:59:59"},
    {"IMG_20200101_000000.jpg", "2020-01-01T00:00:00"},
    // Casse : comme écrite, ou toute en minuscules ; pas mêlée.
    {"img_20200131_235959.jpg", "2020-01-31T23:59:59"},
    {"vid_20200131_235959.mp4", "2020-01-31T23:59:59"},
    {"Img_20200131_235959.jpg", nullptr},
    {"IMg_20200131_235959.jpg", nullptr},
    // Lue depuis le début du nom seulement.
    {"Copie de IMG_20200131_235959.jpg", nullptr},
    {" IMG_20200131_235959.jpg", nullptr},
    // Pixel : exactement trois chiffres de millisecondes.
    {"PXL_20200131_235959123.jpg", "2020-01-31T23:59:59.123"},
    {"PXL_20200131_235959123.MP.jpg", "2020-01-31T23:59:59.123"},
    {"PXL_20200131_235959123.NIGHT.jpg", "2020-01-31T23:59:59.123"},
    {"PXL_20200131_235959007", "2020-01-31T23:59:59.007"},
    {"pxl_20200131_235959123.jpg", "2020-01-31T23:59:59.123"},
    {"PXL_20200131_235959.jpg", nullptr},
    {"PXL_20200131_23595912.jpg", nullptr},
    {"PXL_20200131_2359591234.jpg", nullptr},
    {"PXL_20200131_235960123.jpg", nullptr},
    // Samsung.
    {"20200131_235959.jpg", "2020-01-31T23:59:59"},
    {"20200131_235959(0).jpg", "2020-01-31T23:59:59"},
    {"120200131_235959.jpg", nullptr},
    {"x20200131_235959.jpg", nullptr},
    {"20200131-235959.jpg", nullptr},
    // Android.
    {"Screenshot_20200131-235959.png", "2020-01-31T23:59:59"},
    {"Screenshot_20200131-235959_Chrome.jpg", "2020-01-31T23:59:59"},
    {"screenshot_20200131-235959.png", "2020-01-31T23:59:59"},
    {"Screenshot_20200131_235959.png", nullptr},
    {"Screenshot_20200131-2359591.png", nullptr},
    // macOS en français, l'une ou l'autre apostrophe.
    {"Capture d'écran 2020-01-31 à 23.59.59.png", "2020-01-31T23:59:59"},
    {"Capture d" COURBE "écran 2020-01-31 à 23.59.59.png", "2020-01-31T23:59:59"},
    {"Capture d" COURBE "écran 2020-01-31 à 09.05.03 (2).png", "2020-01-31T09:05:03"},
    {"capture d'écran 2020-01-31 à 23.59.59.png", "2020-01-31T23:59:59"},
    {"Capture d`écran 2020-01-31 à 23.59.59.png", nullptr},
    {"Capture d'ecran 2020-01-31 a 23.59.59.png", nullptr},
    {"Capture d'écran 2020-01-31 à 23.59.59 PM.png", nullptr},
    // macOS en anglais, sur 24 heures.
    {"Screenshot 2020-01-31 at 23.59.59.png", "2020-01-31T23:59:59"},
    {"Screen Shot 2020-01-31 at 23.59.59.png", "2020-01-31T23:59:59"},
    {"Screen Shot 2020-01-31 at 11.59.59 PM.png", "2020-01-31T23:59:59"},
    {"Screen Shot 2020-01-31 at 13.59.59 PM.png", nullptr},
    {"Screenshot 2020-01-31 at 23.59.59 (2).png", "2020-01-31T23:59:59"},
    {"Screenshot 2020-01-31 at 24.00.00.png", nullptr},
    // Sur 12 heures, une espace ou U+202F avant AM ou PM ; l'heure sur un ou deux chiffres.
    {"Screenshot 2020-01-31 at 11.59.59 PM.png", "2020-01-31T23:59:59"},
    {"Screenshot 2020-01-31 at 11.59.59" FINE "PM.png", "2020-01-31T23:59:59"},
    {"Screenshot 2020-01-31 at 11.59.59 AM.png", "2020-01-31T11:59:59"},
    {"Screenshot 2020-01-31 at 12.00.00 AM.png", "2020-01-31T00:00:00"},
    {"Screenshot 2020-01-31 at 12.30.00 PM.png", "2020-01-31T12:30:00"},
    {"Screenshot 2020-01-31 at 1.05.03 PM.png", "2020-01-31T13:05:03"},
    {"Screenshot 2020-01-31 at 9.05.03" FINE "AM.png", "2020-01-31T09:05:03"},
    {"screenshot 2020-01-31 at 11.59.59 pm.png", "2020-01-31T23:59:59"},
    {"Screenshot 2020-01-31 at 13.00.00 PM.png", nullptr},
    {"Screenshot 2020-01-31 at 23.59.59 PM.png", nullptr},
    {"Screenshot 2020-01-31 at 0.30.00 AM.png", nullptr},
    {"Screenshot 2020-01-31 at 00.30.00 AM.png", nullptr},
    {"Screenshot 2020-01-31 at 111.59.59 PM.png", nullptr},
    {"Screenshot 2020-01-31 at 11.59.59PM.png", nullptr},
    {"Screenshot 2020-01-31 at 11.59.59 pM.png", nullptr},
    // Exports WhatsApp d'iOS.
    {"PHOTO-2020-01-31-23-59-59.jpg", "2020-01-31T23:59:59"},
    {"PHOTO-2020-01-31-23-59-59 2.jpg", "2020-01-31T23:59:59"},
    {"photo-2020-01-31-23-59-59.jpg", "2020-01-31T23:59:59"},
    {"PHOTO-2020-01-31-23-59-591.jpg", nullptr},
    {"PHOTO-2020-01-31-23-60-59.jpg", nullptr},
    // WhatsApp : un jour seul.
    {"IMG-20200131-WA0007.jpg", "2020-01-31", true},
    {"IMG-20200131-WA0007", "2020-01-31", true},
    {"VID-20200131-WA0007.mp4", "2020-01-31", true},
    {"img-20200131-wa0007.jpg", "2020-01-31", true},
    {"IMG-20200131-WA007.jpg", nullptr},
    {"IMG-20200131-WA00071.jpg", nullptr},
    {"IMG-20200131-WA.jpg", nullptr},
    {"IMG-20200230-WA0007.jpg", nullptr},
    // Des nombres qui ne font pas une date.
    {"IMG_20201331_235959.jpg", nullptr},
    {"IMG_20200001_235959.jpg", nullptr},
    {"IMG_20200100_235959.jpg", nullptr},
    {"IMG_20200132_235959.jpg", nullptr},
    {"IMG_20200431_120000.jpg", nullptr},
    {"IMG_20200230_120000.jpg", nullptr},
    {"IMG_20200131_240000.jpg", nullptr},
    {"IMG_20200131_236000.jpg", nullptr},
    {"IMG_20200131_235960.jpg", nullptr},
    // Années bissextiles.
    {"IMG_20200229_120000.jpg", "2020-02-29T12:00:00"},
    {"IMG_20190229_120000.jpg", nullptr},
    {"20000229_120000.jpg", "2000-02-29T12:00:00"},
    {"IMG_21000229_120000.jpg", nullptr, false, 2100},
    {"IMG_21000228_120000.jpg", "2100-02-28T12:00:00", false, 2100},
    // De 1970 à l'année maximale comprise.
    {"IMG_19691231_235959.jpg", nullptr},
    {"IMG_19700101_000000.jpg", "1970-01-01T00:00:00"},
    {"IMG_20301231_235959.jpg", "2030-12-31T23:59:59"},
    {"IMG_20310101_000000.jpg", nullptr},
    {"IMG-20310101-WA0001.jpg", nullptr},
    {"IMG_20200131_235959.jpg", nullptr, false, 2019},
    {"IMG_20200131_235959.jpg", nullptr, false, 0},
    // Chiffres d'un nombre plus long.
    {"IMG_202001311_235959.jpg", nullptr},
    {"IMG_20200131_2359591.jpg", nullptr},
    {"IMG_020200131_235959.jpg", nullptr},
    // Pas une forme.
    {"IMG_1234.jpg", nullptr},
    {"DSC_0001.JPG", nullptr},
    {"", nullptr},
    {std::string(255, '2'), nullptr},
    {"20200131_" + std::string(246, '1'), nullptr},
    // Coupés au milieu d'une forme.
    {"IMG_", nullptr},
    {"IMG_2020013", nullptr},
    {"IMG_20200131_", nullptr},
    {"IMG_20200131_23595", nullptr},
    {"PXL_20200131_2359591", nullptr},
    {"Capture d", nullptr},
    {"Capture d\xE2\x80", nullptr},
    {"Capture d'écran 2020-01-31 \xC3", nullptr},
    {"Capture d'écran 2020-01-31 à 23.59", nullptr},
    {"Screenshot 2020-01-31 at 11.59.59 P", nullptr},
    {"Screenshot 2020-01-31 at 11.59.59 ", nullptr},
    {"Screenshot 2020-01-31 at 11.59.59\xE2\x80", nullptr},
    {"Screenshot 2020-01-31 at 11.59.59 A", nullptr},
    {"PHOTO-2020-01-31-23-59-5", nullptr},
    {"IMG-20200131-WA00", nullptr},
};

// Ce que toute date rendue doit être : sa longueur, relue par le lecteur d'ISO des en-têtes
// en une date valide de l'intervalle.
void VerifierForme(const catalogue::DateDuNom& Date, int AnneeMax, const std::string& Nom) {
    const std::size_t Longueur = Date.Iso.size();
    if (Date.JourSeul)
        EXPECT_EQ(Longueur, 10u) << Nom;
    else
        EXPECT_TRUE(Longueur == 19 || Longueur == 23) << Nom;
    const auto Relue = catalogue::AnalyserDateXmp(Date.Iso);
    ASSERT_TRUE(Relue.has_value()) << Nom;
    EXPECT_TRUE(catalogue::EstDateHeureValide(Relue->Date)) << Nom;
    EXPECT_FALSE(Relue->AvecDecalage) << Nom;
    EXPECT_GE(Relue->Date.Annee, 1970) << Nom;
    EXPECT_LE(Relue->Date.Annee, AnneeMax) << Nom;
}

TEST(DateDansLeNom, ChaqueFormeEtSesQuasiRates) {
    for (const CasNom& C : Cas) {
        const auto Date = catalogue::DateDansLeNom(C.Nom, C.AnneeMax);
        if (C.Attendu == nullptr) {
            EXPECT_FALSE(Date.has_value()) << C.Nom << " -> " << (Date ? Date->Iso : "");
            continue;
        }
        ASSERT_TRUE(Date.has_value()) << C.Nom;
        EXPECT_EQ(Date->Iso, C.Attendu) << C.Nom;
        EXPECT_EQ(Date->JourSeul, C.JourSeul) << C.Nom;
        VerifierForme(*Date, C.AnneeMax, C.Nom);
    }
}

// Un nom coupé à chaque octet ne fait jamais lire au-delà de sa fin (les sanitiseurs le
// voient sur une copie de la longueur exacte), et ne rend qu'une date bien formée.
TEST(DateDansLeNom, ChaqueDebutDeNomSansLectureHorsBornes) {
    for (const CasNom& C : Cas)
        for (std::size_t Taille = 0; Taille <= C.Nom.size(); ++Taille) {
            const std::string Debut = C.Nom.substr(0, Taille);
            if (const auto Date = catalogue::DateDansLeNom(Debut, C.AnneeMax))
                VerifierForme(*Date, C.AnneeMax, Debut);
        }
}

TEST(DateDansLeNom, LesEntreesDuFuzzerSeRelisentSansFaute) {
    for (const tests::EntreeGardee& Entree : tests::EntreesGardees("annexe-nom"))
        for (const int AnneeMax : {AnneeMaxDesCas, 9999})
            if (const auto Date = catalogue::DateDansLeNom(Entree.Contenu, AnneeMax))
                VerifierForme(*Date, AnneeMax, Entree.Chemin);
}

}  // namespace
