// Date d'une image : date de prise de vue, sinon date de modification du fichier.
#pragma once

#include <string>

#include "catalogue/DateHeure.h"

namespace catalogue {

class LecteurEnTeteJpeg;

// Vrai avec la date de prise de vue en heure locale, sinon faux et la date zéro.
bool LireDatePriseDeVue(const std::string& NomFichier, DateHeure& DatePriseDeVue);
// Vrai avec la date de l'image ; faux et la date zéro quand il n'y en a aucune.
bool LireDateImage(const std::string& NomFichier, DateHeure& DateImage);
// Variante qui réutilise le tampon d'un lecteur (un par parcours).
bool LireDateImage(const std::string& NomFichier, DateHeure& DateImage, LecteurEnTeteJpeg& Lecteur);
// Même date pour une entrée d'un dossier ouvert ; Type est son d_type (DT_UNKNOWN si
// inconnu), qui évite un stat avant d'ouvrir un fichier ordinaire.
bool LireDateImageDans(int Dossier, const char* Nom, unsigned char Type, DateHeure& DateImage,
                       LecteurEnTeteJpeg& Lecteur);
// Même date pour un fichier ordinaire déjà ouvert, que l'appelant garde et ferme.
bool LireDateImageOuverte(int Fichier, DateHeure& DateImage, LecteurEnTeteJpeg& Lecteur);

}  // namespace catalogue
