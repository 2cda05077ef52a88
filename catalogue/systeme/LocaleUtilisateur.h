// Locale de l'utilisateur, lue dans l'environnement comme le fait setlocale.
#pragma once

#include <string>

namespace catalogue {

// LC_ALL, sinon la variable de la catégorie (LC_COLLATE, LC_TIME, LC_CTYPE), sinon LANG ;
// une variable vide compte comme absente.
std::string NomLocaleUtilisateur(const char* VariableCategorie);

// Langue et pays d'un nom de locale ("fr_FR.UTF-8@euro" donne "fr_FR") ; vide pour
// C, POSIX ou un nom vide.
std::string LangueEtPays(const std::string& NomLocale);

// ICU a des données pour cette locale ("fr_FR") et ne lui substitue pas une autre.
bool IcuConnaitLaLocale(const std::string& NomIcu);

}  // namespace catalogue
