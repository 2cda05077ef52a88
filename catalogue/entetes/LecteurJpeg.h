// Lecteur des dates d'en-tête JPEG (EXIF, IPTC, XMP), segment par segment
// jusqu'au début de l'image compressée, jamais au-delà.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "catalogue/entetes/EnTeteImage.h"

namespace catalogue {

class SourceOctets;

// Lecture d'un en-tête en mémoire (octets du début du fichier).
EnTeteImage LireEnTeteJpeg(std::span<const std::uint8_t> Octets);

// Segments d'un JPEG lus dans une source, du début (SOI) à l'image compressée. Pour la date,
// le bloc EXIF n'est lu qu'aux places de ses IFD, et le parcours s'arrête après lui quand il
// donne la date.
EnTeteImage ParcourirSegmentsJpeg(SourceOctets& Source, Lecture Mode = Lecture::Complete);

// Tous les champs d'un en-tête en mémoire.
ChampsDates AnalyserEnTeteJpeg(std::span<const std::uint8_t> Octets);

}  // namespace catalogue
