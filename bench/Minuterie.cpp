#include "Minuterie.h"

#include <sys/prctl.h>

#include <algorithm>

namespace partage {

Minuterie::Minuterie(Horloge::duration Delai) : Delai_(Delai) {}

Minuterie::~Minuterie() { Arreter(); }

void Minuterie::Demarrer() {
    const std::lock_guard Garde(Verrou_);
    if (!Fil_.joinable() && !Fin_) Fil_ = std::thread([this] { Tourner(); });
}

bool Minuterie::PlusTard(const Attente& A, const Attente& B) {
    if (A.Echeance != B.Echeance) return A.Echeance > B.Echeance;
    return A.Ordre > B.Ordre;
}

void Minuterie::Programmer(std::function<void()> Envoi) {
    std::unique_lock Garde(Verrou_);
    if (Fin_ || !Fil_.joinable()) {
        // Plus de fil pour attendre : répondre tout de suite vaut mieux que jamais.
        Garde.unlock();
        Envoi();
        ++Envoyees_;
        return;
    }
    Tas_.push_back({Horloge::now() + Delai_, Ordre_++, std::move(Envoi)});
    std::push_heap(Tas_.begin(), Tas_.end(), PlusTard);
    if (Tas_.size() > EnVolMax_) EnVolMax_ = Tas_.size();
    // Le fil ne dort plus assez court que si la nouvelle échéance passe en tête.
    if (Tas_.front().Ordre == Ordre_ - 1) Reveil_.notify_one();
}

void Minuterie::Arreter() {
    {
        const std::lock_guard Garde(Verrou_);
        Fin_ = true;
    }
    Reveil_.notify_one();
    if (Fil_.joinable()) Fil_.join();
}

void Minuterie::Tourner() {
    // Réveil à la microseconde près plutôt qu'avec les 50 µs de marge par défaut.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    std::vector<std::function<void()>> Echues;
    std::unique_lock Garde(Verrou_);
    for (;;) {
        const Horloge::time_point Maintenant = Horloge::now();
        while (!Tas_.empty() && (Fin_ || Tas_.front().Echeance <= Maintenant)) {
            std::pop_heap(Tas_.begin(), Tas_.end(), PlusTard);
            Echues.push_back(std::move(Tas_.back().Envoi));
            Tas_.pop_back();
        }
        if (!Echues.empty()) {
            // Envoyées hors du verrou : les requêtes qui arrivent ne les attendent pas.
            Garde.unlock();
            for (const std::function<void()>& Envoi : Echues) Envoi();
            Envoyees_ += Echues.size();
            Echues.clear();
            Garde.lock();
            continue;
        }
        if (Fin_) return;
        if (Tas_.empty())
            Reveil_.wait(Garde);
        else
            Reveil_.wait_until(Garde, Tas_.front().Echeance);
    }
}

}  // namespace partage
