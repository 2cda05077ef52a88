#include "catalogue/lecture/TamponsDuGroupe.h"

#include <algorithm>

namespace catalogue {

namespace {

// Assez pour les suites de quelques images ; une suite plus longue a son propre bloc.
constexpr std::size_t TailleDUnBloc = std::size_t{96} * 1024;

}  // namespace

std::span<std::uint8_t> PlacesDesSuites::Prendre(std::size_t Taille) {
    for (; Bloc_ < Blocs_.size(); ++Bloc_, Pris_ = 0) {
        Bloc& B = Blocs_[Bloc_];
        if (B.Taille - Pris_ >= Taille) {
            const std::span<std::uint8_t> Place(B.Octets.get() + Pris_, Taille);
            Pris_ += Taille;
            return Place;
        }
    }
    const std::size_t Neuf = std::max(Taille, TailleDUnBloc);
    // Sans valeur initiale : aucune page touchée avant la lecture.
    // NOLINTNEXTLINE(modernize-avoid-c-arrays)
    Blocs_.push_back({std::make_unique_for_overwrite<std::uint8_t[]>(Neuf), Neuf});
    Bloc_ = Blocs_.size() - 1;
    Pris_ = Taille;
    return {Blocs_.back().Octets.get(), Taille};
}

}  // namespace catalogue
