// Bloc EXIF : en-tête TIFF, IFD0 et IFD Exif, où sont les dates.
#pragma once

#include <cstdint>
#include <span>

#include "catalogue/entetes/ChampsDates.h"

namespace catalogue {

class SourceOctets;

// Bloc TIFF d'un segment EXIF (après "Exif\0\0") : dates de l'IFD Exif.
void LireBlocTiff(std::span<const std::uint8_t> Tiff, ChampsDates& Champs);
// Le même bloc lu dans une source, aux seules places de ses deux IFD et de leurs valeurs :
// les mêmes champs, sans lire la vignette qui en fait souvent l'essentiel.
void LireBlocTiff(SourceOctets& Tiff, ChampsDates& Champs);
// Bloc EXIF d'un morceau PNG ou WebP : un bloc TIFF, précédé ou non de "Exif\0\0" selon
// l'outil qui l'a écrit.
void LireBlocExif(std::span<const std::uint8_t> Bloc, ChampsDates& Champs);
// Données Exif d'un élément HEIF ou d'une boîte JPEG XL : décalage sur 4 octets de l'en-tête
// TIFF, parfois précédé de "Exif\0\0", que certains écrivent aussi sans décalage.
void LireDonneesExif(std::span<const std::uint8_t> Donnees, ChampsDates& Champs);
// Bloc TIFF dont le premier IFD est lui-même un IFD Exif (le CMT2 d'un CR3).
void LireBlocIfdExif(std::span<const std::uint8_t> Tiff, ChampsDates& Champs);

}  // namespace catalogue
