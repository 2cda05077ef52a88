#include "catalogue/systeme/LocaleUtilisateur.h"

#include <unicode/ures.h>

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

// Pour une locale qu'il n'a pas, ICU prend celle par défaut du processus, puis sa racine :
// aucune n'est celle de l'utilisateur.
bool IcuConnaitLaLocale(const std::string& NomIcu) {
    UErrorCode Etat = U_ZERO_ERROR;
    const icu::LocalUResourceBundlePointer Donnees(ures_open(nullptr, NomIcu.c_str(), &Etat));
    return U_SUCCESS(Etat) && Etat != U_USING_DEFAULT_WARNING;
}

}  // namespace catalogue
