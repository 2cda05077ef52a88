/*
 * Builds a file's identity key from its stat state. The size and inode are copied, and the
 * modification and status-change times are each folded into one signed nanosecond count;
 * non-regular files and times that count cannot hold are refused.
 */
#include "catalogue/index/CleFichier.h"

#include <limits>

namespace catalogue {

namespace {

std::optional<std::int64_t> EnNanosecondes(const timespec& Date) {
    constexpr std::int64_t ParSeconde = 1000000000;
    // One second of margin lets the nanoseconds still be added without overflow: 9223372035 s
    // times 10^9 plus 999999999 stays below the int64 maximum, and the negative side is bounded
    // the same way.
    constexpr std::int64_t SecondesMax = std::numeric_limits<std::int64_t>::max() / ParSeconde - 1;
    const auto Secondes = static_cast<std::int64_t>(Date.tv_sec);
    if (Secondes > SecondesMax || Secondes < -SecondesMax) return std::nullopt;
    if (Date.tv_nsec < 0 || Date.tv_nsec >= ParSeconde) return std::nullopt;
    return Secondes * ParSeconde + static_cast<std::int64_t>(Date.tv_nsec);
}

}  // namespace

// If either time is out of range, the whole key is absent.
std::optional<CleFichier> CleDe(const EtatFichier& Etat) {
    if (!Etat.Ordinaire()) return std::nullopt;
    const auto Modification = EnNanosecondes(Etat.Modification);
    const auto Changement = EnNanosecondes(Etat.Changement);
    if (!Modification || !Changement) return std::nullopt;
    return CleFichier{Etat.Taille, *Modification, *Changement, Etat.Inode};
}

}  // namespace catalogue
