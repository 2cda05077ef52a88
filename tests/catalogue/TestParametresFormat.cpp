#include <gtest/gtest.h>

#include "catalogue/LocaleUtilisateur.h"
#include "catalogue/ParametresFormat.h"
#include "outils/DossierTemporaire.h"

namespace {

using catalogue::ParametresFormat;

TEST(ParametresFormat, SeparateursDesLocales) {
    struct Cas {
        const char* Locale;
        const char* Date;
        const char* Heure;
    };
    const Cas Table[] = {
        {"fr_FR.UTF-8", "/", ":"}, {"de_DE.UTF-8", ".", ":"}, {"nl_NL", "-", ":"},
        {"en_US", "/", ":"},       {"fi_FI.UTF-8", ".", "."}, {"C", "/", ":"},
        {"POSIX", "/", ":"},       {"", "/", ":"},            {"de_DE.ISO-8859-1@euro", ".", ":"},
    };
    for (const Cas& C : Table) {
        const ParametresFormat P = catalogue::ParametresDeLocale(C.Locale);
        EXPECT_EQ(P.SeparateurDate, C.Date) << C.Locale;
        EXPECT_EQ(P.SeparateurHeure, C.Heure) << C.Locale;
    }
}

TEST(ParametresFormat, SeparateurTireDuMotif) {
    struct Cas {
        std::u16string Motif;
        bool Lisible;
        const char* Texte;
    };
    const Cas Table[] = {
        {u"dd/MM/y", true, "/"},
        {u"dd.MM.yy", true, "."},
        {u"y. MM. dd.", true, "."},      // deux caractères : le premier
        {u"d-M-yy", true, "-"},
        {u"ddMMyy", true, ""},           // aucun séparateur
        {u"HH'h'mm", true, "h"},         // guillemets retirés
        {u"dd''MM", true, "'"},
        {u"dd - MM - y", false, ""},     // trois caractères : illisible
        {u"d 'de' MMMM", false, ""},
        {u"y", false, ""},               // un seul champ
        {u"", false, ""},
        {u"'le' dd/MM", true, "/"},
    };
    for (const Cas& C : Table) {
        const catalogue::SeparateurLu Lu = catalogue::SeparateurDuMotif(C.Motif);
        EXPECT_EQ(Lu.Lisible, C.Lisible);
        if (C.Lisible) {
            EXPECT_EQ(Lu.Texte, C.Texte);
        }
    }
}

TEST(ParametresFormat, LocaleLueDansLEnvironnement) {
    tests::VariableTemporaire Tout("LC_ALL", nullptr);
    tests::VariableTemporaire Heure("LC_TIME", "de_DE.UTF-8");
    tests::VariableTemporaire Langue("LANG", "nl_NL.UTF-8");
    EXPECT_EQ(catalogue::NomLocaleHeure(), "de_DE.UTF-8");
    const ParametresFormat Avant = catalogue::LireParametresFormat();
    catalogue::RemplirParametresFormat();
    EXPECT_EQ(catalogue::LireParametresFormat().SeparateurDate, ".");
    catalogue::DefinirParametresFormat(Avant);
}

TEST(LocaleUtilisateur, LangueEtPaysDuNom) {
    const std::pair<const char*, const char*> Table[] = {
        {"fr_FR.UTF-8@euro", "fr_FR"}, {"de_DE@euro", "de_DE"}, {"nl_NL", "nl_NL"},
        {"C", ""}, {"C.UTF-8", ""}, {"POSIX", ""}, {"", ""},
    };
    for (const auto& [Nom, Attendu] : Table) EXPECT_EQ(catalogue::LangueEtPays(Nom), Attendu) << Nom;
    tests::VariableTemporaire Tout("LC_ALL", "");
    tests::VariableTemporaire Categorie("LC_COLLATE", nullptr);
    tests::VariableTemporaire Langue("LANG", "sv_SE.UTF-8");
    EXPECT_EQ(catalogue::NomLocaleUtilisateur("LC_COLLATE"), "sv_SE.UTF-8");
}

TEST(FormesDeDate, JourMoisAnneeEtHeureSurDeuxChiffres) {
    const catalogue::DateHeure D{2021, 3, 3, 15, 5, 9, 999};
    EXPECT_EQ(catalogue::FormerDateCSV(D, {"/", ":"}), "03/03/2021");
    EXPECT_EQ(catalogue::FormerHeureCSV(D, {"/", ":"}), "15:05:09");
    EXPECT_EQ(catalogue::FormerDateCSV(D, {".", "."}), "03.03.2021");
    EXPECT_EQ(catalogue::FormerDateCSV(D, {"", ""}), "03032021");
    EXPECT_EQ(catalogue::FormerHeureCSV(D, {"", ""}), "150509");
    EXPECT_EQ(catalogue::FormerDateCSV({1850, 12, 31, 0, 0, 0, 0}, {"-", ":"}), "31-12-1850");
    EXPECT_EQ(catalogue::FormerDateCSV({7, 1, 2, 0, 0, 0, 0}, {"/", ":"}), "02/01/0007");
    EXPECT_EQ(catalogue::FormerDateCSV({2021, 3, 3, 0, 0, 0, 0}, {"\xE2\x80\x93", ":"}),
              "03\xE2\x80\x93" "03\xE2\x80\x93" "2021");
}

}  // namespace
