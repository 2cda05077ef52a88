// JPEG XL : boîtes du conteneur autour du flux de l'image.
#pragma once

#include "catalogue/entetes/EnTeteImage.h"

namespace catalogue {

class SourceOctets;

// Champs EXIF et place du paquet XMP, en clair ou compressés par Brotli ; rien pour un flux
// nu (sans conteneur, il n'a pas de métadonnées) ni pour un fichier d'une autre famille.
EnTeteImage ParcourirJxl(SourceOctets& Source);

}  // namespace catalogue
