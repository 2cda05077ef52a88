/*
 * Reads one ISOBMFF box header with its declared size checked against the parent's end, and tests
 * whether a box is a uuid box with a given 16-byte identifier.
 */
#include "catalogue/entetes/BoitesIsobmff.h"

#include "catalogue/entetes/OctetsVerifies.h"
#include "catalogue/entetes/SourceOctets.h"

namespace catalogue {

std::optional<Boite> LireBoite(SourceOctets& Source, std::size_t Position, std::size_t Fin) {
    if (!EstPlageDans(Fin, Position, 8)) return std::nullopt;
    const auto EnTete = Source.Obtenir(Position, 8);
    if (!EnTete) return std::nullopt;
    const OctetsVerifies Octets(*EnTete);
    std::uint64_t Taille = *Octets.Lire32(0);
    const std::uint32_t Type = *Octets.Lire32(4);
    std::size_t Longueur = 8;
    // Size 1 means the real size is a 64-bit value right after the type, so the header grows to 16
    // bytes.
    if (Taille == 1) {
        if (!EstPlageDans(Fin, Position, 16)) return std::nullopt;
        const auto Grande = Source.Obtenir(Position + 8, 8);
        if (!Grande) return std::nullopt;
        Taille = *OctetsVerifies(*Grande).Lire64(0);
        Longueur = 16;
    } else if (Taille == 0) {
        // Jusqu'à la fin de la parente : il faut la connaître.
        if (Fin == SIZE_MAX) return std::nullopt;
        Taille = Fin - Position;
    }
    // The size must cover the header and stay inside the parent: Taille 20 at Position 100 with
    // Fin 110 is rejected.
    if (Taille < Longueur || Taille > Fin - Position) return std::nullopt;
    return Boite{Type, Position + Longueur, Position + static_cast<std::size_t>(Taille)};
}

bool EstUuid(SourceOctets& Source, const Boite& B, const IdentifiantUuid& Attendu) {
    // Content shorter than the identifier cannot match.
    if (B.Type != CodeBoite("uuid") || B.Taille() < Attendu.size()) return false;
    const auto Octets = Source.Obtenir(B.Contenu, Attendu.size());
    if (!Octets) return false;
    for (std::size_t I = 0; I < Attendu.size(); ++I)
        if ((*Octets)[I] != Attendu[I]) return false;
    return true;
}

}  // namespace catalogue
