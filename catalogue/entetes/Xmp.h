// Paquet XMP, lu avec expat.
#pragma once

#include <cstdint>
#include <span>

#include "catalogue/entetes/ChampsDates.h"

namespace catalogue {

// Paquet XMP : xmp:CreateDate et exif:DateTimeOriginal, ou rien si le paquet est refusé.
// Avec ArretSurCreateDate, la lecture s'arrête au premier xmp:CreateDate valide ; vrai
// quand elle s'est arrêtée ainsi, avant la fin du paquet.
bool LirePaquetXmp(std::span<const std::uint8_t> Paquet, ChampsDatesJpeg& Champs,
                   bool ArretSurCreateDate = false);

}  // namespace catalogue
