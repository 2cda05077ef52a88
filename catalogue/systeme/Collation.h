// Ordre de tri des noms : collateur ICU de la locale de l'utilisateur, un seul par processus.
#pragma once

#include <string>
#include <string_view>

namespace catalogue {

// Locale du tri : LC_ALL, sinon LC_COLLATE, sinon LANG.
std::string NomLocaleTri();

// Clé de tri d'un nom (UTF-8, octets invalides pris comme U+FFFD) ; comparer deux
// clés octet par octet donne l'ordre des noms : celui de la locale, casse ignorée,
// accents comptés, chiffres comme caractères.
std::string CleDeTri(std::string_view Nom);

}  // namespace catalogue
