// Première phase d'un parcours : chaque dossier listé une seule fois, plusieurs à la fois
// par les fils de la réserve, rangé dans l'arbre en mémoire avec ses entrées triées.
#pragma once

#include <functional>

#include "catalogue/TypesCatalogue.h"
#include "catalogue/entetes/FormatsImage.h"
#include "catalogue/index/IndexDuParcours.h"
#include "catalogue/lecture/ReserveDeFils.h"
#include "catalogue/parcours/ArbreEnMemoire.h"

namespace catalogue {

// Liste tout l'arbre sous sa racine, avec les fichiers des familles retenues, et, AvecAnnexes,
// ceux qui peuvent être l'annexe d'une image (AnnexesDuDossier). Chaque dossier rangé
// est compté (DossiersTrouves) et signalé sur le fil appelant. Lève EArretDemande quand le suivi
// demande l'arrêt. PremierContenu, si elle est donnée, est appelée une fois sur le fil appelant
// dès qu'un dossier rangé a une image ou un sous-dossier. IndexOuvert, si elle est donnée, rend
// l'index du parcours (nul : aucun) : un dossier listé quand il est déjà lu a ses images
// connues datées sur-le-champ (ArbreEnMemoire, Connues), et ce qui en a été servi lui est noté.
void ListerArbre(ArbreEnMemoire& Arbre, ReserveDeFils& Reserve, FormatsRetenus Retenus,
                 const SuiviCatalogue* Suivi, Progression& Compte, bool AvecAnnexes = false,
                 std::function<void()> PremierContenu = nullptr,
                 const std::function<IndexDuParcours*()>& IndexOuvert = nullptr);

}  // namespace catalogue
