// Boîtes ISOBMFF et QuickTime : leur en-tête lu avec des tailles vérifiées, leurs filles
// parcourues sans jamais lire leur contenu. Partagées par les images HEIF, les vidéos et le
// conteneur JPEG XL.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace catalogue {

class SourceOctets;

constexpr std::uint32_t CodeBoite(std::string_view Type) {
    std::uint32_t Valeur = 0;
    for (const char C : Type) Valeur = Valeur << 8 | static_cast<std::uint8_t>(C);
    return Valeur;
}

// Une boîte : son type et la place de son contenu dans la source.
struct Boite {
    std::uint32_t Type = 0;
    std::size_t Contenu = 0;
    std::size_t Fin = 0;
    std::size_t Taille() const { return Fin - Contenu; }
};

using IdentifiantUuid = std::array<std::uint8_t, 16>;
// Boîte uuid où Adobe range le paquet XMP.
inline constexpr IdentifiantUuid UuidXmp = {0xbe, 0x7a, 0xcf, 0xcb, 0x97, 0xa9, 0x42, 0xe8,
                                            0x9c, 0x71, 0x99, 0x94, 0x91, 0xe3, 0xaf, 0xac};

// En-tête de la boîte en Position, qui doit finir avant Fin (la fin de la boîte parente ou
// du fichier, SIZE_MAX inconnue) : taille sur 32 bits, 1 suivie de la taille sur 64 bits,
// 0 jusqu'à Fin. Seuls ses 8 ou 16 premiers octets se lisent.
std::optional<Boite> LireBoite(SourceOctets& Source, std::size_t Position, std::size_t Fin);

// La boîte est uuid de cet identifiant.
bool EstUuid(SourceOctets& Source, const Boite& B, const IdentifiantUuid& Attendu);

// Boîtes vues par niveau au plus, quoi que le fichier contienne.
inline constexpr int BoitesParNiveau = 65536;

// Les boîtes filles de [Debut, Fin), tant que Visiter rend vrai. Chacune avance d'au moins
// 8 octets, et leur nombre est borné.
template <typename Visiteur>
void ParcourirBoites(SourceOctets& Source, std::size_t Debut, std::size_t Fin, Visiteur&& Visiter) {
    std::size_t Position = Debut;
    for (int Vues = 0; Position < Fin && Vues < BoitesParNiveau; ++Vues) {
        const auto Fille = LireBoite(Source, Position, Fin);
        if (!Fille || !Visiter(*Fille)) return;
        Position = Fille->Fin;
    }
}

}  // namespace catalogue
