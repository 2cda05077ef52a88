// WebP : morceaux RIFF.
#pragma once

#include "catalogue/entetes/EnTeteImage.h"

namespace catalogue {

class SourceOctets;

// Champs EXIF et IPTC, et place du paquet XMP ; rien pour un fichier d'une autre famille.
EnTeteImage ParcourirWebP(SourceOctets& Source);

}  // namespace catalogue
