#include "catalogue/NomAffichable.h"

namespace catalogue {

namespace {

constexpr std::string_view Remplacement = "\xEF\xBF\xBD";

// Longueur en octets de la commande bidirectionnelle UTF-8 qui commence en Position, ou 0 :
// U+061C, U+200E, U+200F, U+202A à U+202E, U+2066 à U+2069. Elle retournerait la date de
// sa ligne.
std::size_t LongueurCommandeBidi(std::string_view Nom, std::size_t Position) {
    const auto Octet = [&](std::size_t I) {
        return Position + I < Nom.size() ? static_cast<unsigned char>(Nom[Position + I]) : 0u;
    };
    if (Octet(0) == 0xD8 && Octet(1) == 0x9C) return 2;
    if (Octet(0) != 0xE2) return 0;
    const unsigned Deuxieme = Octet(1), Troisieme = Octet(2);
    if (Deuxieme == 0x80 &&
        (Troisieme == 0x8E || Troisieme == 0x8F || (Troisieme >= 0xAA && Troisieme <= 0xAE)))
        return 3;
    if (Deuxieme == 0x81 && Troisieme >= 0xA6 && Troisieme <= 0xA9) return 3;
    return 0;
}

}  // namespace

void AjouterNomAffichable(std::string& Texte, std::string_view Nom) {
    for (std::size_t I = 0; I < Nom.size();) {
        const auto Code = static_cast<unsigned char>(Nom[I]);
        // Un caractère de commande casserait le plan ou piloterait un terminal.
        if (Code < 0x20 || Code == 0x7F) {
            Texte += Remplacement;
            ++I;
        } else if (const std::size_t Bidi = LongueurCommandeBidi(Nom, I); Bidi > 0) {
            Texte += Remplacement;
            I += Bidi;
        } else {
            Texte += Nom[I++];
        }
    }
}

std::string NomAffichable(std::string_view Nom) {
    std::string Resultat;
    Resultat.reserve(Nom.size());
    AjouterNomAffichable(Resultat, Nom);
    return Resultat;
}

}  // namespace catalogue
