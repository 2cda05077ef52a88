// Ressources Photoshop et jeux IPTC.
#pragma once

#include <cstdint>
#include <span>

#include "catalogue/entetes/ChampsDates.h"

namespace catalogue {

// Ressources Photoshop d'un segment APP13 (après "Photoshop 3.0\0") : jeux IPTC 2:55 et 2:60.
void LireRessourcesPhotoshop(std::span<const std::uint8_t> Ressources, ChampsDates& Champs);
// Jeux IPTC seuls, sans ressource autour (étiquette 33723 d'un TIFF).
void LireJeuxIptc(std::span<const std::uint8_t> Jeux, ChampsDates& Champs);

}  // namespace catalogue
