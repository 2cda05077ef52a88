// HEIC, HEIF, AVIF et CR3 : boîtes ISOBMFF.
#pragma once

#include "catalogue/entetes/EnTeteImage.h"

namespace catalogue {

class SourceOctets;

// Champs EXIF et IPTC, et place du paquet XMP ; rien pour un fichier d'une autre famille.
EnTeteImage ParcourirIsobmff(SourceOctets& Source);

}  // namespace catalogue
