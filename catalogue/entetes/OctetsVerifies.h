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
        return Entier16(P->first<2>(), GrandBoutiste_);
    }

    std::optional<std::uint32_t> Lire32(std::size_t Debut) const {
        const auto P = Plage(Debut, 4);
        if (!P) return std::nullopt;
        return Entier32(P->first<4>(), GrandBoutiste_);
    }

    // Entiers d'octets dont la taille est déjà sûre (une entrée d'IFD lue d'un bloc).
    static std::uint16_t Entier16(std::span<const std::uint8_t, 2> P, bool GrandBoutiste) {
        const unsigned A = P[0], B = P[1];
        return static_cast<std::uint16_t>(GrandBoutiste ? (A << 8) | B : (B << 8) | A);
    }

    static std::uint32_t Entier32(std::span<const std::uint8_t, 4> P, bool GrandBoutiste) {
        const std::uint32_t A = P[0], B = P[1], C = P[2], D = P[3];
        return GrandBoutiste ? A << 24 | B << 16 | C << 8 | D : D << 24 | C << 16 | B << 8 | A;
    }

    // Les tailles sur 64 bits des boîtes ISOBMFF.
    std::optional<std::uint64_t> Lire64(std::size_t Debut) const {
        if (!Plage(Debut, 8)) return std::nullopt;
        const auto Haut = Lire32(GrandBoutiste_ ? Debut : Debut + 4);
        const auto Bas = Lire32(GrandBoutiste_ ? Debut + 4 : Debut);
        if (!Haut || !Bas) return std::nullopt;
        return std::uint64_t{*Haut} << 32 | *Bas;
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
