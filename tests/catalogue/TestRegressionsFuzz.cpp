// Rejoue chaque entrée qui a un jour fait tomber un fuzzer : aucune ne doit plus rien casser.
// Celles d'une famille sont dans le sous-dossier de son nom dans la table des formats.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "catalogue/dates/SourcesDeDate.h"
#include "catalogue/entetes/FormatsImage.h"
#include "catalogue/entetes/LecteurEnTete.h"
#include "outils/AffichageDates.h"
#include "outils/Regressions.h"

namespace {

using catalogue::FormatImage;

// For each format family, every stored input in that family's folder is read as a header of that
// format.
TEST(RegressionsFuzz, ChaqueEntreeConnueSeLitSansFaute) {
    for (const catalogue::FamilleImage& Famille : catalogue::FamillesImage()) {
        const FormatImage Format = Famille.Format;
        for (const tests::EntreeGardee& Gardee : tests::EntreesGardees(std::string(Famille.Nom))) {
            const std::string& Contenu = Gardee.Contenu;
            // Scratch buffer that LireEnTete may fill while it decodes.
            std::vector<std::uint8_t> Travail;
            const auto EnTete = catalogue::LireEnTete(
                std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(Contenu.data()),
                                              Contenu.size()),
                Format, Travail);
            const auto Champs = catalogue::ChampsComplets(EnTete);
            // Each header date source must return either nothing or a valid date and time.
            for (const catalogue::SourceDeDate& Source : catalogue::SourcesDeLEnTete()) {
                const auto Date = Source.Lire(Champs);
                EXPECT_TRUE(!Date || catalogue::EstDateHeureValide(Date->Date)) << Gardee.Chemin;
            }
            // The chosen first date, if any, must convert to local time.
            const auto Choisie = catalogue::PremiereDateDesSources(EnTete);
            EXPECT_TRUE(!Choisie || catalogue::EnHeureLocale(*Choisie)) << Gardee.Chemin;
            std::vector<std::uint8_t> TravailDate;
            // A second read in PourLaDate mode, with its own buffer, must choose exactly the same
            // date as the full read.
            EXPECT_EQ(
                catalogue::PremiereDateDesSources(catalogue::LireEnTete(
                    std::span<const std::uint8_t>(
                        reinterpret_cast<const std::uint8_t*>(Contenu.data()), Contenu.size()),
                    Format, TravailDate, catalogue::Lecture::PourLaDate)),
                Choisie)
                << Gardee.Chemin;
        }
    }
}

}  // namespace
