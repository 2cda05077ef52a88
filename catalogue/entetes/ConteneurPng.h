// PNG : morceaux avant et après les données de l'image.
#pragma once

#include "catalogue/entetes/EnTeteImage.h"

namespace catalogue {

class SourceOctets;

// Champs EXIF et IPTC, et place du paquet XMP ; rien pour un fichier d'une autre famille.
// Pour la date seule, un eXIf qui la donne avant l'image dispense de lire après.
EnTeteImage ParcourirPng(SourceOctets& Source, Lecture Mode);

}  // namespace catalogue
