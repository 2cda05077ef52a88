// TIFF, DNG et bruts TIFF : IFD0 et IFD Exif.
#pragma once

#include "catalogue/entetes/EnTeteImage.h"

namespace catalogue {

class SourceOctets;

// Champs EXIF et IPTC, et place du paquet XMP ; rien pour un fichier d'une autre famille.
EnTeteImage ParcourirTiff(SourceOctets& Source);

}  // namespace catalogue
