#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "catalogue/dates/ParametresFormat.h"
#include "catalogue/sorties/LigneCsv.h"
#include "outils/DossierTemporaire.h"

namespace {

using catalogue::ConstruireLigneCSV;

TEST(LigneCsv, ExempleDeTroisLignes) {
    EXPECT_EQ(ConstruireLigneCSV("/Photos", "/Photos/plage.jpg", "14/07/2023", "10:15:00", 2),
              R"("";"";"plage.jpg";"14/07/2023";"10:15:00")");
    EXPECT_EQ(
        ConstruireLigneCSV("/Photos", "/Photos/2023/mariage.jpg", "02/09/2023", "16:40:05", 2),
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
        EXPECT_EQ(ConstruireLigneCSV(C.Racine, C.Fichier, "d", "h", C.Profondeur), C.Attendu)
            << C.Fichier;
}

// Le début que le parcours calcule une fois par dossier, à partir des textes des noms.
TEST(LigneCsv, DebutDeLigneDonneLesDossiersPuisLeRemplissage) {
    struct Cas {
        std::vector<std::string> Dossiers;
        int Profondeur;
        const char* Attendu;
    };
    const Cas Table[] = {
        {{}, 0, ""},
        {{}, 2, R"("";"";)"},
        {{"a"}, 3, R"("a";"";"";)"},
        {{"a", "b"}, 1, R"("a";"b";)"},
        {{"=x", "un;\"deux\""}, 2, R"("'=x";"un;""deux""";)"},
    };
    for (const Cas& C : Table)
        EXPECT_EQ(catalogue::DebutDeLigne(C.Dossiers, C.Profondeur), C.Attendu) << C.Attendu;

    // La ligne s'ajoute au texte déjà fait, sans fin de ligne.
    std::string Texte = "avant\r\n";
    catalogue::AjouterLigneCSV(Texte, R"("a";"";)", "-x.jpg", "01/01/2020", "");
    EXPECT_EQ(Texte,
              "avant\r\n"
              R"("a";"";"'-x.jpg";"01/01/2020";"")");
}

TEST(LigneCsv, GuillemetsDoublesPointsVirgulesGardes) {
    EXPECT_EQ(catalogue::EchappeCSV("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(catalogue::EchappeCSV(""), "\"\"");
    EXPECT_EQ(catalogue::EchappeCSV("\"\""), "\"\"\"\"\"\"");
    EXPECT_EQ(ConstruireLigneCSV("/P", "/P/un;deux/\"q\" .jpg", "", "", 1),
              R"("un;deux";"""q"" .jpg";"";"")");
}

// Un tableur lirait ces noms comme des formules : une apostrophe les garde en texte,
// dans les colonnes de dossiers comme dans celle du nom de fichier.
TEST(LigneCsv, NomQuiCommenceCommeUneFormuleRecoitUneApostrophe) {
    struct Cas {
        std::string Nom;
        std::string Champ;
    };
    const Cas Table[] = {
        {"=1+1", R"("'=1+1")"},
        {"+33 plage", R"("'+33 plage")"},
        {"-moins", R"("'-moins")"},
        {"@arobase", R"("'@arobase")"},
        {"\tonglet", "\"'\tonglet\""},
        {"\rretour", "\"'\rretour\""},
        // Guillemets intérieurs doublés après l'apostrophe.
        {R"*(=HYPERLINK("x";"y"))*", R"*("'=HYPERLINK(""x"";""y"")")*"},
        {"==", R"("'==")"},
        // Ailleurs qu'en tête, ces caractères ne changent rien.
        {"a=b", R"("a=b")"},
        {"x+-@", R"("x+-@")"},
        {"a\tb\rc", "\"a\tb\rc\""},
        {" =1", R"(" =1")"},
        {"\"=1\"", R"("""=1""")"},
        {"'=1", R"("'=1")"},
        {"\n=1", "\"\n=1\""},
    };
    for (const Cas& C : Table) {
        std::string Champ;
        catalogue::AjouterChampNomCSV(Champ, C.Nom);
        EXPECT_EQ(Champ, C.Champ) << C.Nom;
        // Colonne de dossier, remplissage, nom de fichier (suivi de ".jpg").
        const std::string Fichier = C.Champ.substr(0, C.Champ.size() - 1) + ".jpg\"";
        EXPECT_EQ(ConstruireLigneCSV("/P", "/P/" + C.Nom + "/" + C.Nom + ".jpg", "d", "h", 2),
                  C.Champ + ";\"\";" + Fichier + ";\"d\";\"h\"")
            << C.Nom;
    }
}

// Date, heure et remplissage ne sont pas des noms : guillemets seuls, comme toute valeur.
TEST(LigneCsv, ChampsAutresQueLesNomsSansApostrophe) {
    EXPECT_EQ(catalogue::EchappeCSV("=1+1"), R"("=1+1")");
    std::string Champ;
    catalogue::AjouterChampCSV(Champ, "-1");
    EXPECT_EQ(Champ, R"("-1")");
    EXPECT_EQ(ConstruireLigneCSV("/P", "/P/a.jpg", "-01/01/2020", "+10:00:00", 1),
              R"("";"a.jpg";"-01/01/2020";"+10:00:00")");
}

TEST(LigneCsv, AucuneFinDeLigneDansUneLigne) {
    const std::string Ligne = ConstruireLigneCSV("/P", "/P/a/b/c.jpg", "01/01/2020", "00:00:00", 5);
    EXPECT_EQ(Ligne.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(Ligne.back(), '"');
}

// Le parcours écrit ses colonnes de dossiers et ses noms selon la même règle ; la liste
// arborescente montre les noms tels quels.
TEST(LigneCsv, ParcoursMetLApostropheAuxDossiersEtAuxFichiers) {
    catalogue::DefinirParametresFormat({"/", ":"});
    const tests::VariableTemporaire Fuseau("TZ", "UTC");
    const tests::DossierTemporaire Temp;
    // Un seul fichier et un seul sous-dossier par dossier : l'ordre ne dépend pas de la locale.
    for (const char* Nom : {"R/=1+1.jpg", "R/+33/-moins.jpg", "R/+33/@a \"b\"/\tonglet.jpg",
                            "R/+33/@a \"b\"/\rretour/x=y.jpg"})
        tests::FixerDateModification(Temp.CreerFichier(Nom), 1577836800);  // 01/01/2020 00:00:00

    const auto [TXT, CSV, Entrees] = catalogue::ListerImagesJpeg(Temp / "R");
    EXPECT_EQ(
        CSV,
        "\"\";\"\";\"\";\"'=1+1.jpg\";\"01/01/2020\";\"00:00:00\"\r\n"
        "\"'+33\";\"\";\"\";\"'-moins.jpg\";\"01/01/2020\";\"00:00:00\"\r\n"
        "\"'+33\";\"'@a \"\"b\"\"\";\"\";\"'\tonglet.jpg\";\"01/01/2020\";\"00:00:00\"\r\n"
        "\"'+33\";\"'@a \"\"b\"\"\";\"'\rretour\";\"x=y.jpg\";\"01/01/2020\";\"00:00:00\"\r\n");
    EXPECT_EQ(TXT,
              "[R]\r\n"
              "  =1+1.jpg \xE2\x80\x94 01/01/2020 00:00:00\r\n"
              "  [+33]\r\n"
              "    -moins.jpg \xE2\x80\x94 01/01/2020 00:00:00\r\n"
              "    [@a \"b\"]\r\n"
              "      \xEF\xBF\xBDonglet.jpg \xE2\x80\x94 01/01/2020 00:00:00\r\n"
              "      [\xEF\xBF\xBDretour]\r\n"
              "        x=y.jpg \xE2\x80\x94 01/01/2020 00:00:00\r\n");
}

TEST(CheminRelatif, SousLaRacineOuCheminEntier) {
    EXPECT_EQ(catalogue::CheminRelatifFn("/P", "/P/a/b.jpg"), "a/b.jpg");
    EXPECT_EQ(catalogue::CheminRelatifFn("/P/", "/P/b.jpg"), "b.jpg");
    EXPECT_EQ(catalogue::CheminRelatifFn("/P", "/Q/b.jpg"), "/Q/b.jpg");
    EXPECT_EQ(catalogue::CheminRelatifFn("/", "/b.jpg"), "b.jpg");
    EXPECT_EQ(catalogue::CheminRelatifFn("/P", std::string("/P/\0", 4)), "");
}

}  // namespace
