// Le catalogue : un dossier racine donne la liste arborescente et le texte CSV. La porte
// d'entrée du moteur, pour les programmes et les tests ; les types partagés sont dans
// TypesCatalogue.h.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "catalogue/TypesCatalogue.h"
#include "catalogue/sorties/SortieCatalogue.h"

namespace catalogue {

// Fils de lecture que le moteur prend quand on le laisse choisir, selon que chaque fil a
// l'anneau du noyau ou non, d'après les cœurs permis au processus (PolitiqueDesFils).
std::size_t FilsDeLectureParDefaut(bool AvecAnneau);

// Vérifie la racine puis la parcourt, donnant chaque dossier puis ses images, dans l'ordre
// du parcours, à chacune des sorties. Lève sur une racine vide, invalide ou introuvable,
// et EArretDemande quand le suivi demande l'arrêt.
void Cataloguer(const std::string& DossierRacine, std::span<SortieCatalogue* const> Sorties,
                const OptionsCatalogue& Options = {}, const SuiviCatalogue* Suivi = nullptr);

// La liste arborescente et le texte CSV (SortieListe, SortieCsv). Lève sur une racine vide,
// invalide ou introuvable, et EArretDemande quand le suivi demande l'arrêt.
TextesCatalogue ListerImagesJpeg(const std::string& DossierRacine,
                                 const OptionsCatalogue& Options = {},
                                 const SuiviCatalogue* Suivi = nullptr);

// Le fichier de l'index sous $XDG_CACHE_HOME/clicharbre/, sinon ~/.cache/clicharbre/ ; vide
// quand aucun n'est connu. À donner dans OptionsCatalogue::CheminIndex.
std::string CheminIndexParDefaut();
// Supprime l'index de ce chemin (la base et ses journaux), sans suivre de lien ; rien à
// supprimer n'est pas une faute, et rien n'est levé.
void ViderIndex(const std::string& Chemin);

// Profondeur la plus grande trouvée à partir d'un dossier (niveau de la passe : 0 pour la racine).
int CalculerProfondeurMax(const std::string& DossierCourant, int NiveauCourant);

bool EstImageJpeg(const std::string& NomFichier);

// Tri dans l'ordre de la locale de l'utilisateur, casse ignorée, par nom d'entrée.
void TrierListe(std::vector<std::string>& Liste);

}  // namespace catalogue
