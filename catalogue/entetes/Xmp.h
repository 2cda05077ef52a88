// Paquet XMP, lu avec expat.
#pragma once

#include <cstdint>
#include <span>

#include "catalogue/entetes/ChampsDates.h"
#include "catalogue/entetes/DatesEnTete.h"

namespace catalogue {

// Paquet XMP : ajoute à Champs le xmp:CreateDate et l'exif:DateTimeOriginal qui y manquent,
// rien si le paquet est refusé. Avec ArretSur, la lecture s'arrête dès que cette lecture
// donne une date des valeurs du paquet ; vrai quand elle s'est arrêtée ainsi, avant la fin :
// une lecture entière peut ensuite compléter les champs.
bool LirePaquetXmp(std::span<const std::uint8_t> Paquet, ChampsDates& Champs,
                   LectureDeDate ArretSur = nullptr);

}  // namespace catalogue
