// Rejoue chaque entrée qui a un jour fait tomber le fuzzer : aucune ne doit plus rien casser.
#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/entetes/LecteurJpeg.h"
#include "catalogue/entetes/SourcesDeDate.h"
#include "outils/DossierTemporaire.h"

namespace {

TEST(RegressionsFuzz, ChaqueEntreeConnueSeLitSansFaute) {
    const std::filesystem::path Dossier = CLICHARBRE_REGRESSIONS_FUZZ;
    ASSERT_TRUE(std::filesystem::is_directory(Dossier));
    for (const auto& Entree : std::filesystem::directory_iterator(Dossier)) {
        if (!Entree.is_regular_file() || Entree.path().filename() == "LISEZMOI") continue;
        const std::string Contenu = tests::LireFichier(Entree.path().string());
        const auto EnTete = catalogue::LireEnTeteJpeg(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(Contenu.data()), Contenu.size()));
        const auto Champs = catalogue::ChampsComplets(EnTete);
        for (const catalogue::SourceDeDate& Source : catalogue::SourcesDeDate) {
            const auto Date = Source.Lire(Champs);
            EXPECT_TRUE(!Date || catalogue::EstDateHeureValide(Date->Date)) << Entree.path();
        }
        const auto Choisie = catalogue::PremiereDateDesSources(EnTete);
        EXPECT_TRUE(!Choisie || catalogue::EstDateHeureValide(*Choisie)) << Entree.path();
    }
}

}  // namespace
