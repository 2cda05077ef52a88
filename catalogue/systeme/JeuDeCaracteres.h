// Jeu de caractères de la locale de l'utilisateur, et conversion d'un texte UTF-8 vers lui.
#pragma once

#include <string>
#include <string_view>

namespace catalogue {

// "UTF-8", un nom compris par ICU ("ISO-8859-1"...), ou "windows-1252" pour les locales
// C et POSIX.
std::string JeuDeCaracteresUtilisateur();

// Vrai quand le texte est de l'UTF-8 valide.
bool EstUtf8Valide(std::string_view Texte);

// "utf8", "UTF-8", "utf_8" : les graphies que l'on rencontre dans les noms de locale.
bool EstJeuUtf8(std::string_view Jeu);

// Texte UTF-8 converti vers Jeu, suivi de Suite (ASCII) ; un caractère absent du jeu
// devient "?", une séquence qui n'est pas de l'UTF-8 garde ses octets. Lève
// EArgumentException pour un jeu inconnu d'ICU.
std::string ConvertirDepuisUtf8(std::string_view Texte, std::string_view Suite,
                                const std::string& Jeu);

}  // namespace catalogue
