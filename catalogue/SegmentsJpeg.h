// Analyse du contenu des segments d'en-tête retenus (après leur signature).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "catalogue/LecteurJpeg.h"

namespace catalogue {

inline constexpr std::string_view SignatureExif{"Exif\0\0", 6};
inline constexpr std::string_view SignatureXmp{"http://ns.adobe.com/xap/1.0/\0", 29};
inline constexpr std::string_view SignaturePhotoshop{"Photoshop 3.0\0", 14};

// Bloc TIFF d'un segment EXIF : dates de l'IFD Exif.
void LireBlocTiff(std::span<const std::uint8_t> Tiff, ChampsDatesJpeg& Champs);
// Ressources Photoshop d'un segment APP13 : jeux IPTC 2:55 et 2:60.
void LireRessourcesPhotoshop(std::span<const std::uint8_t> Ressources, ChampsDatesJpeg& Champs);
// Paquet XMP : xmp:CreateDate et exif:DateTimeOriginal, ou rien si le paquet est refusé.
// Avec ArretSurCreateDate, la lecture s'arrête au premier xmp:CreateDate valide ; vrai
// quand elle s'est arrêtée ainsi, avant la fin du paquet.
bool LirePaquetXmp(std::span<const std::uint8_t> Paquet, ChampsDatesJpeg& Champs,
                   bool ArretSurCreateDate = false);

// Texte brut d'une valeur, sans ses NUL finals.
inline std::string TexteSansNulFinal(std::span<const std::uint8_t> Octets) {
    std::size_t Taille = Octets.size();
    while (Taille > 0 && Octets[Taille - 1] == 0) --Taille;
    return std::string(Octets.begin(), Octets.begin() + static_cast<std::ptrdiff_t>(Taille));
}

// Seule la première valeur trouvée compte.
inline void GarderPremiere(std::optional<std::string>& Champ, std::optional<std::string> Valeur) {
    if (!Champ && Valeur) Champ = std::move(Valeur);
}

}  // namespace catalogue
