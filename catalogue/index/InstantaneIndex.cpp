#include "catalogue/index/InstantaneIndex.h"

#include <algorithm>
#include <iterator>

namespace catalogue {

void NotesIndex::Prendre(NotesDuDossier&& DuLot) {
    if (DuLot.Vides()) return;
    if (Dossiers.empty() || Dossiers.back().Dossier != DuLot.Dossier) {
        Dossiers.push_back(std::move(DuLot));
        return;
    }
    NotesDuDossier& Dernier = Dossiers.back();
    std::move(DuLot.Nouvelles.begin(), DuLot.Nouvelles.end(),
              std::back_inserter(Dernier.Nouvelles));
    std::move(DuLot.Revues.begin(), DuLot.Revues.end(), std::back_inserter(Dernier.Revues));
}

bool NotesIndex::Vides() const {
    return std::all_of(Dossiers.begin(), Dossiers.end(),
                       [](const NotesDuDossier& D) { return D.Vides(); });
}

void InstantaneIndex::Ajouter(std::string_view Dossier, std::string_view Valeur,
                              std::int64_t Controle) {
    Lignes_.push_back({Octets_.size(), Dossier.size(), Valeur.size(), Controle});
    Octets_.append(Dossier);
    Octets_.append(Valeur);
}

void InstantaneIndex::Ranger() {
    Dossiers_.reserve(Lignes_.size());
    for (const Ligne& L : Lignes_) {
        const std::string_view Valeur = ValeurDe(L);
        if (ControleDuDossier(DossierDe(L), Revision_, Valeur) != L.Controle) continue;
        if (auto Entrees = EntreesDuDossier::Lire(Valeur))
            Dossiers_.push_back({DossierDe(L), std::move(*Entrees)});
    }
    Lignes_ = {};
    // Les dossiers viennent de la base dans l'ordre de leurs octets ; rangés sinon.
    const auto Avant = [](const DossierLu& A, const DossierLu& B) { return A.Dossier < B.Dossier; };
    if (!std::is_sorted(Dossiers_.begin(), Dossiers_.end(), Avant))
        std::sort(Dossiers_.begin(), Dossiers_.end(), Avant);
}

const EntreesDuDossier& InstantaneIndex::DuDossier(std::string_view Dossier) const {
    static const EntreesDuDossier Aucune;
    const auto Trouve =
        std::lower_bound(Dossiers_.begin(), Dossiers_.end(), Dossier,
                         [](const DossierLu& L, std::string_view D) { return L.Dossier < D; });
    if (Trouve == Dossiers_.end() || Trouve->Dossier != Dossier) return Aucune;
    return Trouve->Entrees;
}

}  // namespace catalogue
