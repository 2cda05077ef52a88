// Le type d'un système de fichiers (f_type de statfs) parmi des nombres magiques.
#pragma once

#include <sys/statfs.h>

#include <algorithm>
#include <cstdint>
#include <span>

namespace catalogue {

// f_type tronqué à 32 bits : sur une machine 32 bits il est signé, et EFIVARFS_MAGIC négatif.
inline bool TypeParmi(const struct statfs& Systeme, std::span<const std::uint32_t> Magiques) {
    const auto Type = static_cast<std::uint32_t>(Systeme.f_type);
    return std::find(Magiques.begin(), Magiques.end(), Type) != Magiques.end();
}

}  // namespace catalogue
