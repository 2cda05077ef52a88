// Les textes de progression et de fin, communs à la fenêtre et à la ligne de commande.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "catalogue/sorties/TexteProgression.h"
#include "outils/DossierTemporaire.h"

namespace {

using catalogue::Progression;

// U+202F, l'espace fine insécable qu'ICU met entre les groupes en français.
#define FINE "\xE2\x80\xAF"

// One number with its expected text under French grouping, without grouping, and under US
// grouping. Two tests share these rows.
struct CasNombre {
    std::uint64_t Nombre;
    const char* Francais;
    const char* SansLocale;
    const char* Americain;
};

// 0, 1 and 2 cross the singular and plural boundary that TexteResume uses. 1234 needs one group
// separator and 1000000 needs two.
const CasNombre Nombres[] = {
    {0, "0", "0", "0"},
    {1, "1", "1", "1"},
    {2, "2", "2", "2"},
    {1234, "1" FINE "234", "1234", "1,234"},
    {1000000, "1" FINE "000" FINE "000", "1000000", "1,000,000"},
};

// The locale name is given explicitly. fr_FR and fr_FR.UTF-8 must agree, and "C", "C.UTF-8",
// "POSIX" and an empty name must all give plain digits.
TEST(TexteProgression, NombresGroupesSelonLaLocale) {
    for (const CasNombre& C : Nombres) {
        EXPECT_EQ(catalogue::NombreGroupe(C.Nombre, "fr_FR.UTF-8"), C.Francais);
        EXPECT_EQ(catalogue::NombreGroupe(C.Nombre, "fr_FR"), C.Francais);
        EXPECT_EQ(catalogue::NombreGroupe(C.Nombre, "C"), C.SansLocale);
        EXPECT_EQ(catalogue::NombreGroupe(C.Nombre, "C.UTF-8"), C.SansLocale);
        EXPECT_EQ(catalogue::NombreGroupe(C.Nombre, "POSIX"), C.SansLocale);
        EXPECT_EQ(catalogue::NombreGroupe(C.Nombre, ""), C.SansLocale);
        // Une locale qu'ICU n'a pas ne prend pas les groupes d'une autre.
        EXPECT_EQ(catalogue::NombreGroupe(C.Nombre, "xx_YY.UTF-8"), C.SansLocale);
        EXPECT_EQ(catalogue::NombreGroupe(C.Nombre, "en_US.UTF-8"), C.Americain);
    }
    // German groups with periods. UINT64_MAX checks that all 20 digits come out ungrouped under
    // "C".
    EXPECT_EQ(catalogue::NombreGroupe(1234567, "de_DE.UTF-8"), "1.234.567");
    EXPECT_EQ(catalogue::NombreGroupe(UINT64_MAX, "C"), "18446744073709551615");
}

// Chaque passe, chaque locale : le même nombre dans chaque texte.
TEST(TexteProgression, TextesDeChaquePasseDansChaqueLocale) {
    struct Locale {
        const char* Nom;
        // Pointer to a member of CasNombre, so C.*L.Attendu picks the column that matches the
        // locale under test.
        const char* CasNombre::*Attendu;
    };
    const Locale Locales[] = {{"fr_FR.UTF-8", &CasNombre::Francais},
                              {"C", &CasNombre::SansLocale},
                              {"en_US.UTF-8", &CasNombre::Americain}};
    for (const Locale& L : Locales) {
        for (const CasNombre& C : Nombres) {
            const std::string N = C.*L.Attendu;
            Progression P;
            // Only the folder count is set here, so the default Etape is expected to give the
            // "Dossiers trouvés" text.
            P.DossiersTrouves = C.Nombre;
            EXPECT_EQ(catalogue::TexteProgression(P, L.Nom), "Dossiers trouvés : " + N);
            P.Etape = Progression::Passe::Lecture;
            P.DossiersLus = C.Nombre;
            P.DossiersTotal = C.Nombre;
            P.ImagesLues = C.Nombre;
            EXPECT_EQ(catalogue::TexteProgression(P, L.Nom),
                      "Dossiers lus : " + N + " sur " + N + " \xE2\x80\x94 images lues : " + N);
            // Plural from 2 upward, so both 0 and 1 take the singular nouns.
            const bool Pluriel = C.Nombre >= 2;
            EXPECT_EQ(catalogue::TexteResume(C.Nombre, C.Nombre, L.Nom),
                      N + (Pluriel ? " images" : " image") + " dans " + N +
                          (Pluriel ? " dossiers" : " dossier"))
                << L.Nom;
        }
    }
}

TEST(TexteProgression, TextesEntiers) {
    struct Cas {
        Progression::Passe Etape;
        std::uint64_t Trouves, Lus, Total, Images;
        const char* Locale;
        const char* Attendu;
    };
    using Passe = Progression::Passe;
    // The last row shows that, with nothing read yet, the reading-pass text still prints the zero
    // counts and the total.
    const Cas Table[] = {
        {Passe::Profondeur, 1234, 0, 0, 0, "fr_FR.UTF-8", "Dossiers trouvés : 1" FINE "234"},
        {Passe::Profondeur, 1234, 0, 0, 0, "C", "Dossiers trouvés : 1234"},
        {Passe::Lecture, 1000, 390, 1000, 389000, "fr_FR.UTF-8",
         "Dossiers lus : 390 sur 1" FINE "000 \xE2\x80\x94 images lues : 389" FINE "000"},
        {Passe::Lecture, 1000, 390, 1000, 389000, "POSIX",
         "Dossiers lus : 390 sur 1000 \xE2\x80\x94 images lues : 389000"},
        {Passe::Lecture, 3, 0, 3, 0, "fr_FR.UTF-8",
         "Dossiers lus : 0 sur 3 \xE2\x80\x94 images lues : 0"},
    };
    for (const Cas& C : Table) {
        Progression P;
        P.Etape = C.Etape;
        P.DossiersTrouves = C.Trouves;
        P.DossiersLus = C.Lus;
        P.DossiersTotal = C.Total;
        P.ImagesLues = C.Images;
        EXPECT_EQ(catalogue::TexteProgression(P, C.Locale), C.Attendu);
    }
}

TEST(TexteProgression, ResumeAuSingulierPourZeroEtUn) {
    struct Cas {
        std::uint64_t Images, Dossiers;
        const char* Locale;
        const char* Attendu;
    };
    // Rows with singular images and plural folders, and the reverse, show that each noun follows
    // its own count.
    const Cas Table[] = {
        {0, 0, "fr_FR.UTF-8", "0 image dans 0 dossier"},
        {1, 1, "fr_FR.UTF-8", "1 image dans 1 dossier"},
        {2, 1, "fr_FR.UTF-8", "2 images dans 1 dossier"},
        {1, 2, "fr_FR.UTF-8", "1 image dans 2 dossiers"},
        {0, 1, "C", "0 image dans 1 dossier"},
        {389000, 1000, "fr_FR.UTF-8", "389" FINE "000 images dans 1" FINE "000 dossiers"},
        {389000, 1000, "C", "389000 images dans 1000 dossiers"},
        {1000000, 1234, "en_US.UTF-8", "1,000,000 images dans 1,234 dossiers"},
    };
    for (const Cas& C : Table)
        EXPECT_EQ(catalogue::TexteResume(C.Images, C.Dossiers, C.Locale), C.Attendu);
}

// La locale des nombres : LC_ALL, sinon LC_NUMERIC, sinon LANG ; vide compte comme absente.
TEST(TexteProgression, LocaleDesNombresLueDansLEnvironnement) {
    // An empty LC_ALL counts as absent, so LC_NUMERIC decides while LANG names a different locale.
    tests::VariableTemporaire Tout("LC_ALL", "");
    tests::VariableTemporaire Numerique("LC_NUMERIC", "fr_FR.UTF-8");
    tests::VariableTemporaire Langue("LANG", "en_US.UTF-8");
    EXPECT_EQ(catalogue::NomLocaleNombres(), "fr_FR.UTF-8");
    // Without a locale argument, TexteResume takes its locale from the environment, giving the
    // same French grouping.
    EXPECT_EQ(catalogue::TexteResume(1234, 2), "1" FINE "234 images dans 2 dossiers");
    {
        // Passing nullptr removes LC_NUMERIC inside this block, so LANG's US grouping applies and
        // gives the comma.
        tests::VariableTemporaire Sans("LC_NUMERIC", nullptr);
        EXPECT_EQ(catalogue::TexteResume(1234, 2), "1,234 images dans 2 dossiers");
    }
    // A non-empty LC_ALL outranks LC_NUMERIC, so "C" gives digits without grouping.
    tests::VariableTemporaire Prioritaire("LC_ALL", "C");
    EXPECT_EQ(catalogue::TexteResume(1234, 2), "1234 images dans 2 dossiers");
}

}  // namespace
