// Chemins : forme absolue lexicale et découpage des noms.
#pragma once

#include <string>
#include <string_view>

namespace catalogue {

// Forme absolue : relative à partir du dossier courant, ".", ".." et "/" répétés
// résolus sans suivre les liens, sans "/" final sauf pour "/".
// Lève EInOutArgumentException (NUL) ou EPathTooLongException (PATH_MAX).
std::string CheminComplet(std::string_view Chemin);
// Même forme, mais une chaîne vide au lieu d'une erreur.
std::string CheminCompletOuVide(std::string_view Chemin) noexcept;

// Nom d'une entrée : ce qui suit le dernier "/".
std::string_view NomDe(std::string_view Chemin) noexcept;

// Chemin d'un dossier, "/" et un nom, sans doubler le "/".
std::string Joindre(std::string_view Dossier, std::string_view Nom);

}  // namespace catalogue
