// L'entrée de chaque ligne de la liste : le chemin du dossier ou de l'image qu'elle montre,
// en octets, même quand son texte ne le dit pas (caractères de commande remplacés).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "catalogue/sorties/SortieEntrees.h"
#include "outils/DossierTemporaire.h"

namespace {

TEST(SortieEntrees, UneEntreeParLigneDeLaListe) {
    tests::DossierTemporaire Temp;
    // Un seul fichier et un seul sous-dossier par dossier : l'ordre ne dépend pas de la locale.
    Temp.CreerFichier("R/a.jpg");
    Temp.CreerFichier("R/sous/b\x1b[2J.jpg");
    Temp.CreerFichier("R/sous/\xff/c.jpg");
    catalogue::OptionsCatalogue Options;
    Options.EntreesDesLignes = true;
    const catalogue::TextesCatalogue Textes = catalogue::ListerImagesJpeg(Temp / "R", Options);
    const std::vector<std::string> Attendus = {
        "/", "a.jpg", "sous/", "sous/b\x1b[2J.jpg", "sous/\xff/", "sous/\xff/c.jpg"};
    std::size_t Lignes = 0;
    for (std::size_t I = 0; I < Textes.TXT.size(); I = Textes.TXT.find('\n', I) + 1) ++Lignes;
    EXPECT_EQ(Lignes, Attendus.size()) << Textes.TXT;
    for (std::size_t I = 0; I < Attendus.size(); ++I)
        EXPECT_EQ(catalogue::CheminDeLaLigne(Textes.Entrees, I), Attendus[I]) << I;
    EXPECT_FALSE(catalogue::CheminDeLaLigne(Textes.Entrees, Attendus.size()));
    // Sans l'option, rien de plus que les deux textes.
    EXPECT_EQ(catalogue::ListerImagesJpeg(Temp / "R").Entrees, "");
}

}  // namespace
