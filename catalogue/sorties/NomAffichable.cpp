#include "catalogue/sorties/NomAffichable.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "catalogue/systeme/DecodageNoms.h"

namespace catalogue {

namespace {

constexpr std::string_view Remplacement = "\xEF\xBF\xBD";

struct Plage {
    UChar32 Premier;
    UChar32 Dernier;
};

// Ils casseraient le plan de la liste, piloteraient un terminal (ESC, CSI U+009B, OSC
// U+009D) ou retourneraient la date de leur ligne.
constexpr std::array<Plage, 7> Remplaces = {{
    {0x0000, 0x001F},  // commandes C0
    {0x007F, 0x009F},  // DEL et commandes C1, NEL compris
    {0x061C, 0x061C},  // marque de lettre arabe
    {0x200E, 0x200F},  // marques gauche-à-droite et droite-à-gauche
    {0x2028, 0x2029},  // séparateurs de ligne et de paragraphe
    {0x202A, 0x202E},  // enchâssements et forçages
    {0x2066, 0x2069},  // isolats
}};

bool EstRemplace(UChar32 Caractere) {
    return std::any_of(Remplaces.begin(), Remplaces.end(), [&](const Plage& P) {
        return Caractere >= P.Premier && Caractere <= P.Dernier;
    });
}

}  // namespace

void AjouterNomAffichable(std::string& Texte, std::string_view Nom) {
    const auto* Octets = reinterpret_cast<const std::uint8_t*>(Nom.data());
    const auto Longueur = static_cast<std::int32_t>(Nom.size());
    std::int32_t Position = 0;
    while (Position < Longueur) {
        // L'ASCII imprimable, presque tout d'un nom, sans décodage et d'un seul ajout.
        if (Octets[Position] >= 0x20 && Octets[Position] < 0x7F) {
            const std::int32_t Debut = Position;
            while (Position < Longueur && Octets[Position] >= 0x20 && Octets[Position] < 0x7F)
                ++Position;
            Texte.append(Nom.substr(static_cast<std::size_t>(Debut),
                                    static_cast<std::size_t>(Position - Debut)));
            continue;
        }
        const std::int32_t Debut = Position;
        UChar32 Caractere = 0;
        U8_NEXT(Octets, Position, Longueur, Caractere);
        // Une séquence invalide (Caractere < 0) reste en octets.
        if (Caractere >= 0 && EstRemplace(Caractere))
            Texte += Remplacement;
        else
            Texte.append(Nom.substr(static_cast<std::size_t>(Debut),
                                    static_cast<std::size_t>(Position - Debut)));
    }
}

std::string NomAffichable(std::string_view Nom) {
    std::string Resultat;
    Resultat.reserve(Nom.size());
    AjouterNomAffichable(Resultat, Nom);
    return Resultat;
}

std::string CheminPourMessage(std::string_view Chemin) {
    // Nom par nom, comme la liste : un nom en UTF-8 valide reste tel quel à côté d'un nom
    // lu dans le jeu de la locale.
    const DecodageNoms Noms(JeuDesNoms());
    std::string Resultat;
    Resultat.reserve(Chemin.size());
    std::string Tampon;
    for (std::size_t Debut = 0;;) {
        const std::size_t Barre = std::min(Chemin.find('/', Debut), Chemin.size());
        AjouterNomAffichable(Resultat, Noms.Texte(Chemin.substr(Debut, Barre - Debut), Tampon));
        if (Barre == Chemin.size()) return Resultat;
        Resultat += '/';
        Debut = Barre + 1;
    }
}

}  // namespace catalogue
