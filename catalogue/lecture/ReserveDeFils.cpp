#include "catalogue/lecture/ReserveDeFils.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "catalogue/SuiviDuParcours.h"
#include "catalogue/lecture/RegulationDesFils.h"

namespace catalogue {

// Un fil et son réveil : le dernier fil revenu au repos repart le premier, son cache
// (le tampon du lecteur) encore chaud ; réveiller n'importe lequel les ferait tourner
// tous sur les deux cœurs, chacun froid.
struct ReserveDeFils::Fil {
    std::condition_variable Reveil;
    bool Reveille = false;
    std::thread Execution;
};

// Tout ce qu'un fil touche hors de son travail : un fil bloqué dans le noyau (partage
// suspendu) peut en revenir après la fin de la réserve, il le trouve encore là. La demande
// d'arrêt de l'appelant n'en est pas : elle lui parvient par l'abandon, que l'appelant pose
// dès qu'il la voit ; un fil ne lit rien de ce que l'appelant libérera.
struct ReserveDeFils::Etat {
    Etat(std::string Jeu, const ChoixDesFils& Choix)
        : JeuDesNoms(std::move(Jeu)),
          AvecAnneau(Choix.AvecAnneau),
          FilsMax(Choix.Fils),
          Regulation(Choix.Coeurs, Choix.Fils) {
        Fils.reserve(FilsMax);
        AuRepos.reserve(FilsMax);
    }

    std::atomic<bool> Abandon{false};
    const std::string JeuDesNoms;
    const bool AvecAnneau;
    const std::size_t FilsMax;
    std::mutex Acces;
    std::condition_variable Termine;
    std::condition_variable FilsPartis;
    const Travail* Attendu = nullptr;
    std::deque<std::shared_ptr<Travail>> Travaux;
    bool Fin = false;
    std::size_t EnTravail = 0;  // fils réveillés ou au travail
    std::size_t Prets = 0;      // fils réveillés ou lancés, pas encore à un travail
    std::size_t FilsVivants = 0;
    RegulationDesFils Regulation;
    std::vector<Fil*> AuRepos;               // le dernier venu au bout
    std::vector<std::unique_ptr<Fil>> Fils;  // réservé à FilsMax : jamais déplacé
};

bool OutilsDeLecture::Arreter() const {
    return Abandon_.load(std::memory_order_acquire) || ArretEstDemande(ArretDemande_);
}

void Travail::Executer(OutilsDeLecture& Outils) noexcept {
    try {
        Faire(Outils);
    } catch (...) {
        Erreur_ = std::current_exception();
    }
    Fini_.store(true, std::memory_order_release);
}

double ReserveDeFils::ExecuterEtMesurer(Travail& T, OutilsDeLecture& Outils) {
    const ReleveDuFil Debut = ReleveDuFil::Maintenant(Outils.Anneau.Attentes());
    T.Executer(Outils);
    return ReleveDuFil::Maintenant(Outils.Anneau.Attentes()).OccupationDepuis(Debut);
}

// Aucun fil ici : un parcours sans travail n'en paie aucun.
ReserveDeFils::ReserveDeFils(const ChoixDesFils& Choix, const std::string& JeuDesNoms,
                             const std::atomic<bool>* ArretDemande)
    : AvecAnneau_(Choix.AvecAnneau),
      FilsMax_(Choix.Fils),
      ArretDemande_(ArretDemande),
      Etat_(std::make_shared<Etat>(JeuDesNoms, Choix)),
      OutilsDeLAppelant_(JeuDesNoms, ArretDemande, Etat_->Abandon,
                         Choix.AvecAnneau && Choix.Fils == 0) {}

ReserveDeFils::~ReserveDeFils() { Finir(); }

void ReserveDeFils::Finir() noexcept {
    Etat_->Abandon.store(true, std::memory_order_release);
    std::unique_lock Verrou(Etat_->Acces);
    Etat_->Fin = true;
    Etat_->Travaux.clear();
    for (const std::unique_ptr<Fil>& F : Etat_->Fils) F->Reveil.notify_one();
    // Un fil au repos part aussitôt, un fil au travail à la fin de sa requête.
    const bool TousPartis = Etat_->FilsPartis.wait_for(Verrou, PatienceDeFin,
                                                       [this] { return Etat_->FilsVivants == 0; });
    Verrou.unlock();
    // Plus aucun ne touche à l'état ; sinon, chacun garde le sien et finira seul.
    for (const std::unique_ptr<Fil>& F : Etat_->Fils) {
        if (!F->Execution.joinable()) continue;
        if (TousPartis)
            F->Execution.join();
        else
            F->Execution.detach();
    }
}

std::size_t ReserveDeFils::FilsPermis() {
    if (FilsMax_ == 0) return 0;
    std::lock_guard Verrou(Etat_->Acces);
    return Etat_->Regulation.Permis();
}

bool ReserveDeFils::RequetesEnAttente() {
    std::lock_guard Verrou(Etat_->Acces);
    return Etat_->Regulation.RequetesEnAttente();
}

void ReserveDeFils::Soumettre(std::shared_ptr<Travail> T) {
    if (FilsMax_ == 0) {
        const double Occupation = ExecuterEtMesurer(*T, OutilsDeLAppelant_);
        std::lock_guard Verrou(Etat_->Acces);
        Etat_->Regulation.Noter(Occupation);
        return;
    }
    std::lock_guard Verrou(Etat_->Acces);
    Etat_->Travaux.push_back(std::move(T));
    Reveiller(Etat_);
}

void ReserveDeFils::Attendre(const Travail& T, std::chrono::milliseconds Delai) {
    // L'appelant qui attend voit la demande d'arrêt : les fils l'apprennent par lui.
    if (ArretEstDemande(ArretDemande_)) Etat_->Abandon.store(true, std::memory_order_release);
    std::unique_lock Verrou(Etat_->Acces);
    Etat_->Attendu = &T;
    Etat_->Termine.wait_for(Verrou, Delai, [&T] { return T.Fini(); });
    Etat_->Attendu = nullptr;
}

void ReserveDeFils::Reveiller(const std::shared_ptr<Etat>& Partage) {
    Etat& E = *Partage;
    // Pas plus de fils en route vers un travail que de travaux qui les attendent.
    while (!E.AuRepos.empty() && E.EnTravail < E.Regulation.Permis() &&
           E.Prets < E.Travaux.size()) {
        Fil* Suivant = E.AuRepos.back();
        E.AuRepos.pop_back();
        Suivant->Reveille = true;
        ++E.EnTravail;
        ++E.Prets;
        Suivant->Reveil.notify_one();
    }
    while (E.AuRepos.empty() && !E.Fin && E.Prets < E.Travaux.size() && E.Fils.size() < E.FilsMax &&
           E.EnTravail < E.Regulation.Permis()) {
        try {
            Lancer(Partage);
        } catch (...) {
            // Un fil qui ne peut être lancé n'arrête rien tant qu'un autre fait le travail ;
            // sans aucun, le travail soumis ne se ferait jamais.
            if (E.Fils.empty()) throw;
            return;
        }
    }
}

void ReserveDeFils::Lancer(const std::shared_ptr<Etat>& Partage) {
    Etat& E = *Partage;
    E.Fils.push_back(std::make_unique<Fil>());
    Fil& Nouveau = *E.Fils.back();
    ++E.EnTravail;  // compté au travail jusqu'à son premier repos
    ++E.Prets;
    ++E.FilsVivants;
    try {
        Nouveau.Execution = std::thread([Partage, &Nouveau] { Travailler(Partage, Nouveau); });
    } catch (...) {
        --E.EnTravail;
        --E.Prets;
        --E.FilsVivants;
        E.Fils.pop_back();
        throw;
    }
}

void ReserveDeFils::Travailler(const std::shared_ptr<Etat>& Partage, Fil& Moi) {
    Etat& E = *Partage;
    {
        OutilsDeLecture Outils(E.JeuDesNoms, nullptr, E.Abandon, E.AvecAnneau);
        std::unique_lock Verrou(E.Acces);
        bool Pret = true;  // lancé : compté parmi les prêts
        while (!E.Fin) {
            if (Pret) {
                --E.Prets;
                Pret = false;
            }
            if (E.Travaux.empty() || E.EnTravail > E.Regulation.Permis()) {
                --E.EnTravail;
                Moi.Reveille = false;
                E.AuRepos.push_back(&Moi);
                Moi.Reveil.wait(Verrou, [&] { return Moi.Reveille || E.Fin; });
                Pret = Moi.Reveille;
                continue;
            }
            std::shared_ptr<Travail> T = std::move(E.Travaux.front());
            E.Travaux.pop_front();
            Verrou.unlock();
            const double Occupation = ExecuterEtMesurer(*T, Outils);
            const Travail* const Fait = T.get();
            // Un travail abandonné ne sert plus à personne : le fil le lâche ici.
            T.reset();
            Verrou.lock();
            // Ce fil repart prendre le travail suivant : compté prêt, on n'en lance pas un autre
            // pour ce travail.
            ++E.Prets;
            Pret = true;
            // Sous le verrou : l'appelant qui a vu Fini faux attend déjà, l'avis ne se perd pas.
            if (Fait == E.Attendu) E.Termine.notify_one();
            if (E.Regulation.Noter(Occupation)) Reveiller(Partage);
        }
    }
    // Les outils (anneau, convertisseur) rendus avant l'avis : la réserve finie n'en
    // laisse aucun derrière elle, sauf ceux d'un fil encore bloqué.
    std::lock_guard Verrou(E.Acces);
    if (--E.FilsVivants == 0) E.FilsPartis.notify_all();
}

}  // namespace catalogue
