// Combien de fils de lecture travaillent à la fois : autant que de cœurs tant que les travaux
// calculent (disque local, cache chaud : un fil de plus ne ferait que voler le processeur au
// fil qui écrit les textes), davantage quand ils attendent leurs requêtes (partage réseau,
// disque froid), jusqu'à tous.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace catalogue {

// Ce qu'un fil a fait jusqu'ici : temps écoulé, temps de processeur, attentes volontaires,
// lectures du disque et, pour un fil qui lit par l'anneau, les attentes de l'anneau.
struct ReleveDuFil {
    // AttentesDeLAnneau : celles de l'anneau du fil (AnneauAuBesoin::Attentes), rien pour un
    // fil sans anneau.
    static ReleveDuFil Maintenant(std::optional<std::uint64_t> AttentesDeLAnneau = std::nullopt);

    // Part du temps écoulé depuis Debut passée à calculer : 1 quand le fil n'a jamais
    // attendu (il n'a été qu'interrompu, ou il attendait son tour de processeur), ou quand,
    // lisant par l'anneau, il n'a attendu ni l'anneau ni le disque : il n'attendait alors
    // qu'un verrou (le tas, les pages de la mémoire), que davantage de fils allongeraient.
    double OccupationDepuis(const ReleveDuFil& Debut) const;

    std::chrono::steady_clock::time_point Instant;
    std::chrono::nanoseconds Processeur{0};
    long AttentesVolontaires = 0;
    long LecturesDuDisque = 0;  // blocs lus et fautes majeures
    std::optional<std::uint64_t> AttentesDeLAnneau;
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
