#include <gtest/gtest.h>

#include "catalogue/MessageErreur.h"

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

}  // namespace
