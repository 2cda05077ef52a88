// Ce que le parcours fait de son suivi : avis de progression et demande d'arrêt.
#pragma once

#include <atomic>

#include "catalogue/Exceptions.h"
#include "catalogue/TypesCatalogue.h"

namespace catalogue {

inline void Signaler(const SuiviCatalogue* Suivi, const Progression& Compte) {
    if (Suivi && Suivi->SurProgression) Suivi->SurProgression(Compte);
}

inline bool ArretEstDemande(const std::atomic<bool>* Arret) {
    return Arret && Arret->load(std::memory_order_relaxed);
}

[[noreturn]] inline void LeverArret() { throw EArretDemande("Arrêt demandé"); }

inline void VerifierArret(const SuiviCatalogue* Suivi) {
    if (Suivi && ArretEstDemande(Suivi->ArretDemande)) LeverArret();
}

}  // namespace catalogue
