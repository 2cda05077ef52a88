// Date d'une image : date de prise de vue, sinon date de modification du fichier.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "catalogue/dates/DateHeure.h"
#include "catalogue/dates/DateTrouvee.h"
#include "catalogue/entetes/FormatsImage.h"
#include "catalogue/systeme/OuvertureFichier.h"

namespace catalogue {

class LecteurEnTete;

// La date d'un fichier dont l'en-tête ne donne rien : celle de sa modification, quand elle se
// convertit en heure locale ; sinon date inconnue. La seule règle, lu ou servi par l'index.
std::optional<DateTrouvee> DateDeModification(const EtatFichier& Etat);

// Date de prise de vue en heure locale ; rien quand l'en-tête n'en donne pas. Le format
// est celui de l'extension du nom, JPEG pour un nom qui n'en a pas d'image.
std::optional<DateHeure> LireDatePriseDeVue(const std::string& NomFichier);
// Date de l'image ; rien quand il n'y en a aucune.
std::optional<DateHeure> LireDateImage(const std::string& NomFichier);
// Même date, telle que sa source l'a écrite, pour une entrée d'un dossier ouvert ; Type est son
// d_type (DT_UNKNOWN si inconnu), qui dit comment l'ouvrir (OuvrirPourLire). Format est la
// famille de son nom, Retenus celles du parcours, parmi lesquelles son contenu choisit
// (LecteurEnTete::LireDuDebut). Le lecteur (un par parcours) prête son tampon.
std::optional<DateTrouvee> LireDateImageDans(int Dossier, const char* Nom, unsigned char Type,
                                             FormatImage Format, FormatsRetenus Retenus,
                                             LecteurEnTete& Lecteur);
// Même date pour une entrée qu'OuvrirPourLire vient d'ouvrir (d'avance) : Ouvert est ce
// qu'elle a rendu. Une entrée dont il ne dit rien (ouverture refusée) est ouverte de nouveau.
std::optional<DateTrouvee> LireDateImageApresOuverture(const FichierOuvert& Ouvert, int Dossier,
                                                       const char* Nom, unsigned char Type,
                                                       FormatImage Format, FormatsRetenus Retenus,
                                                       LecteurEnTete& Lecteur);
// Même date pour un fichier que l'appelant vient d'ouvrir (il est lu depuis son début), et
// qu'il garde et ferme. DejaLus : les premiers octets, que l'appelant a déjà lus, la position
// du fichier derrière eux. Etat : son fstat, quand l'appelant l'a fait ; sinon il est fait
// avant toute lecture, et un fichier qui n'est pas ordinaire n'est pas lu.
std::optional<DateTrouvee> LireDateImageOuverte(int Fichier, FormatImage Format,
                                                FormatsRetenus Retenus, LecteurEnTete& Lecteur,
                                                std::span<const std::uint8_t> DejaLus = {},
                                                std::optional<EtatFichier> Etat = std::nullopt);

// Sur les premiers octets seuls, sans rien lire de plus : Manquant dit, quand l'en-tête en
// demande davantage, jusqu'où le lire avant de rappeler LireDateImageOuverte.
struct DateSurLeDebut {
    std::optional<DateTrouvee> Date;
    std::size_t Manquant = 0;
};
DateSurLeDebut LireDateSurLeDebut(int Fichier, FormatImage Format, FormatsRetenus Retenus,
                                  LecteurEnTete& Lecteur, std::span<const std::uint8_t> DejaLus,
                                  std::optional<EtatFichier> Etat = std::nullopt);

}  // namespace catalogue
