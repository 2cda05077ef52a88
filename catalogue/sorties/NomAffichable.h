// Forme affichable d'un nom : dans la liste arborescente, et dans un message d'erreur.
#pragma once

#include <string>
#include <string_view>

namespace catalogue {

// Chaque caractère de commande (U+0000 à U+001F, U+007F à U+009F), chaque séparateur de
// ligne ou de paragraphe (U+2028, U+2029) et chaque commande bidirectionnelle devient
// U+FFFD ; le reste, même invalide en UTF-8, est gardé octet pour octet.
std::string NomAffichable(std::string_view Nom);
void AjouterNomAffichable(std::string& Texte, std::string_view Nom);

// Un chemin tel que la liste de la même locale en montre les noms : chacun lu dans le jeu
// de la locale (JeuDesNoms), puis sous sa forme affichable. Un message finit sur un
// terminal comme la liste.
std::string CheminPourMessage(std::string_view Chemin);

}  // namespace catalogue
