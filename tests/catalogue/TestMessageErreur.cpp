#include <gtest/gtest.h>

#include "catalogue/sorties/MessageErreur.h"
#include "catalogue/sorties/NomAffichable.h"
#include "outils/DossierTemporaire.h"

namespace {

TEST(RegleDuPoint, AjouteUnPointSeulementApresUnCaractereAuDelaDuPoint) {
    struct Cas {
        const char* Message;
        const char* Attendu;
    };
    const Cas Table[] = {
        {"Accès refusé", "Accès refusé."},
        {"Le dossier racine est vide.", "Le dossier racine est vide."},
        {"Terminé !", "Terminé !"},
        {"Erreur (code 5)", "Erreur (code 5)"},
        {"Le fichier \"a\"", "Le fichier \"a\""},
        {"Le code 42", "Le code 42."},
        {"Guillemets « a »", "Guillemets « a »."},
        {"", ""},
    };
    for (const Cas& C : Table)
        EXPECT_EQ(catalogue::AppliquerRegleDuPoint(C.Message), C.Attendu) << C.Message;
}

// Un chemin dans un message se lit comme ses noms dans la liste : chaque nom hors UTF-8 lu
// dans le jeu de la locale, sauf sous C et en UTF-8, puis ses commandes remplacées.
TEST(CheminPourMessage, NomsLusCommeDansLaListe) {
    const std::string R = "\xEF\xBF\xBD";
    struct Cas {
        const char* Locale;  // LC_ALL ; vide : ni LC_ALL, ni LC_CTYPE, ni LANG
        std::string Chemin;
        std::string Attendu;
    };
    const Cas Table[] = {
        {"fr_FR.ISO-8859-1", "/photos/x/\xE9t\xE9", "/photos/x/\xC3\xA9t\xC3\xA9"},
        {"fr_FR.ISO-8859-1", "/No\xC3\xABl/\xE9t\xE9/liste.csv",
         "/No\xC3\xABl/\xC3\xA9t\xC3\xA9/liste.csv"},  // nom par nom
        {"fr_FR.ISO-8859-1",
         "/d/\x9B"
         "2J\x85",
         "/d/" + R + "2J" + R},  // U+009B et U+0085 une fois lus
        {"fr_FR.ISO-8859-15@euro", "/\xA4", "/\xE2\x82\xAC"},
        {"C", "/photos/x/\xE9t\xE9", "/photos/x/\xE9t\xE9"},
        {"C.UTF-8", "/photos/x/\xE9t\xE9\x9B", "/photos/x/\xE9t\xE9\x9B"},
        {"", "/photos/x/\xE9t\xE9", "/photos/x/\xE9t\xE9"},
        {"C.UTF-8",
         "/a\x1B[2J/b\xC2\x9D"
         "0;t\x07",
         "/a" + R + "[2J/b" + R + "0;t" + R},
        {"C.UTF-8", "/", "/"},
        {"C.UTF-8", "", ""},
    };
    for (const Cas& C : Table) {
        const tests::VariableTemporaire Tout("LC_ALL", C.Locale);
        const tests::VariableTemporaire Caracteres("LC_CTYPE", "");
        const tests::VariableTemporaire Langue("LANG", "");
        EXPECT_EQ(catalogue::CheminPourMessage(C.Chemin), C.Attendu) << C.Locale << " " << C.Chemin;
    }
}

}  // namespace
