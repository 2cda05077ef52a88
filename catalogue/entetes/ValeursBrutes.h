// Valeurs brutes lues dans un en-tête, telles qu'écrites.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace catalogue {

// Texte brut d'une valeur, sans ses NUL finals.
inline std::string TexteSansNulFinal(std::span<const std::uint8_t> Octets) {
    std::size_t Taille = Octets.size();
    while (Taille > 0 && Octets[Taille - 1] == 0) --Taille;
    return {Octets.begin(), Octets.begin() + static_cast<std::ptrdiff_t>(Taille)};
}

// Seule la première valeur trouvée compte.
inline void GarderPremiere(std::optional<std::string>& Champ, std::optional<std::string> Valeur) {
    if (!Champ && Valeur) Champ = std::move(Valeur);
}

}  // namespace catalogue
