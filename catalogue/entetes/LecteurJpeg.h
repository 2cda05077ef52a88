// Lecteur des dates d'en-tête JPEG (EXIF, IPTC, XMP), segment par segment
// jusqu'au début de l'image compressée, jamais au-delà.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "catalogue/entetes/ChampsDates.h"

namespace catalogue {

// Plafond d'octets lus par fichier.
inline constexpr std::size_t BudgetLectureJpeg = std::size_t{4} * 1024 * 1024;

// Ce que donne la lecture d'un en-tête : les champs EXIF et IPTC, et la place du paquet
// XMP, de loin le plus coûteux à analyser, laissé à qui en a besoin (LirePaquetXmp).
struct EnTeteJpeg {
    ChampsDatesJpeg Champs;  // sans valeurs XMP
    // Vide sans paquet. Vue dans les octets lus : elle vaut tant que le lecteur qui l'a
    // donnée ne lit pas un autre fichier.
    std::span<const std::uint8_t> PaquetXmp;
};

// Lecture d'un en-tête en mémoire (octets du début du fichier).
EnTeteJpeg LireEnTeteJpeg(std::span<const std::uint8_t> Octets);

// Lecture depuis un fichier ordinaire ouvert ; réutilise son tampon d'un fichier à l'autre.
class LecteurEnTeteJpeg {
  public:
    EnTeteJpeg Lire(int Descripteur);

  private:
    std::vector<std::uint8_t> Tampon;
};

// Tous les champs d'un en-tête lu, paquet XMP analysé en entier.
ChampsDatesJpeg ChampsComplets(const EnTeteJpeg& EnTete);
// Tous les champs d'un en-tête en mémoire.
ChampsDatesJpeg AnalyserEnTeteJpeg(std::span<const std::uint8_t> Octets);

}  // namespace catalogue
