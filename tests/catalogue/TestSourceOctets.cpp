// Lecture d'un fichier par fenêtres : le début d'un tenant, le reste à part, rien entre deux.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "catalogue/entetes/SourceOctets.h"
#include "catalogue/systeme/Descripteur.h"
#include "outils/DossierTemporaire.h"

namespace {

using catalogue::SourceDescripteur;
using catalogue::TamponsDeLecture;

constexpr std::size_t Kio = 1024;

// Un octet connu à chaque place : (place × 7) modulo 251.
std::string Motif(std::size_t Taille) {
    std::string Texte(Taille, '\0');
    for (std::size_t I = 0; I < Taille; ++I) Texte[I] = static_cast<char>((I * 7) % 251);
    return Texte;
}

bool VueExacte(std::span<const std::uint8_t> Vue, std::size_t Debut) {
    for (std::size_t I = 0; I < Vue.size(); ++I)
        if (Vue[I] != ((Debut + I) * 7) % 251) return false;
    return true;
}

TEST(SourceDescripteur, LoinDuDebutUneFenetreSansLireCeQuiEstEntreDeux) {
    const tests::DossierTemporaire Dossier;
    const std::size_t Taille = 3 * Kio * Kio;
    const std::string Chemin = Dossier.CreerFichier("grand.heic", Motif(Taille));
    const catalogue::Descripteur Fichier(open(Chemin.c_str(), O_RDONLY | O_CLOEXEC));
    TamponsDeLecture Tampons;
    SourceDescripteur Source(Fichier.Valeur(), Tampons, 4 * Kio, 4 * Kio);
    EXPECT_EQ(Source.Taille(), Taille);

    const auto Debut = Source.Obtenir(0, 16);
    ASSERT_TRUE(Debut && VueExacte(*Debut, 0));
    EXPECT_EQ(Source.OctetsLus(), 4 * Kio);
    // Deux demandes dans la même fenêtre lointaine : une seule lecture.
    const auto Loin = Source.Obtenir(2 * Kio * Kio, 100);
    ASSERT_TRUE(Loin && VueExacte(*Loin, 2 * Kio * Kio));
    const auto Voisin = Source.Obtenir(2 * Kio * Kio + 1000, 100);
    ASSERT_TRUE(Voisin && VueExacte(*Voisin, 2 * Kio * Kio + 1000));
    EXPECT_EQ(Source.OctetsLus(), 8 * Kio);
    // Le début d'un tenant reste valable.
    EXPECT_TRUE(VueExacte(*Debut, 0));
    // Une fenêtre au bout du fichier s'arrête à sa fin ; au-delà, rien.
    const auto Fin = Source.Obtenir(Taille - 10, 10);
    ASSERT_TRUE(Fin && VueExacte(*Fin, Taille - 10));
    EXPECT_FALSE(Source.Obtenir(Taille - 10, 11));
    EXPECT_FALSE(Source.Obtenir(SIZE_MAX - 1, 4));
    // Plus long que le budget : refusé sans rien lire.
    const std::size_t Avant = Source.OctetsLus();
    EXPECT_FALSE(Source.Obtenir(Kio * Kio, catalogue::BudgetLecture + 1));
    EXPECT_EQ(Source.OctetsLus(), Avant);
    EXPECT_LE(Source.OctetsLus(), 16 * Kio);
}

// Des fenêtres lointaines répétées s'arrêtent au budget du fichier.
TEST(SourceDescripteur, FenetresLointainesDansLeBudget) {
    const tests::DossierTemporaire Dossier;
    const std::size_t Taille = 6 * Kio * Kio;
    const std::string Chemin = Dossier.CreerFichier("boucle.tif", Motif(Taille));
    const catalogue::Descripteur Fichier(open(Chemin.c_str(), O_RDONLY | O_CLOEXEC));
    TamponsDeLecture Tampons;
    SourceDescripteur Source(Fichier.Valeur(), Tampons, 64 * Kio, 64 * Kio);
    std::size_t Reussies = 0;
    for (std::size_t Place = Kio * Kio; Place + 64 * Kio <= Taille; Place += 64 * Kio)
        if (Source.Obtenir(Place, 8)) ++Reussies;
    EXPECT_LE(Source.OctetsLus(), catalogue::BudgetLecture);
    EXPECT_LT(Reussies, (Taille - Kio * Kio) / (64 * Kio));
}

}  // namespace
