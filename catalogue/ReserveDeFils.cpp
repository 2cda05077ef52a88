#include "catalogue/ReserveDeFils.h"

#include <utility>

#include "catalogue/SuiviDuParcours.h"

namespace catalogue {

bool OutilsDeLecture::Arreter() const {
    return Abandon_.load(std::memory_order_relaxed) || ArretEstDemande(ArretDemande_);
}

void Travail::Executer(OutilsDeLecture& Outils) noexcept {
    try {
        Faire(Outils);
    } catch (...) {
        Erreur_ = std::current_exception();
    }
    Fini_.store(true, std::memory_order_release);
}

ReserveDeFils::ReserveDeFils(std::size_t NombreDeFils, const std::string& JeuDesNoms,
                             const std::atomic<bool>* ArretDemande)
    : JeuDesNoms_(JeuDesNoms),
      ArretDemande_(ArretDemande),
      OutilsDeLAppelant_(JeuDesNoms, ArretDemande, Abandon_) {
    Fils_.reserve(NombreDeFils);
    try {
        for (std::size_t I = 0; I < NombreDeFils; ++I) Fils_.emplace_back([this] { Travailler(); });
    } catch (...) {
        Finir();
        throw;
    }
}

ReserveDeFils::~ReserveDeFils() { Finir(); }

void ReserveDeFils::Finir() noexcept {
    Abandon_.store(true, std::memory_order_relaxed);
    {
        std::lock_guard Verrou(Acces_);
        Fin_ = true;
        Travaux_.clear();
    }
    Arrivee_.notify_all();
    for (std::thread& Fil : Fils_)
        if (Fil.joinable()) Fil.join();
}

void ReserveDeFils::Soumettre(std::shared_ptr<Travail> T) {
    if (Fils_.empty()) {
        T->Executer(OutilsDeLAppelant_);
        return;
    }
    {
        std::lock_guard Verrou(Acces_);
        Travaux_.push_back(std::move(T));
    }
    Arrivee_.notify_one();
}

void ReserveDeFils::Travailler() {
    OutilsDeLecture Outils(JeuDesNoms_, ArretDemande_, Abandon_);
    for (;;) {
        std::shared_ptr<Travail> T;
        {
            std::unique_lock Verrou(Acces_);
            Arrivee_.wait(Verrou, [this] { return Fin_ || !Travaux_.empty(); });
            if (Fin_) return;
            T = std::move(Travaux_.front());
            Travaux_.pop_front();
        }
        T->Executer(Outils);
        T.reset();
        // Le verrou pris puis rendu : l'appelant qui a vu Fini faux attend déjà, l'avis
        // ne se perd pas.
        { std::lock_guard Verrou(Acces_); }
        Termine_.notify_all();
    }
}

}  // namespace catalogue
