/*
 * Chooses the character set in which file names that are not valid UTF-8 are read, and converts
 * such names to UTF-8 through an ICU converter. JeuDesNoms derives the set from the locale. A
 * DecodageNoms built from that set owns the converter and returns either the name's own bytes or
 * its converted form, written to a buffer the caller supplies.
 */
#include "catalogue/systeme/DecodageNoms.h"

#include <unicode/ucnv.h>

#include <cstdint>

#include "catalogue/systeme/JeuDeCaracteres.h"
#include "catalogue/systeme/LocaleUtilisateur.h"

namespace catalogue {

std::string JeuDesNoms() {
    // An unset LC_CTYPE, or C or POSIX, gives an empty set, so no converter is built.
    if (LangueEtPays(NomLocaleUtilisateur("LC_CTYPE")).empty()) return {};
    std::string Jeu = JeuDeCaracteresUtilisateur();
    // A UTF-8 locale also gives an empty set.
    return Jeu == "UTF-8" ? std::string() : Jeu;
}

void DecodageNoms::FermerConvertisseur::operator()(UConverter* Convertisseur) const {
    ucnv_close(Convertisseur);
}

DecodageNoms::DecodageNoms(const std::string& Jeu) {
    if (Jeu.empty()) return;
    UErrorCode Erreur = U_ZERO_ERROR;
    Convertisseur_.reset(ucnv_open(Jeu.c_str(), &Erreur));
    // A set that ICU does not know leaves no converter, and Texte then returns every name
    // unchanged.
    if (U_FAILURE(Erreur)) Convertisseur_.reset();
}

DecodageNoms::~DecodageNoms() = default;

std::string_view DecodageNoms::Texte(std::string_view Nom, std::string& Tampon) const {
    if (!Convertisseur_ || EstUtf8Valide(Nom)) return Nom;
    // Au plus trois octets UTF-8 par octet lu (U+FFFD pour un octet sans caractère).
    Tampon.resize(Nom.size() * 3 + 4);
    UErrorCode Erreur = U_ZERO_ERROR;
    const std::int32_t Longueur = ucnv_toAlgorithmic(
        UCNV_UTF8, Convertisseur_.get(), Tampon.data(), static_cast<std::int32_t>(Tampon.size()),
        Nom.data(), static_cast<std::int32_t>(Nom.size()), &Erreur);
    // On failure the raw bytes are returned, even if Tampon already holds partial output.
    if (U_FAILURE(Erreur) || Longueur < 0) return Nom;
    Tampon.resize(static_cast<std::size_t>(Longueur));
    // The view points into Tampon, so it is valid only while Tampon stays unmodified.
    return Tampon;
}

}  // namespace catalogue
