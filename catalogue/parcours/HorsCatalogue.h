// Ce qu'un dossier contient qui n'est jamais une photographie, quel que soit son nom : les
// vignettes qu'un NAS range à côté des images, les doubles de ressources d'un Mac.
#pragma once

#include <string_view>

#include "catalogue/systeme/ListageDossier.h"

namespace catalogue {

// Dossier de vignettes d'un NAS (Synology, QNAP) : ni listé, ni parcouru.
bool EstDossierDeVignettes(std::string_view Nom);

// Fichier AppleDouble (« ._NOM ») du dossier ouvert : seuls ces noms sont ouverts, pour leurs
// quatre premiers octets ; un « ._NOM » d'un autre contenu reste une image.
bool EstDoubleApple(int Dossier, const EntreeDossier& Fichier);

}  // namespace catalogue
