// Date d'une image quand l'en-tête n'en donne pas : la date de modification.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "catalogue/dates/DateHeure.h"
#include "catalogue/lecture/DateImage.h"
#include "outils/AffichageDates.h"
#include "outils/DossierTemporaire.h"

namespace {

using catalogue::DateHeure;
using catalogue::LireDateImage;

// Minuit UTC des dates données, en secondes depuis 1970.
std::time_t Instant(int Annee, int Mois, int Jour, int Heure) {
    // Adds Heure hours to midnight of the day, so the result is that hour in UTC: Instant(2021, 3,
    // 28, 1) is the day count times 86400 plus 3600. Day counts before 1970 are negative, so
    // Instant(1850, 6, 1, 12) gives a negative time_t.
    return static_cast<std::time_t>(catalogue::JoursDepuisEpoque(Annee, Mois, Jour) * 86400 +
                                    Heure * 3600);
}

// With TZ set to Europe/Paris, each instant must get the offset in force on its own date. 12:00
// UTC in July gives 14:00, and in January it gives 13:00. 01:00 UTC on 28 March 2021, the moment
// of the change, already gives 03:00 rather than 02:00.
TEST(DateImage, DateDeModificationParLaRegleDeSaPropreDate) {
    tests::VariableTemporaire Fuseau("TZ", "Europe/Paris");
    tests::DossierTemporaire Temp;
    struct Cas {
        std::time_t Utc;
        DateHeure Attendue;
    };
    const Cas Table[] = {
        {Instant(2021, 7, 1, 12), {2021, 7, 1, 14, 0, 0, 0}},    // heure d'été
        {Instant(2021, 1, 15, 12), {2021, 1, 15, 13, 0, 0, 0}},  // heure d'hiver
        {Instant(2021, 3, 28, 1), {2021, 3, 28, 3, 0, 0, 0}},    // passage à l'heure d'été
    };
    for (const Cas& C : Table) {
        const std::string Fichier = Temp.CreerFichier("x.jpg");
        // A sub-second part of 999999999 ns must come back as 999 ms with the second unchanged.
        // The reader therefore truncates instead of rounding 12:00:00.999 up to the next second.
        tests::FixerDateModification(Fichier, C.Utc, 999999999);
        const auto Date = LireDateImage(Fichier);
        ASSERT_TRUE(Date.has_value());
        DateHeure Attendue = C.Attendue;
        Attendue.Milliseconde = 999;  // gardées, jamais reportées sur les secondes
        EXPECT_EQ(*Date, Attendue);
    }
}

// ext4 borne les dates de fichier à 1901 : la conversion est vérifiée seule.
TEST(DateImage, DateAvant1899GardeSonCalendrier) {
    tests::VariableTemporaire Fuseau("TZ", "UTC");
    // DateDInstant takes seconds since 1970 plus milliseconds. 1850 lies before day -25569
    // (1899-12-30, checked in Validite), and its fields must still come back unchanged with the
    // 250 ms.
    const auto Date = catalogue::EnHeureLocale(catalogue::DateDInstant(
        Instant(1850, 6, 1, 12), 250, catalogue::OrigineDate::DateDuFichier));
    ASSERT_TRUE(Date.has_value());
    EXPECT_EQ(Date->Date, (DateHeure{1850, 6, 1, 12, 0, 0, 250}));
    EXPECT_EQ(Date->DecalageMinutes, 0);
}

TEST(DateImage, FichierAbsentNaAucuneDate) {
    EXPECT_FALSE(LireDateImage("/chemin/qui/n/existe/pas.jpg").has_value());
}

TEST(DateImage, AnneeLocaleAuDelaDe9999NestPasUneDate) {
    tests::VariableTemporaire Fuseau("TZ", "UTC");
    const auto Locale = [](std::int64_t Secondes) {
        return catalogue::EnHeureLocale(
            catalogue::DateDInstant(Secondes, 0, catalogue::OrigineDate::DateDuFichier));
    };
    // In UTC, 23:00 on 31 December 9999 plus one hour is the first second of year 10000, which is
    // rejected, while the hour before is kept.
    EXPECT_FALSE(Locale(Instant(9999, 12, 31, 23) + 3600).has_value());
    EXPECT_TRUE(Locale(Instant(9999, 12, 31, 23)).has_value());
    // Sur un système de fichiers qui garde une telle date (tmpfs), le fichier n'a pas de date.
    char Modele[] = "/dev/shm/clicharbre-XXXXXX";
    // mkstemp fills in the XXXXXX and creates the file. 400000000000 seconds lands far beyond year
    // 9999, and the check only counts if stat shows the file system kept that exact value.
    const int Descripteur = mkstemp(Modele);
    if (Descripteur < 0) GTEST_SKIP() << "pas de /dev/shm";
    close(Descripteur);
    tests::FixerDateModification(Modele, 400000000000);
    struct stat Etat;
    const bool Garde = stat(Modele, &Etat) == 0 && Etat.st_mtim.tv_sec == 400000000000;
    // The date is read before unlink, and unlink comes before either skip, so the file is removed
    // on every path past mkstemp.
    const bool Trouve = LireDateImage(Modele).has_value();
    unlink(Modele);
    if (!Garde) GTEST_SKIP() << "date bornée par le système de fichiers";
    EXPECT_FALSE(Trouve);
}

// Un tube nommé x.jpg n'est jamais ouvert : rien ne bloque, sa date de modification sert.
TEST(DateImage, TubeNommeJpgNestPasOuvert) {
    tests::VariableTemporaire Fuseau("TZ", "UTC");
    tests::DossierTemporaire Temp;
    const std::string Tube = Temp / "x.jpg";
    // Opening a FIFO for reading with no writer would block. A returned date together with an
    // empty LireDatePriseDeVue shows that only the file's status was used, giving its modification
    // time.
    ASSERT_EQ(mkfifo(Tube.c_str(), 0644), 0);
    tests::FixerDateModification(Tube, Instant(2020, 1, 1, 0));
    EXPECT_EQ(LireDateImage(Tube), (DateHeure{2020, 1, 1, 0, 0, 0, 0}));
    EXPECT_FALSE(catalogue::LireDatePriseDeVue(Tube).has_value());
}

// Covers the year range 1 to 9999, the Gregorian leap rule (1900 no, 2000 yes) and each field
// bound. For 2000-03-01: 30 years with 7 leap days make 10957 days, plus 31 + 29, giving 11017.
TEST(DateHeure, Validite) {
    struct Cas {
        DateHeure Date;
        bool Valide;
    };
    const Cas Table[] = {
        {{2021, 3, 3, 14, 5, 9, 0}, true},  {{2020, 2, 29, 0, 0, 0, 0}, true},
        {{2021, 2, 29, 0, 0, 0, 0}, false}, {{1900, 2, 29, 0, 0, 0, 0}, false},
        {{2000, 2, 29, 0, 0, 0, 0}, true},  {{2021, 13, 1, 0, 0, 0, 0}, false},
        {{2021, 1, 0, 0, 0, 0, 0}, false},  {{2021, 1, 1, 24, 0, 0, 0}, false},
        {{2021, 1, 1, 0, 60, 0, 0}, false}, {{2021, 1, 1, 0, 0, 60, 0}, false},
        {{0, 1, 1, 0, 0, 0, 0}, false},     {{10000, 1, 1, 0, 0, 0, 0}, false},
        {{1, 1, 1, 0, 0, 0, 0}, true},      {{9999, 12, 31, 23, 59, 59, 999}, true},
    };
    for (const Cas& C : Table)
        EXPECT_EQ(catalogue::EstDateHeureValide(C.Date), C.Valide)
            << C.Date.Annee << "-" << C.Date.Mois << "-" << C.Date.Jour << " " << C.Date.Heure;
    EXPECT_EQ(catalogue::JoursDepuisEpoque(1970, 1, 1), 0);
    EXPECT_EQ(catalogue::JoursDepuisEpoque(1899, 12, 30), -25569);
    EXPECT_EQ(catalogue::JoursDepuisEpoque(2000, 3, 1), 11017);
}

}  // namespace
