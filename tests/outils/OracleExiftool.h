// exiftool, oracle des lecteurs des formats autres que JPEG : les valeurs de date qu'il lit
// dans un fichier, ramenées à la forme brute de nos champs.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "catalogue/entetes/ChampsDates.h"

namespace tests {

// « Groupe:Étiquette » (ExifIFD:DateTimeOriginal, IFD0:DateTimeOriginal, IPTC:DateCreated,
// XMP-xmp:CreateDate...) → première valeur qu'exiftool lit, sans conversion d'affichage (-n).
std::map<std::string, std::string> ValeursExiftool(const std::string& Chemin);
// Les mêmes, pour les étiquettes et options données (« -Keys:CreationDate », « -api ... »).
std::map<std::string, std::string> ValeursExiftool(const std::string& Chemin,
                                                   const std::vector<std::string>& Options);

// Les champs que nos lecteurs remplissent, selon exiftool. Les dates IPTC et XMP, qu'exiftool
// écrit à la façon EXIF, sont remises dans leur forme du fichier (AAAAMMJJ, HHMMSS±HHMM,
// ISO 8601). La date de l'IFD0 d'un fichier TIFF/EP sans date dans l'IFD Exif compte comme
// DateTimeOriginal.
catalogue::ChampsDates ChampsSelonExiftool(const std::string& Chemin);

}  // namespace tests
