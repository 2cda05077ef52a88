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
    // Les dossiers viennent de la base dans l'ordre de leurs octets ; rangés sinon.
    const auto Avant = [this](const Ligne& A, const Ligne& B) {
        return DossierDe(A) < DossierDe(B);
    };
    if (!std::is_sorted(Lignes_.begin(), Lignes_.end(), Avant))
        std::sort(Lignes_.begin(), Lignes_.end(), Avant);
}

EntreesDuDossier InstantaneIndex::DuDossier(std::string_view Dossier) const {
    const auto Trouvee =
        std::lower_bound(Lignes_.begin(), Lignes_.end(), Dossier,
                         [this](const Ligne& L, std::string_view D) { return DossierDe(L) < D; });
    if (Trouvee == Lignes_.end() || DossierDe(*Trouvee) != Dossier) return {};
    const std::string_view Valeur = ValeurDe(*Trouvee);
    if (ControleDuDossier(Dossier, Revision_, Valeur) != Trouvee->Controle) return {};
    return EntreesDuDossier::Lire(Valeur).value_or(EntreesDuDossier{});
}

}  // namespace catalogue
