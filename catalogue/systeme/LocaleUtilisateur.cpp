#include "catalogue/systeme/LocaleUtilisateur.h"

#include <cstdlib>

namespace catalogue {

std::string NomLocaleUtilisateur(const char* VariableCategorie) {
    for (const char* Variable : {"LC_ALL", VariableCategorie, "LANG"}) {
        const char* Valeur = std::getenv(Variable);
        if (Valeur != nullptr && *Valeur != '\0') return Valeur;
    }
    return {};
}

std::string LangueEtPays(const std::string& NomLocale) {
    std::string Nom = NomLocale.substr(0, NomLocale.find_first_of(".@"));
    if (Nom == "C" || Nom == "POSIX") Nom.clear();
    return Nom;
}

}  // namespace catalogue
