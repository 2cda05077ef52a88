// Régulation des fils : autant que de cœurs quand les travaux calculent, davantage quand
// ils attendent, jamais plus que la réserve.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "catalogue/lecture/RegulationDesFils.h"

namespace {

using catalogue::RegulationDesFils;

TEST(RegulationDesFils, PermisSelonLOccupationDesTravaux) {
    struct Cas {
        std::size_t Coeurs, Fils;
        double Occupation;  // de chaque travail noté
        std::size_t Attendus;
    };
    const Cas Table[] = {
        {2, 32, 1.0, 2},    // tout calcul : un fil par cœur
        {2, 32, 0.5, 4},    // moitié d'attente : deux par cœur
        {2, 32, 0.05, 32},  // partage lent : tous
        {2, 32, 0.0, 32},   // attente pure : tous, pas l'infini
        {2, 1, 1.0, 1},     // moins de fils que de cœurs
        {0, 8, 1.0, 1},     // cœurs inconnus : au moins un
        {4, 16, 2.0, 4},    // une occupation impossible est bornée
    };
    for (const Cas& C : Table) {
        RegulationDesFils R(C.Coeurs, C.Fils);
        for (int I = 0; I < 200; ++I) R.Noter(C.Occupation);
        EXPECT_EQ(R.Permis(), C.Attendus) << C.Coeurs << " cœurs, " << C.Occupation;
    }
}

TEST(RegulationDesFils, RevientAuxCoeursQuandLAttenteCesse) {
    RegulationDesFils R(2, 32);
    EXPECT_EQ(R.Permis(), 2u);
    bool Plus = false;
    for (int I = 0; I < 50; ++I) Plus = R.Noter(0.02) || Plus;
    EXPECT_TRUE(Plus);
    EXPECT_EQ(R.Permis(), 32u);
    for (int I = 0; I < 50; ++I) EXPECT_FALSE(R.Noter(1.0));
    EXPECT_EQ(R.Permis(), 2u);
}

// Demander les lectures d'avance ne sert que quand les travaux attendent : à chaud, ce ne
// serait qu'un appel système de plus ; sans fil, la même mesure vaut. Deux seuils : trois
// fils sur deux cœurs n'attendent pas une requête, et une attente que la lecture anticipée
// réduit n'y met pas fin.
TEST(RegulationDesFils, RequetesEnAttenteSelonLOccupation) {
    for (const std::size_t Fils : {std::size_t{32}, std::size_t{0}}) {
        RegulationDesFils R(2, Fils);
        EXPECT_FALSE(R.RequetesEnAttente());
        for (int I = 0; I < 20; ++I) R.Noter(0.95);  // attente au verrou, le temps d'un réveil
        EXPECT_FALSE(R.RequetesEnAttente()) << Fils;
        for (int I = 0; I < 20; ++I) R.Noter(0.66);  // trois fils sur deux cœurs
        EXPECT_FALSE(R.RequetesEnAttente()) << Fils;
        for (int I = 0; I < 20; ++I) R.Noter(0.2);  // disque froid
        EXPECT_TRUE(R.RequetesEnAttente()) << Fils;
        // Les lectures demandées d'avance font moins attendre : elles continuent.
        for (int I = 0; I < 20; ++I) R.Noter(0.7);
        EXPECT_TRUE(R.RequetesEnAttente()) << Fils;
        for (int I = 0; I < 20; ++I) R.Noter(1.0);
        EXPECT_FALSE(R.RequetesEnAttente()) << Fils;
    }
}

// Un fil qui dort a attendu : son occupation est faible ; un fil qui calcule sans attendre
// compte pour plein.
TEST(RegulationDesFils, ReleveDistingueAttenteEtCalcul) {
    const auto Debut = catalogue::ReleveDuFil::Maintenant();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LT(catalogue::ReleveDuFil::Maintenant().OccupationDepuis(Debut), 0.5);

    const auto Calcul = catalogue::ReleveDuFil::Maintenant();
    volatile unsigned Somme = 0;
    for (unsigned I = 0; I < 1000; ++I) Somme = Somme + I;
    EXPECT_EQ(catalogue::ReleveDuFil::Maintenant().OccupationDepuis(Calcul), 1.0);
}

// Un fil qui lit par l'anneau et qui a attendu sans que l'anneau attende ni que le disque
// soit lu n'attendait qu'un verrou : il compte pour plein. Sans anneau, ou quand l'anneau
// ou le disque ont attendu, son temps de calcul fait son occupation.
TEST(RegulationDesFils, AttenteSansRequeteQuandLAnneauNAPasAttendu) {
    struct Cas {
        const char* Nom;
        std::optional<std::uint64_t> AnneauAvant, AnneauApres;
        long DisqueAvant, DisqueApres;
        long AttentesAvant, AttentesApres;
        bool Plein;
    };
    const Cas Table[] = {
        {"anneau sans attente", 3, 3, 10, 10, 5, 9, true},
        {"anneau qui attend", 3, 4, 10, 10, 5, 9, false},
        {"disque lu", 3, 3, 10, 12, 5, 9, false},
        {"sans anneau", std::nullopt, std::nullopt, 10, 10, 5, 9, false},
        {"anneau monté pendant le travail", 0, 0, 0, 0, 5, 9, true},
        {"anneau refusé pendant le travail", 0, std::nullopt, 0, 0, 5, 9, false},
        {"aucune attente", std::nullopt, std::nullopt, 0, 3, 5, 5, true},
    };
    const auto Debut = std::chrono::steady_clock::now();
    for (const Cas& C : Table) {
        catalogue::ReleveDuFil Avant, Apres;
        Avant.Instant = Debut;
        Apres.Instant = Debut + std::chrono::milliseconds(10);
        Apres.Processeur = std::chrono::milliseconds(2);
        Avant.AttentesDeLAnneau = C.AnneauAvant;
        Apres.AttentesDeLAnneau = C.AnneauApres;
        Avant.LecturesDuDisque = C.DisqueAvant;
        Apres.LecturesDuDisque = C.DisqueApres;
        Avant.AttentesVolontaires = C.AttentesAvant;
        Apres.AttentesVolontaires = C.AttentesApres;
        EXPECT_DOUBLE_EQ(Apres.OccupationDepuis(Avant), C.Plein ? 1.0 : 0.2) << C.Nom;
    }
}

}  // namespace
