// L'aide, le README, les pages de manuel et les descriptions du paquet nomment chaque format
// de la table : une famille ou une appellation ajoutée sans eux fait échouer ce test.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Options.h"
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
