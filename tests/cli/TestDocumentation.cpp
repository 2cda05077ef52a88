// L'aide, le README, les pages de manuel et les descriptions du paquet nomment chaque format
// de la table : une famille ou une appellation ajoutée sans eux fait échouer ce test.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Options.h"
#include "catalogue/dates/DateTrouvee.h"
#include "catalogue/entetes/FormatsImage.h"
#include "outils/DossierTemporaire.h"

namespace {

bool EstDeMot(char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9');
}

// Le mot entier : « PNG » ne se contente pas de « PNGX ».
bool NommeLeMot(const std::string& Texte, const std::string& Mot) {
    for (std::size_t I = Texte.find(Mot); I != std::string::npos; I = Texte.find(Mot, I + 1)) {
        const std::size_t Fin = I + Mot.size();
        if ((I == 0 || !EstDeMot(Texte[I - 1])) && (Fin == Texte.size() || !EstDeMot(Texte[Fin])))
            return true;
    }
    return false;
}

// Les pages de manuel, l'anglaise (par défaut) et sa traduction française.
const std::vector<std::string> Pages = {"paquet/man1/clicharbre-cli.1",
                                        "paquet/fr/man1/clicharbre-cli.1"};

// Le texte d'une page de manuel tel que man le montre : tirets et espaces sans leur barre
// oblique, polices ôtées, guillemets de roff (\(lq, \(rq) rendus comme des guillemets.
std::string SansRoff(std::string Texte) {
    std::string Resultat;
    for (std::size_t I = 0; I < Texte.size(); ++I) {
        if (Texte[I] == '\\' && I + 1 < Texte.size()) {
            const char Suivant = Texte[I + 1];
            if (Suivant == '(' && I + 3 < Texte.size()) {
                const std::string Nom = Texte.substr(I + 2, 2);
                Resultat += Nom == "lq" ? "\u201C" : Nom == "rq" ? "\u201D" : "\\(" + Nom;
                I += 3;
                continue;
            }
            if (Suivant == '-' || Suivant == ' ') {
                Resultat += Suivant;
                ++I;
                continue;
            }
            if (Suivant == 'f' && I + 2 < Texte.size()) {
                I += 2;
                continue;
            }
        }
        Resultat += Texte[I];
    }
    return Resultat;
}

// Un texte coupé en lignes se lit comme une seule : chaque suite d'espaces devient une espace.
std::string EnUneLigne(const std::string& Texte) {
    std::string Resultat;
    for (const char C : Texte) {
        const bool Blanc = C == ' ' || C == '\n' || C == '\t';
        if (!Blanc)
            Resultat += C;
        else if (Resultat.empty() || Resultat.back() != ' ')
            Resultat += ' ';
    }
    return Resultat;
}

std::string LireSource(const std::string& Fichier) {
    return tests::LireFichier(std::string(CLICHARBRE_SOURCES) + "/" + Fichier);
}

// La page de manuel et le README donnent chaque texte de la colonne des sources : une
// origine ajoutée sans eux fait échouer ce test.
// Les textes du programme restent en français, dans la page anglaise aussi.
TEST(Documentation, PagesEtReadmeNommentChaqueSourceDeDate) {
    std::vector<std::pair<std::string, std::string>> Documents;
    Documents.reserve(Pages.size() + 1);
    for (const std::string& Page : Pages)
        Documents.emplace_back(Page, EnUneLigne(SansRoff(LireSource(Page))));
    Documents.emplace_back("README.md", EnUneLigne(LireSource("README.md")));
    for (const auto& [Nom, Texte] : Documents) ASSERT_FALSE(Texte.empty()) << Nom;
    for (int Rang = static_cast<int>(catalogue::OrigineDate::Exif);
         Rang <= static_cast<int>(catalogue::OrigineDate::DateDuFichier); ++Rang) {
        const std::string Origine(
            catalogue::TexteDeLOrigine(static_cast<catalogue::OrigineDate>(Rang)));
        ASSERT_FALSE(Origine.empty()) << Rang;
        for (const auto& [Nom, Texte] : Documents)
            EXPECT_TRUE(NommeLeMot(Texte, Origine)) << Origine << " absent de " << Nom;
    }
}

// La ligne d'usage du README est celle de --help : chaque option de l'une est dans l'autre.
TEST(Documentation, ReadmeDonneChaqueOptionDeLUsage) {
    const std::string Aide = cli::TexteAide();
    const std::string Usage = Aide.substr(0, Aide.find("DOSSIER"));
    const std::string Readme = LireSource("README.md");
    std::istringstream Flux(Usage);
    bool CsvVue = false;
    for (std::string Mot; Flux >> Mot;) {
        if (Mot.front() == '[') Mot.erase(0, 1);
        if (!Mot.empty() && Mot.back() == ']') Mot.pop_back();
        if (Mot.size() < 2 || Mot[0] != '-') continue;
        CsvVue = CsvVue || Mot == "--csv";
        EXPECT_TRUE(NommeLeMot(Readme, "[" + Mot)) << Mot << " absent de l'usage du README";
    }
    EXPECT_TRUE(CsvVue) << "aucune option lue dans l'usage :\n" << Usage;
}

TEST(Documentation, ChaqueTexteNommeChaqueFormatDeLaTable) {
    const std::string Sources = CLICHARBRE_SOURCES;
    struct Document {
        std::string Nom;
        std::string Texte;
    };
    std::vector<Document> Documents = {{"--help", cli::TexteAide()}};
    for (const char* Fichier :
         {"README.md", "paquet/man1/clicharbre-cli.1", "paquet/man1/clicharbre.1",
          "paquet/fr/man1/clicharbre-cli.1", "paquet/fr/man1/clicharbre.1", "debian/control",
          "paquet/clicharbre.metainfo.xml.in"}) {
        Documents.push_back({Fichier, tests::LireFichier(Sources + "/" + Fichier)});
        ASSERT_FALSE(Documents.back().Texte.empty()) << Fichier;
    }
    for (const catalogue::FamilleImage& Famille : catalogue::FamillesImage()) {
        std::istringstream Flux{std::string(Famille.Appellations) + " " +
                                std::string(Famille.Bruts)};
        for (std::string Appellation; Flux >> Appellation;)
            for (const Document& D : Documents)
                EXPECT_TRUE(NommeLeMot(D.Texte, Appellation))
                    << Appellation << " absent de " << D.Nom;
    }
}

}  // namespace
