// Combien de fils de lecture travaillent à la fois : autant que de cœurs tant que les travaux
// calculent (disque local, cache chaud : un fil de plus ne ferait que voler le processeur au
// fil qui écrit les textes), davantage quand ils attendent leurs requêtes (partage réseau,
// disque froid), jusqu'à tous.
#pragma once

#include <chrono>
#include <cstddef>

namespace catalogue {

// Ce qu'un fil a fait jusqu'ici : temps écoulé, temps de processeur, attentes volontaires.
struct ReleveDuFil {
    static ReleveDuFil Maintenant();

    // Part du temps écoulé depuis Debut passée à calculer : 1 quand le fil n'a jamais
    // attendu (il n'a été qu'interrompu, ou il attendait son tour de processeur).
    double OccupationDepuis(const ReleveDuFil& Debut) const;

    std::chrono::steady_clock::time_point Instant;
    std::chrono::nanoseconds Processeur{0};
    long AttentesVolontaires = 0;
};

class RegulationDesFils {
  public:
    RegulationDesFils(std::size_t Coeurs, std::size_t Fils);

    std::size_t Permis() const { return Permis_; }
    // Vrai quand les travaux attendent leurs requêtes plus qu'ils ne calculent (disque froid,
    // partage réseau) : demander d'avance les lectures à venir sert alors ; à chaud, ce ne
    // serait qu'un appel système de plus par image.
    bool RequetesEnAttente() const;
    // Un travail fini et son occupation ; vrai quand davantage de fils sont permis.
    bool Noter(double Occupation);

  private:
    std::size_t Coeurs_;
    std::size_t Fils_;
    double Occupation_ = 1;  // moyenne glissante
    bool EnAttente_ = false;
    std::size_t Permis_;
};

}  // namespace catalogue
