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

// Contient dit, sans rien lire, ce qu'Obtenir donnerait : d'un tenant jusqu'à la fin du
// fichier et au budget ; loin du début, seulement la fenêtre déjà lue.
TEST(SourceDescripteur, ContientSansLire) {
    const tests::DossierTemporaire Dossier;
    const std::size_t Taille = 3 * Kio * Kio;
    const std::string Chemin = Dossier.CreerFichier("image.jpg", Motif(Taille));
    struct Cas {
        std::size_t Debut, Longueur;
        bool DUnTenant, ParFenetres;
    };
    const Cas Table[] = {
        {0, 4 * Kio, true, true},           // déjà lu
        {100, 10 * Kio, true, true},        // près du début : il sera lu d'un tenant
        {Taille - 10, 10, true, false},     // la fin, loin : d'un tenant seulement
        {Taille - 10, 11, false, false},    // un octet de trop
        {2 * Kio * Kio, 100, true, false},  // fenêtre pas encore lue
        {SIZE_MAX - 1, 4, false, false},    // somme qui déborde
        {0, catalogue::BudgetLecture + 1, false, false},
    };
    for (const bool DUnTenant : {true, false}) {
        const catalogue::Descripteur Fichier(open(Chemin.c_str(), O_RDONLY | O_CLOEXEC));
        TamponsDeLecture Tampons;
        SourceDescripteur Source(Fichier.Valeur(), Tampons, 4 * Kio,
                                 DUnTenant ? catalogue::BudgetLecture : 4 * Kio, 0);
        ASSERT_TRUE(Source.Obtenir(0, 16));
        EXPECT_EQ(Source.DejaLus(), 4 * Kio);
        for (const Cas& C : Table) {
            const bool Attendu = DUnTenant ? C.DUnTenant : C.ParFenetres;
            const std::size_t Avant = Source.OctetsLus();
            EXPECT_EQ(Source.Contient(C.Debut, C.Longueur), Attendu)
                << C.Debut << "+" << C.Longueur << (DUnTenant ? ", d'un tenant" : ", par fenêtres");
            EXPECT_EQ(Source.OctetsLus(), Avant);
            // Le début déjà lu se donne sans rien lire.
            EXPECT_TRUE(Source.Obtenir(0, Source.DejaLus()));
            EXPECT_EQ(Source.OctetsLus(), Avant);
            if (Attendu) {
                EXPECT_TRUE(Source.Obtenir(C.Debut, C.Longueur));
            }
        }
        if (!DUnTenant) {
            // Une fois la fenêtre lue, ce qu'elle tient est contenu.
            ASSERT_TRUE(Source.Obtenir(2 * Kio * Kio, 100));
            EXPECT_TRUE(Source.Contient(2 * Kio * Kio + 1000, 100));
        }
    }
}

TEST(SourceOctets, ContientEnMemoireEtDansUnePartie) {
    const std::string Texte = Motif(1000);
    const std::span<const std::uint8_t> Octets(reinterpret_cast<const std::uint8_t*>(Texte.data()),
                                               Texte.size());
    catalogue::SourceMemoire Memoire(Octets);
    EXPECT_TRUE(Memoire.Contient(0, 1000));
    EXPECT_FALSE(Memoire.Contient(1, 1000));
    EXPECT_EQ(Memoire.DejaLus(), 1000u);
    catalogue::SourceDecalee Partie(Memoire, 900, 200);  // annonce plus que la source n'a
    EXPECT_EQ(Partie.DejaLus(), 100u);
    EXPECT_EQ(catalogue::SourceDecalee(Memoire, 2000, 10).DejaLus(), 0u);
    EXPECT_TRUE(Partie.Contient(0, 100));
    EXPECT_FALSE(Partie.Contient(0, 101));
    EXPECT_FALSE(Partie.Contient(150, 60));
    EXPECT_FALSE(Partie.Contient(SIZE_MAX, 1));
}

}  // namespace
