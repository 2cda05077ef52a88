// Ce que les parcours nus lisent de chaque fichier : les 64 premiers Kio, où un appareil
// range son en-tête Exif.
#pragma once

#include <cstddef>

namespace bancs {

constexpr std::size_t TailleLue = 64u * 1024u;

}  // namespace bancs
