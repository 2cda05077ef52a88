#include "catalogue/lecture/RegulationDesFils.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>

namespace catalogue {

namespace {

// Poids du dernier travail dans la moyenne : quelques dizaines de travaux suffisent à
// passer de deux fils à tous sur un partage lent.
constexpr double PoidsDuDernier = 0.25;
// En deçà, l'attente domine de toute façon : tous les fils.
constexpr double OccupationMin = 0.01;
// Les travaux attendent leurs requêtes quand ils calculent moins de la moitié de leur temps.
// À chaud, deux fils de lecture et celui qui écrit les textes se partagent deux cœurs : dès
// qu'un verrou les fait attendre, le tiers de leur temps passé à attendre leur tour de
// processeur compte comme une attente, d'où un seuil bas. Ils cessent d'attendre au-dessus
// de 0,9 seulement : les lectures demandées d'avance réduisent l'attente qui les a fait
// demander, et un seul seuil ferait aller et venir la lecture anticipée.
constexpr double OccupationEnAttente = 0.5;
constexpr double OccupationSansAttente = 0.9;

std::chrono::nanoseconds EnNanosecondes(const timeval& Duree) {
    return std::chrono::seconds(Duree.tv_sec) + std::chrono::microseconds(Duree.tv_usec);
}

}  // namespace

ReleveDuFil ReleveDuFil::Maintenant(std::optional<std::uint64_t> AttentesDeLAnneau) {
    ReleveDuFil Releve;
    Releve.Instant = std::chrono::steady_clock::now();
    Releve.AttentesDeLAnneau = AttentesDeLAnneau;
    rusage Usage{};
    if (getrusage(RUSAGE_THREAD, &Usage) == 0) {
        Releve.Processeur = EnNanosecondes(Usage.ru_utime) + EnNanosecondes(Usage.ru_stime);
        Releve.AttentesVolontaires = Usage.ru_nvcsw;
        Releve.LecturesDuDisque = Usage.ru_inblock + Usage.ru_majflt;
    }
    return Releve;
}

double ReleveDuFil::OccupationDepuis(const ReleveDuFil& Debut) const {
    if (AttentesVolontaires == Debut.AttentesVolontaires) return 1;
    // Sur un disque local, une requête qui attend passe par l'anneau ou par le disque ; à
    // chaud, sur 8 cœurs, ces attentes sans elles faisaient lancer 16 fils au lieu de 8.
    const bool AnneauSansAttente = AttentesDeLAnneau && Debut.AttentesDeLAnneau &&
                                   *AttentesDeLAnneau == *Debut.AttentesDeLAnneau;
    if (AnneauSansAttente && LecturesDuDisque == Debut.LecturesDuDisque) return 1;
    const auto Ecoule = std::chrono::duration<double>(Instant - Debut.Instant).count();
    const auto Calcul = std::chrono::duration<double>(Processeur - Debut.Processeur).count();
    if (Ecoule <= 0) return 1;
    return std::clamp(Calcul / Ecoule, OccupationMin, 1.0);
}

RegulationDesFils::RegulationDesFils(std::size_t Coeurs, std::size_t Fils)
    : Coeurs_(std::max<std::size_t>(1, Coeurs)), Fils_(Fils), Permis_(std::min(Coeurs_, Fils)) {}

bool RegulationDesFils::RequetesEnAttente() const { return EnAttente_; }

bool RegulationDesFils::Noter(double Occupation) {
    Occupation_ += PoidsDuDernier * (std::clamp(Occupation, OccupationMin, 1.0) - Occupation_);
    if (Occupation_ < OccupationEnAttente) EnAttente_ = true;
    if (Occupation_ > OccupationSansAttente) EnAttente_ = false;
    // Chaque fil permis calcule une part Occupation_ de son temps : assez de fils pour
    // occuper les cœurs, arrondi au plus près (un travail qui attend à peine n'en vaut
    // pas un de plus).
    const auto Voulus = static_cast<std::size_t>(std::lround(double(Coeurs_) / Occupation_));
    const std::size_t Avant = Permis_;
    Permis_ = std::clamp(Voulus, std::min(Coeurs_, Fils_), Fils_);
    return Permis_ > Avant;
}

}  // namespace catalogue
