// La forme du moteur : chaque partie n'inclut que celles d'en dessous, et la porte d'entrée
// (Catalogue.h) n'est incluse par aucune d'elles.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// De la plus basse à la plus haute.
const std::vector<std::string> Parties = {"systeme", "entetes", "dates",    "annexes",
                                          "index",   "lecture", "parcours", "sorties"};
const std::string PorteDEntree = "Catalogue.h";

// Rang d'un chemin relatif à catalogue/ : celui de sa partie, -1 hors des parties.
int RangDe(const std::string& Relatif) {
    const std::string Dossier = Relatif.substr(0, Relatif.find('/'));
    for (std::size_t I = 0; I < Parties.size(); ++I)
        if (Parties[I] == Dossier && Relatif.find('/') != std::string::npos)
            return static_cast<int>(I);
    return -1;
}

// Chaque fichier du moteur (relatif à catalogue/) et les fichiers du moteur qu'il inclut.
std::map<std::string, std::vector<std::string>> Inclusions() {
    const fs::path Racine = fs::path(CLICHARBRE_SOURCES) / "catalogue";
    const std::regex Inclusion(R"re(^\s*#\s*include\s*"catalogue/([^"]+)")re");
    std::map<std::string, std::vector<std::string>> Resultat;
    for (const auto& Entree : fs::recursive_directory_iterator(Racine)) {
        const std::string Extension = Entree.path().extension().string();
        if (!Entree.is_regular_file() || (Extension != ".h" && Extension != ".cpp")) continue;
        std::vector<std::string>& Inclus =
            Resultat[fs::relative(Entree.path(), Racine).generic_string()];
        std::ifstream Fichier(Entree.path());
        std::string Ligne;
        std::smatch Trouve;
        while (std::getline(Fichier, Ligne))
            if (std::regex_search(Ligne, Trouve, Inclusion)) Inclus.push_back(Trouve[1]);
    }
    return Resultat;
}

TEST(FormeDuMoteur, AucunePartieNInclutLaPorteDEntreeNiUnePartieAuDessus) {
    const auto Graphe = Inclusions();
    ASSERT_GT(Graphe.size(), 50u);
    // Rang le plus haut qu'un en-tête commun (hors des parties) fait atteindre.
    std::map<std::string, int> RangDesCommuns;
    for (const auto& [Fichier, Inclus] : Graphe) {
        if (RangDe(Fichier) >= 0) continue;
        int Haut = -1;
        for (const std::string& I : Inclus) Haut = std::max(Haut, RangDe(I));
        RangDesCommuns[Fichier] = Haut;
    }
    std::set<std::string> Fautes;
    for (const auto& [Fichier, Inclus] : Graphe) {
        const bool PorteElleMeme = Fichier == PorteDEntree || Fichier == "Catalogue.cpp";
        for (const std::string& I : Inclus) {
            if (I == PorteDEntree && !PorteElleMeme) Fautes.insert(Fichier + " -> " + I);
            const int Rang = RangDe(Fichier);
            if (Rang < 0) continue;
            const int Vise = RangDe(I) >= 0 ? RangDe(I) : RangDesCommuns[I];
            if (Vise > Rang) Fautes.insert(Fichier + " -> " + I);
        }
    }
    std::string Liste;
    for (const std::string& F : Fautes) Liste += F + "\n";
    EXPECT_EQ(Liste, "");
}

}  // namespace
