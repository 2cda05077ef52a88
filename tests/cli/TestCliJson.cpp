// clicharbre-cli --json : un objet par image, dans l'ordre du CSV, lisible par python et jq.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CliEssai.h"
#include "outils/DossierTemporaire.h"
#include "outils/Photos.h"
#include "outils/Processus.h"

namespace {

using tests::ExecuterProgramme;
using tests::ResultatProcessus;

using essais_cli::Cadre;
using essais_cli::Cli;

// Splits on Fin and removes one trailing '\r' from each piece, so CRLF CSV rows compare equal to
// jq's LF lines. For example, "a\r\nb\r\n" gives {"a","b"}: getline yields no empty piece after
// the last separator.
std::vector<std::string> Lignes(const std::string& Texte, char Fin) {
    std::vector<std::string> Resultat;
    std::istringstream Flux(Texte);
    std::string Ligne;
    while (std::getline(Flux, Ligne, Fin)) {
        if (!Ligne.empty() && Ligne.back() == '\r') Ligne.pop_back();
        Resultat.push_back(Ligne);
    }
    return Resultat;
}

// Les trois derniers champs d'une ligne CSV (nom, date, heure), guillemets ôtés.
std::vector<std::string> FinDeLigneCsv(const std::string& Ligne) {
    std::vector<std::string> Champs;
    std::string Champ;
    bool DansGuillemets = false;
    // Inside quotes, a doubled quote is one literal quote; any other quote toggles the state. ';'
    // splits fields only outside quotes. For example, "a""b";"c" gives the fields a"b and c.
    for (std::size_t I = 0; I < Ligne.size(); ++I) {
        const char C = Ligne[I];
        if (C == '"') {
            if (DansGuillemets && I + 1 < Ligne.size() && Ligne[I + 1] == '"') {
                Champ += '"';
                ++I;
            } else {
                DansGuillemets = !DansGuillemets;
            }
        } else if (C == ';' && !DansGuillemets) {
            Champs.push_back(Champ);
            Champ.clear();
        } else {
            Champ += C;
        }
    }
    Champs.push_back(Champ);
    // Each line must have at least three fields. Any earlier columns are dropped, so only name,
    // date and time are compared.
    return {Champs.end() - 3, Champs.end()};
}

// Both photo folders are checked. The JSON output must parse as JSON Lines for python and for jq,
// and each object's nom, date and heure must match the CSV row at the same position.
TEST(CliJson, UnObjetParImageDansLOrdreDuCsvLuParPythonEtJq) {
    SAUTER_SANS_PHOTOS();
    SAUTER_SANS_FORMATS();
    tests::DossierTemporaire Temp;
    for (const std::string& Dossier :
         {std::string(CLICHARBRE_PHOTOS), std::string(CLICHARBRE_FORMATS)}) {
        const ResultatProcessus Json = Cli({"--tous-formats", "--json", "-", Dossier});
        ASSERT_EQ(Json.CodeSortie, 0) << Json.Erreurs;
        const ResultatProcessus Csv = Cli({"--tous-formats", "--csv", "-", Dossier});
        const std::string Fichier = Temp.CreerFichier("lignes.json", Json.Sortie);
        for (const std::vector<std::string>& Lecteur :
             {std::vector<std::string>{"python3", "-m", "json.tool", "--json-lines", Fichier},
              std::vector<std::string>{"jq", "-e", "-c",
                                       "[.nom, .date, .heure] | join(\"\\u0001\")", Fichier}}) {
            // Only the exit status is checked here. With -e, jq also fails when its last output is
            // null or false.
            const ResultatProcessus Lu = ExecuterProgramme(Lecteur, Cadre);
            EXPECT_EQ(Lu.CodeSortie, 0) << Lecteur[0] << " : " << Lu.Erreurs;
        }
        // Nom, date et heure de chaque objet, par jq, ligne à ligne contre le CSV.
        const ResultatProcessus Champs = ExecuterProgramme(
            {"jq", "-r", "[.nom, .date, .heure] | join(\"\\u0001\")", Fichier}, Cadre);
        // With -r, jq prints one raw line per object, in file order, ready to compare row by row.
        const std::vector<std::string> DeJson = Lignes(Champs.Sortie, '\n');
        std::vector<std::string> DuCsv;
        for (const std::string& Ligne : Lignes(Csv.Sortie, '\n')) {
            const std::vector<std::string> Fin = FinDeLigneCsv(Ligne);
            DuCsv.push_back(Fin[0] + '\x01' + Fin[1] + '\x01' + Fin[2]);
        }
        // Requiring more than ten rows stops two empty outputs from passing as equal.
        EXPECT_GT(DeJson.size(), 10u);
        EXPECT_EQ(DeJson, DuCsv) << Dossier;
    }
}

// --json FILE leaves the stdout listing unchanged and writes the same bytes as --json -. Asking
// for --csv and --json together, giving an empty path, or giving no argument each exits with code
// 2, and the combined case prints nothing.
TEST(CliJson, FichierEtSortieStandard) {
    SAUTER_SANS_PHOTOS();
    tests::DossierTemporaire Temp;
    const std::string Fichier = Temp / "catalogue.json";
    const ResultatProcessus AvecFichier = Cli({"--json", Fichier, CLICHARBRE_PHOTOS});
    ASSERT_EQ(AvecFichier.CodeSortie, 0) << AvecFichier.Erreurs;
    EXPECT_EQ(AvecFichier.Sortie, Cli({CLICHARBRE_PHOTOS}).Sortie);  // la liste, inchangée
    EXPECT_EQ(tests::LireFichier(Fichier), Cli({"--json", "-", CLICHARBRE_PHOTOS}).Sortie);
    const ResultatProcessus Ensemble = Cli({"--csv", "-", "--json", "-", CLICHARBRE_PHOTOS});
    EXPECT_EQ(Ensemble.CodeSortie, 2);
    EXPECT_EQ(Ensemble.Sortie, "");
    EXPECT_EQ(Cli({"--json", "", CLICHARBRE_PHOTOS}).CodeSortie, 2);
    EXPECT_EQ(Cli({"--json"}).CodeSortie, 2);
}

}  // namespace
