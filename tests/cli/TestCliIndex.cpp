// L'index des dates déjà lues en ligne de commande : utilisé sans rien demander, ni lu ni
// écrit avec --sans-index, supprimé par --vider-index ; les sorties ne changent pas.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CliEssai.h"
#include "outils/DossierTemporaire.h"
#include "outils/FabriqueJpeg.h"

namespace {

// The fixture gives each test one JPEG whose Exif date gives the index something to hold, plus its
// own cache folder, so the index file lands at a known place inside the temporary folder.
class CliIndex : public ::testing::Test {
  protected:
    void SetUp() override {
        Racine = Temp.CreerDossier("R");
        Temp.CreerFichier("R/a.jpg", tests::TexteDe(tests::ImageJpeg({tests::SegmentExif(
                                         {tests::Ascii(36867, "2019:12:25 09:15:00")})})));
        Cache = Temp.CreerDossier("cache");
        Base = Cache + "/clicharbre/index.sqlite";
    }

    // Every run adds XDG_CACHE_HOME to the shared environment, so all runs within one test share
    // the same index file at Base.
    tests::ResultatProcessus Cli(const std::vector<std::string>& Arguments) const {
        std::vector<std::string> Ligne = {CLICHARBRE_CLI};
        Ligne.insert(Ligne.end(), Arguments.begin(), Arguments.end());
        tests::Environnement Cadre = essais_cli::Cadre;
        Cadre.emplace_back("XDG_CACHE_HOME", Cache);
        return tests::ExecuterProgramme(Ligne, Cadre);
    }

    tests::DossierTemporaire Temp;
    std::string Racine;
    std::string Cache;
    std::string Base;
};

// The order of runs matters. The --sans-index run must leave no file. The first normal run then
// creates the index, and the second reads it. All three outputs must be equal.
TEST_F(CliIndex, ParDefautSansIndexEtVide) {
    const auto SansIndex = Cli({"--sans-index", "--csv", "-", Racine});
    ASSERT_EQ(SansIndex.CodeSortie, 0) << SansIndex.Erreurs;
    EXPECT_FALSE(std::filesystem::exists(Base));

    const auto Premier = Cli({"--csv", "-", Racine});
    ASSERT_EQ(Premier.CodeSortie, 0) << Premier.Erreurs;
    EXPECT_TRUE(std::filesystem::exists(Base));
    // This second run is served by the index the first run filled, so comparing it with SansIndex
    // checks that reading the index changes nothing.
    const auto Second = Cli({"--csv", "-", Racine});
    EXPECT_EQ(Premier.Sortie, SansIndex.Sortie);
    EXPECT_EQ(Second.Sortie, SansIndex.Sortie);

    // --vider-index deletes the file and exits 0. The next call has nothing to delete and must
    // still exit 0.
    const auto Vide = Cli({"--vider-index"});
    EXPECT_EQ(Vide.CodeSortie, 0) << Vide.Erreurs;
    EXPECT_FALSE(std::filesystem::exists(Base));
    // Rien à supprimer n'est pas une erreur.
    EXPECT_EQ(Cli({"--vider-index"}).CodeSortie, 0);
}

// --vider-index must stand alone. Adding a folder or --csv is a usage error: exit code 2, with the
// option named on stderr. Arguments[1] tells which case failed.
TEST_F(CliIndex, ViderIndexSEmploieSeul) {
    for (const std::vector<std::string>& Arguments :
         {std::vector<std::string>{"--vider-index", Racine},
          std::vector<std::string>{"--vider-index", "--csv", "x.csv"}}) {
        const auto R = Cli(Arguments);
        EXPECT_EQ(R.CodeSortie, 2) << Arguments[1];
        EXPECT_NE(R.Erreurs.find("--vider-index"), std::string::npos) << R.Erreurs;
    }
}

}  // namespace
