// La date trouvée à côté d'une image dont l'en-tête n'en donne aucune : son annexe XMP, le
// JSON de Google Takeout, puis son nom, dans l'ordre des sources.
#pragma once

#include <optional>
#include <string_view>

#include "catalogue/annexes/AnnexesDuDossier.h"
#include "catalogue/dates/DateTrouvee.h"

namespace catalogue {

// Dossier : le dossier ouvert de l'image ; Annexes : ce que son listage en a gardé.
// AnneeMax : la dernière année qu'un nom peut écrire. Une annexe qui n'est pas un fichier
// ordinaire n'est jamais ouverte ; une annexe trop grande ou illisible laisse la place à la
// source suivante.
std::optional<DateTrouvee> DateDesAnnexes(int Dossier, std::string_view NomImage,
                                          const AnnexesDuDossier& Annexes, int AnneeMax);

// L'année suivant celle de l'horloge, pour AnneeMax.
int AnneeSuivante();

}  // namespace catalogue
