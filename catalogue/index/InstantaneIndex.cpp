#include "catalogue/index/InstantaneIndex.h"

#include <algorithm>
#include <iterator>

namespace catalogue {

void NotesIndex::Prendre(NotesIndex&& Autres) {
    std::move(Autres.Nouvelles.begin(), Autres.Nouvelles.end(), std::back_inserter(Nouvelles));
    std::move(Autres.Revues.begin(), Autres.Revues.end(), std::back_inserter(Revues));
    Autres.Nouvelles.clear();
    Autres.Revues.clear();
}

void InstantaneIndex::Ajouter(std::string_view Chemin, const EntreeIndex& Entree) {
    Entrees_.push_back({Chemins_.size(), Chemin.size(), Entree});
    Chemins_.append(Chemin);
}

void InstantaneIndex::Ranger() {
    // Les chemins viennent de la base dans l'ordre de leurs octets ; rangés sinon.
    const auto Avant = [this](const Place& A, const Place& B) { return CheminDe(A) < CheminDe(B); };
    if (!std::is_sorted(Entrees_.begin(), Entrees_.end(), Avant))
        std::sort(Entrees_.begin(), Entrees_.end(), Avant);
}

const EntreeIndex* InstantaneIndex::Chercher(std::string_view Chemin) const {
    const auto Trouve =
        std::lower_bound(Entrees_.begin(), Entrees_.end(), Chemin,
                         [this](const Place& P, std::string_view C) { return CheminDe(P) < C; });
    if (Trouve == Entrees_.end() || CheminDe(*Trouve) != Chemin) return nullptr;
    return &Trouve->Entree;
}

}  // namespace catalogue
