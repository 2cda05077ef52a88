/*
 * A pool runs Travail objects in their arrival order from one shared deque, and every worker
 * thread has its own OutilsDeLecture. After each job the measured occupancy goes to Regulation_,
 * whose Permis() caps how many workers are active at once. Travaux_, AuRepos_, EnTravail_, Fin_
 * and Attendu_ are shared and are touched only under Acces_. With no threads, Soumettre runs each
 * job on the caller with OutilsDeLAppelant_. Attendre sleeps on Termine_, which a worker signals
 * only for the job being waited on.
 */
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
    // The release store pairs with the acquire load in Fini, so a caller that sees Fini true also
    // sees the job's results and Erreur_.
    Fini_.store(true, std::memory_order_release);
}

double ReserveDeFils::ExecuterEtMesurer(Travail& T, OutilsDeLecture& Outils) {
    const ReleveDuFil Debut = ReleveDuFil::Maintenant();
    T.Executer(Outils);
    return ReleveDuFil::Maintenant().OccupationDepuis(Debut);
}

ReserveDeFils::ReserveDeFils(std::size_t NombreDeFils, const std::string& JeuDesNoms,
                             const std::atomic<bool>* ArretDemande, bool AvecAnneau)
    : AvecAnneau_(AvecAnneau),
      JeuDesNoms_(JeuDesNoms),
      ArretDemande_(ArretDemande),
      OutilsDeLAppelant_(JeuDesNoms, ArretDemande, Abandon_, AvecAnneau && NombreDeFils == 0),
      Regulation_(std::thread::hardware_concurrency(), NombreDeFils),
      FilsMax_(NombreDeFils) {
    // With capacity FilsMax_, push_back on these vectors never reallocates while the lock is held.
    Fils_.reserve(NombreDeFils);
    AuRepos_.reserve(NombreDeFils);
    std::unique_lock Verrou(Acces_);
    // Starts as many threads as the regulation first allows. If one fails to start, the lock is
    // released because Finir takes it again, the started threads are joined, and the error is
    // rethrown.
    try {
        while (Fils_.size() < Regulation_.Permis()) Lancer();
    } catch (...) {
        Verrou.unlock();
        Finir();
        throw;
    }
}

ReserveDeFils::~ReserveDeFils() { Finir(); }

void ReserveDeFils::Finir() noexcept {
    // The flag is set before taking the lock, so running jobs see Arreter() true and stop between
    // requests while Finir waits for them.
    Abandon_.store(true, std::memory_order_relaxed);
    {
        std::lock_guard Verrou(Acces_);
        Fin_ = true;
        // Jobs still queued are dropped, and their Fini stays false.
        Travaux_.clear();
        for (const std::unique_ptr<Fil>& F : Fils_) F->Reveil.notify_one();
    }
    // The join happens outside the lock, because a worker must take Acces_ to see Fin_ and return.
    for (const std::unique_ptr<Fil>& F : Fils_)
        if (F->Execution.joinable()) F->Execution.join();
}

std::size_t ReserveDeFils::FilsPermis() {
    if (FilsMax_ == 0) return 0;
    std::lock_guard Verrou(Acces_);
    return Regulation_.Permis();
}

bool ReserveDeFils::RequetesEnAttente() {
    std::lock_guard Verrou(Acces_);
    return Regulation_.RequetesEnAttente();
}

void ReserveDeFils::Soumettre(std::shared_ptr<Travail> T) {
    // FilsMax_ is const, so this test needs no lock. The job finishes before Soumettre returns.
    if (FilsMax_ == 0) {
        const double Occupation = ExecuterEtMesurer(*T, OutilsDeLAppelant_);
        std::lock_guard Verrou(Acces_);
        Regulation_.Noter(Occupation);
        return;
    }
    std::lock_guard Verrou(Acces_);
    Travaux_.push_back(std::move(T));
    Reveiller();
}

void ReserveDeFils::Attendre(const Travail& T, std::chrono::milliseconds Delai) {
    std::unique_lock Verrou(Acces_);
    Attendu_ = &T;
    // Returns after Delai even if the job has not finished, so the caller checks Fini itself.
    Termine_.wait_for(Verrou, Delai, [&T] { return T.Fini(); });
    Attendu_ = nullptr;
}

void ReserveDeFils::Reveiller() {
    // Resting threads are taken from the back of AuRepos_, so the one that rested last restarts
    // first. Each one is counted in EnTravail_ before it wakes.
    while (!AuRepos_.empty() && EnTravail_ < Regulation_.Permis() &&
           EnTravail_ < Fils_.size() - AuRepos_.size() + Travaux_.size()) {
        Fil* Suivant = AuRepos_.back();
        AuRepos_.pop_back();
        Suivant->Reveille = true;
        ++EnTravail_;
        Suivant->Reveil.notify_one();
    }
    // A new thread starts only when none is resting, work is queued, FilsMax_ is not reached and
    // the regulation allows one more.
    if (AuRepos_.empty() && !Fin_ && !Travaux_.empty() && Fils_.size() < FilsMax_ &&
        EnTravail_ < Regulation_.Permis()) {
        try {
            Lancer();
        } catch (...) {
            // Un fil qui ne peut être lancé n'arrête rien : ceux qui tournent font le travail.
        }
    }
}

void ReserveDeFils::Lancer() {
    Fils_.push_back(std::make_unique<Fil>());
    Fil& Nouveau = *Fils_.back();
    ++EnTravail_;  // compté au travail jusqu'à son premier repos
    try {
        // The lambda holds a reference to a heap Fil that Fils_ keeps until destruction. If the
        // thread cannot start, the count and the Fil are undone before rethrowing.
        Nouveau.Execution = std::thread([this, &Nouveau] { Travailler(Nouveau); });
    } catch (...) {
        --EnTravail_;
        Fils_.pop_back();
        throw;
    }
}

void ReserveDeFils::Travailler(Fil& Moi) {
    // Built on the worker's own thread, so its converter and ring are never used by another
    // thread.
    OutilsDeLecture Outils(JeuDesNoms_, ArretDemande_, Abandon_, AvecAnneau_);
    std::unique_lock Verrou(Acces_);
    for (;;) {
        if (Fin_) return;
        // A worker rests when the queue is empty or too many are active. For example, if Permis
        // drops from 4 to 2, two workers finish their current job and rest (4>2, 3>2), and the
        // third does not (2>2 is false).
        if (Travaux_.empty() || EnTravail_ > Regulation_.Permis()) {
            --EnTravail_;
            Moi.Reveille = false;
            AuRepos_.push_back(&Moi);
            Moi.Reveil.wait(Verrou, [&] { return Moi.Reveille || Fin_; });
            continue;
        }
        std::shared_ptr<Travail> T = std::move(Travaux_.front());
        Travaux_.pop_front();
        // The job runs without the lock, so Soumettre and the other workers are not held up.
        Verrou.unlock();
        const double Occupation = ExecuterEtMesurer(*T, Outils);
        const Travail* const Fait = T.get();
        // Only the address is kept for the Attendu_ test. Releasing the reference here means that,
        // if it was the last one, the job is destroyed outside the lock.
        T.reset();
        Verrou.lock();
        // Sous le verrou : l'appelant qui a vu Fini faux attend déjà, l'avis ne se perd pas.
        if (Fait == Attendu_) Termine_.notify_one();
        // Other workers are woken or started here only when Noter returns true.
        if (Regulation_.Noter(Occupation)) Reveiller();
    }
}

}  // namespace catalogue
