// L'aide, le README, les pages de manuel et les descriptions du paquet nomment chaque format
// de la table : une famille ou une appellation ajoutée sans eux fait échouer ce test.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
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

// Le texte d'une page de manuel tel que man le montre : tirets et espaces sans leur barre
// oblique, polices ôtées.
std::string SansRoff(std::string Texte) {
    std::string Resultat;
    for (std::size_t I = 0; I < Texte.size(); ++I) {
        if (Texte[I] == '\\' && I + 1 < Texte.size()) {
            const char Suivant = Texte[I + 1];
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
TEST(Documentation, PageEtReadmeNommentChaqueSourceDeDate) {
    const std::string Page = EnUneLigne(SansRoff(LireSource("paquet/clicharbre-cli.1")));
    const std::string Readme = EnUneLigne(LireSource("README.md"));
    ASSERT_FALSE(Page.empty());
    ASSERT_FALSE(Readme.empty());
    for (int Rang = static_cast<int>(catalogue::OrigineDate::Exif);
         Rang <= static_cast<int>(catalogue::OrigineDate::DateDuFichier); ++Rang) {
        const std::string Texte(
            catalogue::TexteDeLOrigine(static_cast<catalogue::OrigineDate>(Rang)));
        ASSERT_FALSE(Texte.empty()) << Rang;
        EXPECT_TRUE(NommeLeMot(Page, Texte)) << Texte << " absent de clicharbre-cli.1";
        EXPECT_TRUE(NommeLeMot(Readme, Texte)) << Texte << " absent du README";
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
    for (const char* Fichier : {"README.md", "paquet/clicharbre-cli.1", "paquet/clicharbre.1",
                                "paquet/Paquet.cmake", "paquet/clicharbre.metainfo.xml.in"}) {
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
