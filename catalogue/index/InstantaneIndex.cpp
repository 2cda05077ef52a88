/*
 * Collects per-folder notes for writing and holds the index lines in a vector kept sorted by
 * folder. Lines are appended with Ajouter and sorted once by Ranger. After that, each lookup is a
 * binary search that hands the line's raw value to EntreesDeLaLigne or NombreDEntreesAnnonce.
 */
#include "catalogue/index/InstantaneIndex.h"

#include <algorithm>
#include <iterator>

namespace catalogue {

void NotesIndex::Prendre(NotesDuDossier&& DuLot) {
    // Empty notes are dropped here, so Vides and ParDossier never meet a batch that carries
    // nothing.
    if (!DuLot.Vides()) Dossiers.push_back(std::move(DuLot));
}

std::vector<std::span<const NotesDuDossier>> NotesIndex::ParDossier() const {
    std::vector<std::span<const NotesDuDossier>> Suites;
    // Only neighbouring notes with the same folder form one span: notes for A, A, B, A give three
    // spans (A×2, B, A), not two.
    for (std::size_t Debut = 0; Debut < Dossiers.size();) {
        std::size_t Fin = Debut + 1;
        while (Fin < Dossiers.size() && Dossiers[Fin].Dossier == Dossiers[Debut].Dossier) ++Fin;
        Suites.emplace_back(Dossiers.data() + Debut, Fin - Debut);
        Debut = Fin;
    }
    return Suites;
}

bool NotesIndex::Vides() const {
    return std::all_of(Dossiers.begin(), Dossiers.end(),
                       [](const NotesDuDossier& D) { return D.Vides(); });
}

void InstantaneIndex::Ajouter(std::string_view Dossier, std::string_view Valeur,
                              std::int64_t Controle) {
    Lignes_.push_back({std::string(Dossier), std::string(Valeur), Controle});
}

void InstantaneIndex::Ranger() {
    // Les dossiers viennent de la base dans l'ordre de leurs octets ; rangés sinon.
    const auto Avant = [](const Ligne& A, const Ligne& B) { return A.Dossier < B.Dossier; };
    // The sortedness check is linear, so lines that already arrive in byte order cost no sort.
    if (!std::is_sorted(Lignes_.begin(), Lignes_.end(), Avant))
        std::sort(Lignes_.begin(), Lignes_.end(), Avant);
}

const InstantaneIndex::Ligne* InstantaneIndex::Trouver(std::string_view Dossier) const {
    const auto Trouvee =
        std::lower_bound(Lignes_.begin(), Lignes_.end(), Dossier,
                         [](const Ligne& L, std::string_view D) { return L.Dossier < D; });
    // lower_bound gives the first line not before the folder, so an exact match is still needed; a
    // folder with no line yields null.
    if (Trouvee == Lignes_.end() || Trouvee->Dossier != Dossier) return nullptr;
    return &*Trouvee;
}

EntreesDuDossier InstantaneIndex::DuDossier(std::string_view Dossier) const {
    const Ligne* L = Trouver(Dossier);
    if (L == nullptr) return {};
    return EntreesDeLaLigne(Dossier, Revision_, L->Valeur, L->Controle);
}

std::size_t InstantaneIndex::EntreesAnnoncees(std::string_view Dossier) const {
    const Ligne* L = Trouver(Dossier);
    return L == nullptr ? 0 : NombreDEntreesAnnonce(L->Valeur);
}

}  // namespace catalogue
