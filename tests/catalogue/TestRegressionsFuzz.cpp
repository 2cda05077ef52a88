// Rejoue chaque entrée qui a un jour fait tomber un fuzzer : aucune ne doit plus rien casser.
// Celles d'une famille sont dans le sous-dossier de son nom dans la table des formats.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "catalogue/dates/SourcesDeDate.h"
#include "catalogue/entetes/FormatsImage.h"
#include "catalogue/entetes/LecteurEnTete.h"
#include "outils/AffichageDates.h"
#include "outils/DossierTemporaire.h"

namespace {

using catalogue::FormatImage;

TEST(RegressionsFuzz, ChaqueEntreeConnueSeLitSansFaute) {
    const std::filesystem::path Dossier = CLICHARBRE_REGRESSIONS_FUZZ;
    ASSERT_TRUE(std::filesystem::is_directory(Dossier));
    for (const catalogue::FamilleImage& Famille : catalogue::FamillesImage()) {
        const std::filesystem::path Sous = Dossier / Famille.Nom;
        const FormatImage Format = Famille.Format;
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
            for (const catalogue::SourceDeDate& Source : catalogue::SourcesDeLEnTete()) {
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
