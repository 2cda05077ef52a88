// RAF de Fujifilm : le JPEG inclus.
#pragma once

#include "catalogue/entetes/EnTeteImage.h"

namespace catalogue {

class SourceOctets;

// Champs EXIF et IPTC, et place du paquet XMP ; rien pour un fichier d'une autre famille.
EnTeteImage ParcourirRaf(SourceOctets& Source, Lecture Mode = Lecture::Complete);

}  // namespace catalogue
