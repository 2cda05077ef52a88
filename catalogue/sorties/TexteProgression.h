// Textes de progression et de fin d'un parcours, les mêmes pour la fenêtre et la ligne de
// commande ; les nombres groupés comme le fait la locale des nombres de l'utilisateur.
#pragma once

#include <cstdint>
#include <string>

#include "catalogue/TypesCatalogue.h"

namespace catalogue {

// Locale des nombres de l'utilisateur : LC_ALL, sinon LC_NUMERIC, sinon LANG.
std::string NomLocaleNombres();

// Nombre écrit avec les groupes de chiffres de la locale ("fr_FR.UTF-8" : 1 234 avec
// U+202F) ; sans groupes sous C, POSIX ou une locale qu'ICU n'a pas.
std::string NombreGroupe(std::uint64_t Nombre, const std::string& NomLocale);

// "Dossiers trouvés : N" pendant la passe de profondeur, puis
// "Dossiers lus : N sur TOTAL — images lues : M".
std::string TexteProgression(const Progression& Compte,
                             const std::string& NomLocale = NomLocaleNombres());

// "M images dans N dossiers", au singulier pour 0 et 1.
std::string TexteResume(std::uint64_t Images, std::uint64_t Dossiers,
                        const std::string& NomLocale = NomLocaleNombres());

}  // namespace catalogue
