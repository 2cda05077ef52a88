// Forme affichable d'un nom dans la liste arborescente.
#pragma once

#include <string>
#include <string_view>

namespace catalogue {

// Chaque caractère de U+0000 à U+001F, U+007F et chaque commande bidirectionnelle devient
// U+FFFD ; le reste, même invalide en UTF-8, est gardé octet pour octet.
std::string NomAffichable(std::string_view Nom);
void AjouterNomAffichable(std::string& Texte, std::string_view Nom);

}  // namespace catalogue
