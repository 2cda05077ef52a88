/*
 * Builds progress and summary texts, with every count grouped by NombreGroupe for a locale name. A
 * locale that is empty, rejected, or fails to format leaves plain digits.
 */
#include "catalogue/sorties/TexteProgression.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include "catalogue/systeme/LocaleUtilisateur.h"

namespace catalogue {

namespace {

// En français, 0 et 1 gardent le singulier.
std::string Compter(std::uint64_t Nombre, const char* Singulier, const char* Pluriel,
                    const std::string& NomLocale) {
    // 0 and 1 take the singular: a count of 1 gives "1 image", and 1234 gives the grouped number
    // followed by "images".
    return NombreGroupe(Nombre, NomLocale) + ' ' + (Nombre < 2 ? Singulier : Pluriel);
}

}  // namespace

std::string NomLocaleNombres() { return NomLocaleUtilisateur("LC_NUMERIC"); }

std::string NombreGroupe(std::uint64_t Nombre, const std::string& NomLocale) {
    const std::string LanguePays = LangueEtPays(NomLocale);
    if (LanguePays.empty()) return std::to_string(Nombre);
    const icu::Locale Locale(LanguePays.c_str());
    // A bogus locale, or one that IcuConnaitLaLocale rejects, gives plain digits.
    if (Locale.isBogus() || !IcuConnaitLaLocale(Locale.getName())) return std::to_string(Nombre);
    UErrorCode Etat = U_ZERO_ERROR;
    // Un uint64_t au-delà de INT64_MAX passe par son texte décimal, sans perte.
    const icu::number::FormattedNumber Forme =
        icu::number::NumberFormatter::withLocale(Locale).formatDecimal(
            std::to_string(Nombre).c_str(), Etat);
    std::string Texte;
    // Etat carries over from formatDecimal, so a single check after toString covers both steps.
    const icu::UnicodeString Unicode = Forme.toString(Etat);
    if (U_FAILURE(Etat)) return std::to_string(Nombre);
    Unicode.toUTF8String(Texte);
    return Texte;
}

std::string TexteProgression(const Progression& Compte, const std::string& NomLocale) {
    // During the depth pass only the count of folders found exists; afterwards the text shows
    // folders read, their total, and images read.
    if (Compte.Etape == Progression::Passe::Profondeur)
        return "Dossiers trouvés : " + NombreGroupe(Compte.DossiersTrouves, NomLocale);
    return "Dossiers lus : " + NombreGroupe(Compte.DossiersLus, NomLocale) + " sur " +
           NombreGroupe(Compte.DossiersTotal, NomLocale) +
           " — images lues : " + NombreGroupe(Compte.ImagesLues, NomLocale);
}

std::string TexteResume(std::uint64_t Images, std::uint64_t Dossiers,
                        const std::string& NomLocale) {
    return Compter(Images, "image", "images", NomLocale) + " dans " +
           Compter(Dossiers, "dossier", "dossiers", NomLocale);
}

}  // namespace catalogue
