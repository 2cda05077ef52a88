/*
 * Reads every regular file from a fuzz target's regression folder, keeping its path and content,
 * so the tests can replay them.
 */
#include "outils/Regressions.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "outils/DossierTemporaire.h"

namespace tests {

std::vector<EntreeGardee> EntreesGardees(const std::string& Cible) {
    const std::filesystem::path Dossier =
        std::filesystem::path(CLICHARBRE_REGRESSIONS_FUZZ) / Cible;
    // A missing folder is a non-fatal failure of the current test; an empty list is then returned.
    EXPECT_TRUE(std::filesystem::is_directory(Dossier)) << Dossier;
    std::vector<EntreeGardee> Entrees;
    if (!std::filesystem::is_directory(Dossier)) return Entrees;
    for (const auto& Entree : std::filesystem::directory_iterator(Dossier)) {
        const std::string Nom = Entree.path().filename().string();
        // Subfolders are skipped; the order is whatever directory_iterator gives.
        if (!Entree.is_regular_file() || Nom == "LISEZMOI" || Nom == ".garder") continue;
        Entrees.push_back({Entree.path().string(), LireFichier(Entree.path().string())});
    }
    return Entrees;
}

}  // namespace tests
