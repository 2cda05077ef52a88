// Lectures bornées dans un bloc d'octets non fiable : tout décalage et toute
// longueur lus dans un fichier passent par ici.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace catalogue {

// [Debut, Debut + Longueur) tient dans Taille ; jamais de somme qui déborde.
constexpr bool EstPlageDans(std::size_t Taille, std::size_t Debut, std::size_t Longueur) {
    return Debut <= Taille && Longueur <= Taille - Debut;
}

// Vue sur un bloc, avec l'ordre des octets de ses entiers.
class OctetsVerifies {
  public:
    explicit OctetsVerifies(std::span<const std::uint8_t> Octets, bool GrandBoutiste = true)
        : Octets_(Octets), GrandBoutiste_(GrandBoutiste) {}

    std::size_t Taille() const { return Octets_.size(); }
    bool GrandBoutiste() const { return GrandBoutiste_; }

    std::optional<std::span<const std::uint8_t>> Plage(std::size_t Debut,
                                                       std::size_t Longueur) const {
        if (!EstPlageDans(Octets_.size(), Debut, Longueur)) return std::nullopt;
        return Octets_.subspan(Debut, Longueur);
    }

    // Le reste du bloc à partir de Debut (vide au-delà de la fin).
    std::span<const std::uint8_t> Suite(std::size_t Debut) const {
        return Debut <= Octets_.size() ? Octets_.subspan(Debut) : std::span<const std::uint8_t>{};
    }

    std::optional<std::uint8_t> Lire8(std::size_t Debut) const {
        const auto P = Plage(Debut, 1);
        if (!P) return std::nullopt;
        return (*P)[0];
    }

    std::optional<std::uint16_t> Lire16(std::size_t Debut) const {
        const auto P = Plage(Debut, 2);
        if (!P) return std::nullopt;
        const unsigned A = (*P)[0], B = (*P)[1];
        return static_cast<std::uint16_t>(GrandBoutiste_ ? (A << 8) | B : (B << 8) | A);
    }

    std::optional<std::uint32_t> Lire32(std::size_t Debut) const {
        const auto P = Plage(Debut, 4);
        if (!P) return std::nullopt;
        std::uint32_t Valeur = 0;
        for (std::size_t I = 0; I < 4; ++I) {
            const std::size_t J = GrandBoutiste_ ? I : 3 - I;
            Valeur = (Valeur << 8) | (*P)[J];
        }
        return Valeur;
    }

    // Les octets en Debut sont exactement Signature.
    bool Commence(std::size_t Debut, std::string_view Signature) const {
        const auto P = Plage(Debut, Signature.size());
        if (!P) return false;
        for (std::size_t I = 0; I < Signature.size(); ++I)
            if ((*P)[I] != static_cast<std::uint8_t>(Signature[I])) return false;
        return true;
    }

  private:
    std::span<const std::uint8_t> Octets_;
    bool GrandBoutiste_;
};

}  // namespace catalogue
