// Rejoue chaque entrée qui a un jour fait tomber le fuzzer : aucune ne doit plus rien casser.
#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/entetes/DatesEnTete.h"
#include "catalogue/entetes/LecteurJpeg.h"
#include "outils/DossierTemporaire.h"

namespace {

TEST(RegressionsFuzz, ChaqueEntreeConnueSeLitSansFaute) {
    const std::filesystem::path Dossier = CLICHARBRE_REGRESSIONS_FUZZ;
    ASSERT_TRUE(std::filesystem::is_directory(Dossier));
    for (const auto& Entree : std::filesystem::directory_iterator(Dossier)) {
        if (!Entree.is_regular_file() || Entree.path().filename() == "LISEZMOI") continue;
        const std::string Contenu = tests::LireFichier(Entree.path().string());
        const auto Champs = catalogue::AnalyserEnTeteJpeg(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(Contenu.data()), Contenu.size()));
        const auto Dates = catalogue::ChoisirDatesCandidates(Champs);
        for (std::size_t I = 0; I < Dates.Nombre; ++I)
            EXPECT_TRUE(catalogue::EstDateHeureValide(Dates.Dates[I].Date)) << Entree.path();
    }
}

}  // namespace
