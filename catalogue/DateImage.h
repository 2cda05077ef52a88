// Date d'une image : date de prise de vue, sinon date de modification du fichier.
#pragma once

#include <optional>
#include <string>

#include "catalogue/DateHeure.h"
#include "catalogue/entetes/FormatsImage.h"

namespace catalogue {

class LecteurEnTete;

// Ouvre une entrée d'un dossier pour en lire l'en-tête : sans bloquer (un tube mis à sa place
// entre le listage et l'ouverture rend la main), sans devenir le terminal du processus.
int OuvrirImage(int Dossier, const char* Nom);

// Date de prise de vue en heure locale ; rien quand l'en-tête n'en donne pas. Le format
// est celui de l'extension du nom, JPEG pour un nom qui n'en a pas d'image.
std::optional<DateHeure> LireDatePriseDeVue(const std::string& NomFichier);
// Date de l'image ; rien quand il n'y en a aucune.
std::optional<DateHeure> LireDateImage(const std::string& NomFichier);
// Même date pour une entrée d'un dossier ouvert ; Type est son d_type (DT_UNKNOWN si
// inconnu), qui évite un stat avant d'ouvrir un fichier ordinaire. Le lecteur (un par
// parcours) prête son tampon.
std::optional<DateHeure> LireDateImageDans(int Dossier, const char* Nom, unsigned char Type,
                                           FormatImage Format, LecteurEnTete& Lecteur);
// Même date pour un fichier ordinaire que l'appelant vient d'ouvrir (il est lu depuis son
// début), et qu'il garde et ferme.
std::optional<DateHeure> LireDateImageOuverte(int Fichier, FormatImage Format,
                                              LecteurEnTete& Lecteur);

}  // namespace catalogue
