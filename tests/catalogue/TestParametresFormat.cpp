/*
 * Checks where date and time separators come from: a locale name, an ICU date or time pattern, and
 * the environment variables. It also checks how CSV dates and times are written with those
 * separators. The SeparateursAttendus table is shared by two tests. One reads it directly. The
 * other reads it again inside child processes after changing ICU's default locale, so the expected
 * separators must not depend on that default. Tests that change the process-wide format parameters
 * put back the saved value before they end.
 */
#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <optional>
#include <string>

#include "catalogue/dates/ParametresFormat.h"
#include "catalogue/systeme/LocaleUtilisateur.h"
#include "catalogue/systeme/SeparateursLocale.h"
#include "outils/DossierTemporaire.h"
#include "outils/Processus.h"

namespace {

using catalogue::ParametresFormat;

// One row gives a locale name, its expected date separator and its expected time separator.
// Unknown names such as xx_QQ, C, POSIX and the empty name all expect "/" and ":", while fi_FI
// expects "." for both.
struct CasLocale {
    const char* Locale;
    const char* Date;
    const char* Heure;
};

const CasLocale SeparateursAttendus[] = {
    {"fr_FR.UTF-8", "/", ":"},
    {"de_DE.UTF-8", ".", ":"},
    {"de_DE.ISO-8859-1@euro", ".", ":"},
    {"nl_NL", "-", ":"},
    {"en_US", "/", ":"},
    {"fi_FI.UTF-8", ".", "."},
    {"hu_HU.UTF-8", ".", ":"},
    {"bg_BG.UTF-8", ".", ":"},
    {"ko_KR.UTF-8", ".", ":"},
    {"zh_TW.UTF-8", "/", ":"},
    {"ar_EG.UTF-8", "/", ":"},
    {"ps_AF.UTF-8", "/", ":"},
    {"oc_FR.UTF-8", "/", ":"},
    {"wa_BE.UTF-8", "/", ":"},
    {"nds_DE.UTF-8", "/", ":"},
    {"li_NL.UTF-8", "/", ":"},
    {"xx_QQ", "/", ":"},
    {"C", "/", ":"},
    {"POSIX", "/", ":"},
    {"", "/", ":"},
};

TEST(ParametresFormat, SeparateursDesLocales) {
    for (const CasLocale& C : SeparateursAttendus) {
        const ParametresFormat P = catalogue::ParametresDeLocale(C.Locale);
        EXPECT_EQ(P.SeparateurDate, C.Date) << C.Locale;
        EXPECT_EQ(P.SeparateurHeure, C.Heure) << C.Locale;
    }
}

// Pour une locale qu'il n'a pas, ICU prend sa locale par défaut : le résultat ne doit pas en
// dépendre. Dans un enfant, pour ne pas changer celle du test.
TEST(ParametresFormat, SeparateursSansEgardALaLocaleParDefautDIcu) {
    // The root locale and two locales whose own separators differ from "/" are used, so any
    // fallback through ICU's default would change at least one row.
    for (const icu::Locale& ParDefaut :
         {icu::Locale("de_DE"), icu::Locale("nl_NL"), icu::Locale::getRoot()}) {
        // ExecuterFonction runs the lambda in a child so the default locale of this process is
        // left as it was. The returned text comes back as R.Sortie, which is empty when every row
        // matched.
        const tests::ResultatProcessus R = tests::ExecuterFonction([&] {
            UErrorCode Etat = U_ZERO_ERROR;
            icu::Locale::setDefault(ParDefaut, Etat);
            std::string Ecarts;
            for (const CasLocale& C : SeparateursAttendus) {
                const ParametresFormat P = catalogue::ParametresDeLocale(C.Locale);
                if (P.SeparateurDate != C.Date || P.SeparateurHeure != C.Heure)
                    Ecarts += std::string(C.Locale) + " ";
            }
            // A refused setDefault returns a non-empty text, so the test fails instead of passing
            // without the default ever having changed.
            return U_SUCCESS(Etat) ? Ecarts : "locale par défaut refusée";
        });
        EXPECT_EQ(R.CodeSortie, 0);
        EXPECT_EQ(R.Sortie, "") << ParDefaut.getName();
    }
}

TEST(ParametresFormat, SeparateurTireDuMotif) {
    using catalogue::GenreDeMotif;
    constexpr GenreDeMotif Date = GenreDeMotif::Date;
    constexpr GenreDeMotif Heure = GenreDeMotif::Heure;
    struct Cas {
        std::u16string Motif;
        GenreDeMotif Genre;
        // Compared with strings and with std::nullopt: an empty string means the fields touch, and
        // nullopt means no separator could be read.
        catalogue::SeparateurLu Attendu;
    };
    // The separator is taken between the first two fields of the kind: day, month or year for
    // Date, hour and minute for Heure. From two characters the first is kept ("y. MM. dd." gives
    // "."), and three characters give nullopt. Era, weekday, day-period and invisible direction
    // marks are skipped, and quoted text loses its quotes ("HH'h'mm" gives "h").
    const Cas Table[] = {
        {u"dd/MM/y", Date, "/"},
        {u"dd.MM.yy", Date, "."},
        {u"y. MM. dd.", Date, "."},  // deux caractères : le premier
        {u"d-M-yy", Date, "-"},
        {u"ddMMyy", Date, ""},  // aucun séparateur
        {u"dd''MM", Date, "'"},
        {u"dd - MM - y", Date, std::nullopt},  // trois caractères : illisible
        {u"d 'de' MMMM", Date, std::nullopt},
        {u"y", Date, std::nullopt},  // un seul champ
        {u"", Date, std::nullopt},
        {u"'le' dd/MM", Date, "/"},
        {u"dd'/MM", Date, std::nullopt},  // guillemet jamais fermé
        {u"GGGGG y/M/d", Date, "/"},      // l'ère ne compte pas
        {u"G y", Date, std::nullopt},
        {u"EEE d.M.y", Date, "."},
        {u"EEEE d MMMM y", Date, " "},
        {u"d EEEE M", Date, std::nullopt},  // un autre champ entre les deux
        {u"d\u200F/M\u200F/y", Date, "/"},  // marques invisibles retirées
        {u"\u061Cd\u061C-\u200EM", Date, "-"},
        {u"d\u200FM", Date, ""},
        {u"y\u5E74M\u6708d\u65E5", Date, "\u5E74"},
        {u"d\U0001F600-M", Date, "\U0001F600"},  // deux caractères, trois unités UTF-16
        {u"HH:mm", Date, std::nullopt},
        {u"HH'h'mm", Heure, "h"},  // guillemets retirés
        {u"HH:mm", Heure, ":"},
        {u"H.mm", Heure, "."},
        {u"HHmm", Heure, ""},
        {u"kk:mm", Heure, ":"},
        {u"K:mm a", Heure, ":"},
        {u"h:mm\u202Fa", Heure, ":"},
        {u"Bh:mm", Heure, ":"},  // la période du jour d'abord
        {u"a h:mm", Heure, ":"},
        {u"ss HH.mm", Heure, "."},
        {u"H:mm '\u0447'.", Heure, ":"},
        {u"HH 'h' mm", Heure, std::nullopt},
        {u"h a mm", Heure, std::nullopt},
        {u"mm:ss", Heure, std::nullopt},
        {u"dd/MM/y", Heure, std::nullopt},
    };
    for (const Cas& C : Table) {
        EXPECT_EQ(catalogue::SeparateurDuMotif(C.Motif, C.Genre), C.Attendu)
            << testing::PrintToString(C.Motif);
    }
}

TEST(ParametresFormat, LocaleLueDansLEnvironnement) {
    // With LC_ALL unset, LC_TIME takes precedence over LANG, so the time locale is de_DE and its
    // date separator is ".".
    tests::VariableTemporaire Tout("LC_ALL", nullptr);
    tests::VariableTemporaire Heure("LC_TIME", "de_DE.UTF-8");
    tests::VariableTemporaire Langue("LANG", "nl_NL.UTF-8");
    EXPECT_EQ(catalogue::NomLocaleHeure(), "de_DE.UTF-8");
    // RemplirParametresFormat overwrites parameters shared by the whole test program, so they are
    // saved here and restored at the end.
    const ParametresFormat Avant = catalogue::LireParametresFormat();
    catalogue::RemplirParametresFormat();
    EXPECT_EQ(catalogue::LireParametresFormat().SeparateurDate, ".");
    catalogue::DefinirParametresFormat(Avant);
}

TEST(LocaleUtilisateur, LangueEtPaysDuNom) {
    const std::pair<const char*, const char*> Table[] = {
        {"fr_FR.UTF-8@euro", "fr_FR"},
        {"de_DE@euro", "de_DE"},
        {"nl_NL", "nl_NL"},
        {"C", ""},
        {"C.UTF-8", ""},
        {"POSIX", ""},
        {"", ""},
    };
    // Only language_COUNTRY is kept, dropping the codeset and the @modifier, and C, C.UTF-8, POSIX
    // and the empty name give an empty result.
    for (const auto& [Nom, Attendu] : Table)
        EXPECT_EQ(catalogue::LangueEtPays(Nom), Attendu) << Nom;
    // An empty LC_ALL is expected to count as unset, and LC_COLLATE is unset, so LANG decides the
    // collation locale name.
    tests::VariableTemporaire Tout("LC_ALL", "");
    tests::VariableTemporaire Categorie("LC_COLLATE", nullptr);
    tests::VariableTemporaire Langue("LANG", "sv_SE.UTF-8");
    EXPECT_EQ(catalogue::NomLocaleUtilisateur("LC_COLLATE"), "sv_SE.UTF-8");
}

TEST(FormesDeDate, JourMoisAnneeEtHeureSurDeuxChiffres) {
    // The fields are year, month, day, hour, minute and second, then a seventh value that appears
    // in neither output.
    const catalogue::DateHeure D{2021, 3, 3, 15, 5, 9, 999};
    // Day, month, hour, minute and second are padded to two digits and the year to four, so {7, 1,
    // 2} gives "02/01/0007". Empty separators join the parts, and a three-byte UTF-8 separator is
    // copied whole.
    EXPECT_EQ(catalogue::FormerDateCSV(D, {"/", ":"}), "03/03/2021");
    EXPECT_EQ(catalogue::FormerHeureCSV(D, {"/", ":"}), "15:05:09");
    EXPECT_EQ(catalogue::FormerDateCSV(D, {".", "."}), "03.03.2021");
    EXPECT_EQ(catalogue::FormerDateCSV(D, {"", ""}), "03032021");
    EXPECT_EQ(catalogue::FormerHeureCSV(D, {"", ""}), "150509");
    EXPECT_EQ(catalogue::FormerDateCSV({1850, 12, 31, 0, 0, 0, 0}, {"-", ":"}), "31-12-1850");
    EXPECT_EQ(catalogue::FormerDateCSV({7, 1, 2, 0, 0, 0, 0}, {"/", ":"}), "02/01/0007");
    EXPECT_EQ(catalogue::FormerDateCSV({2021, 3, 3, 0, 0, 0, 0}, {"\xE2\x80\x93", ":"}),
              "03\xE2\x80\x93"
              "03\xE2\x80\x93"
              "2021");
}

}  // namespace
