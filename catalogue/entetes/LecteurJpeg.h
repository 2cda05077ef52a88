// Lecteur des dates d'en-tête JPEG (EXIF, IPTC, XMP), segment par segment
// jusqu'au début de l'image compressée, jamais au-delà.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "catalogue/entetes/ChampsDates.h"

namespace catalogue {

// Plafond d'octets lus par fichier.
inline constexpr std::size_t BudgetLectureJpeg = 4u * 1024u * 1024u;

// Analyse d'un en-tête en mémoire (octets du début du fichier).
ChampsDatesJpeg AnalyserEnTeteJpeg(std::span<const std::uint8_t> Octets);

// Lecture depuis un fichier ordinaire ouvert ; réutilise son tampon d'un fichier à l'autre.
class LecteurEnTeteJpeg {
  public:
    ChampsDatesJpeg Lire(int Descripteur);
    // Même lecture, mais le paquet XMP, de loin le plus coûteux à analyser, est laissé
    // de côté ; CompleterXmp l'analyse ensuite si les autres sources ne suffisent pas.
    ChampsDatesJpeg LireSansXmp(int Descripteur);
    // Complète les champs par le paquet mis de côté. Jusqu'au premier xmp:CreateDate
    // valide seulement, si demandé : vrai alors quand la lecture s'est arrêtée avant la fin,
    // et un second appel complet reste possible.
    enum class Etendue { Complete, JusquaCreateDate };
    bool CompleterXmp(ChampsDatesJpeg& Champs, Etendue Jusqua = Etendue::Complete);

  private:
    std::vector<std::uint8_t> Tampon;
    bool XmpEnAttente = false;
    std::size_t DebutXmp = 0;
    std::size_t TailleXmp = 0;
};

}  // namespace catalogue
