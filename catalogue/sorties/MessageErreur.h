// Règle du point final des messages d'erreur affichés à l'utilisateur.
#pragma once

#include <string>

namespace catalogue {

// Ajoute "." quand le dernier caractère a un code supérieur à celui du point :
// "...introuvable." et "...)" restent tels quels, "...refusé" prend un point.
std::string AppliquerRegleDuPoint(std::string Message);

}  // namespace catalogue
