#include <gtest/gtest.h>

#include "catalogue/LigneCsv.h"

namespace {

using catalogue::ConstruireLigneCSV;

TEST(LigneCsv, ExempleDeTroisLignes) {
    EXPECT_EQ(ConstruireLigneCSV("/Photos", "/Photos/plage.jpg", "14/07/2023", "10:15:00", 2),
              R"("";"";"plage.jpg";"14/07/2023";"10:15:00")");
    EXPECT_EQ(ConstruireLigneCSV("/Photos", "/Photos/2023/mariage.jpg", "02/09/2023", "16:40:05", 2),
              R"("2023";"";"mariage.jpg";"02/09/2023";"16:40:05")");
    EXPECT_EQ(ConstruireLigneCSV("/Photos", "/Photos/2023/Ete/feu.JPEG", "", "", 2),
              R"("2023";"Ete";"feu.JPEG";"";"")");
}

TEST(LigneCsv, ColonnesDeDossiersEtRemplissage) {
    struct Cas {
        const char* Racine;
        const char* Fichier;
        int Profondeur;
        const char* Attendu;
    };
    const Cas Table[] = {
        // Profondeur nulle : trois champs.
        {"/P", "/P/a.jpg", 0, R"("a.jpg";"d";"h")"},
        // Plus de dossiers que la profondeur : tous gardés, aucun remplissage.
        {"/P", "/P/x/y/z/a.jpg", 1, R"("x";"y";"z";"a.jpg";"d";"h")"},
        // Hors de la racine : le chemin entier.
        {"/P", "/Autres/x.jpg", 2, R"("Autres";"";"x.jpg";"d";"h")"},
        // Un voisin dont le nom commence comme la racine n'est pas dessous.
        {"/P", "/P2/x.jpg", 1, R"("P2";"x.jpg";"d";"h")"},
        // La casse compte sous Linux.
        {"/p", "/P/x.jpg", 1, R"("P";"x.jpg";"d";"h")"},
        // Racine du système : pas de second "/".
        {"/", "/a/b/x.jpg", 2, R"("a";"b";"x.jpg";"d";"h")"},
        // "/" répétés : aucune colonne vide.
        {"/P/", "/P//a///b//x.jpg", 2, R"("a";"b";"x.jpg";"d";"h")"},
        // ":" n'a rien de particulier.
        {"/P", "/P/c:d/e:f.jpg", 1, R"("c:d";"e:f.jpg";"d";"h")"},
    };
    for (const Cas& C : Table)
        EXPECT_EQ(ConstruireLigneCSV(C.Racine, C.Fichier, "d", "h", C.Profondeur), C.Attendu) << C.Fichier;
}

TEST(LigneCsv, GuillemetsDoublesPointsVirgulesGardes) {
    EXPECT_EQ(catalogue::EchappeCSV("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(catalogue::EchappeCSV(""), "\"\"");
    EXPECT_EQ(catalogue::EchappeCSV("\"\""), "\"\"\"\"\"\"");
    EXPECT_EQ(ConstruireLigneCSV("/P", "/P/un;deux/\"q\" .jpg", "", "", 1),
              R"("un;deux";"""q"" .jpg";"";"")");
}

TEST(LigneCsv, AucuneFinDeLigneDansUneLigne) {
    const std::string Ligne = ConstruireLigneCSV("/P", "/P/a/b/c.jpg", "01/01/2020", "00:00:00", 5);
    EXPECT_EQ(Ligne.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(Ligne.back(), '"');
}

TEST(CheminRelatif, SousLaRacineOuCheminEntier) {
    EXPECT_EQ(catalogue::CheminRelatifFn("/P", "/P/a/b.jpg"), "a/b.jpg");
    EXPECT_EQ(catalogue::CheminRelatifFn("/P/", "/P/b.jpg"), "b.jpg");
    EXPECT_EQ(catalogue::CheminRelatifFn("/P", "/Q/b.jpg"), "/Q/b.jpg");
    EXPECT_EQ(catalogue::CheminRelatifFn("/", "/b.jpg"), "b.jpg");
    EXPECT_EQ(catalogue::CheminRelatifFn("/P", std::string("/P/\0", 4)), "");
}

}  // namespace
