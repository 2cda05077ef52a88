// Rejoue chaque entrée qui a un jour fait tomber un fuzzer : aucune ne doit plus rien casser.
// Celles du lecteur JPEG sont à la racine du dossier, celles d'un conteneur dans son sous-dossier.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "catalogue/dates/SourcesDeDate.h"
#include "catalogue/entetes/LecteurEnTete.h"
#include "outils/AffichageDates.h"
#include "outils/DossierTemporaire.h"

namespace {

using catalogue::FormatImage;

TEST(RegressionsFuzz, ChaqueEntreeConnueSeLitSansFaute) {
    const std::filesystem::path Dossier = CLICHARBRE_REGRESSIONS_FUZZ;
    ASSERT_TRUE(std::filesystem::is_directory(Dossier));
    const std::vector<std::pair<std::filesystem::path, FormatImage>> Cibles = {
        {Dossier, FormatImage::Jpeg},          {Dossier / "isobmff", FormatImage::Isobmff},
        {Dossier / "tiff", FormatImage::Tiff}, {Dossier / "raf", FormatImage::Raf},
        {Dossier / "png", FormatImage::Png},   {Dossier / "webp", FormatImage::WebP},
    };
    for (const auto& [Sous, Format] : Cibles) {
        ASSERT_TRUE(std::filesystem::is_directory(Sous)) << Sous;
        for (const auto& Entree : std::filesystem::directory_iterator(Sous)) {
            const std::string Nom = Entree.path().filename().string();
            if (!Entree.is_regular_file() || Nom == "LISEZMOI" || Nom == ".garder") continue;
            const std::string Contenu = tests::LireFichier(Entree.path().string());
            std::vector<std::uint8_t> Travail;
            const auto EnTete = catalogue::LireEnTete(
                std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(Contenu.data()),
                                              Contenu.size()),
                Format, Travail);
            const auto Champs = catalogue::ChampsComplets(EnTete);
            for (const catalogue::SourceDeDate& Source : catalogue::SourcesDeDate) {
                const auto Date = Source.Lire(Champs);
                EXPECT_TRUE(!Date || catalogue::EstDateHeureValide(Date->Date)) << Entree.path();
            }
            const auto Choisie = catalogue::PremiereDateDesSources(EnTete);
            EXPECT_TRUE(!Choisie || catalogue::EnHeureLocale(*Choisie)) << Entree.path();
            std::vector<std::uint8_t> TravailDate;
            EXPECT_EQ(
                catalogue::PremiereDateDesSources(catalogue::LireEnTete(
                    std::span<const std::uint8_t>(
                        reinterpret_cast<const std::uint8_t*>(Contenu.data()), Contenu.size()),
                    Format, TravailDate, catalogue::Lecture::PourLaDate)),
                Choisie)
                << Entree.path();
        }
    }
}

}  // namespace
