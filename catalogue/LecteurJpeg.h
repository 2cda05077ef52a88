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

#include "catalogue/DateHeure.h"

namespace catalogue {

// Plafond d'octets lus par fichier.
inline constexpr std::size_t BudgetLectureJpeg = 4u * 1024u * 1024u;

// Valeurs brutes des étiquettes lues, telles qu'écrites dans le fichier
// (sans NUL final). Servent au choix de la date et à la comparaison avec Exiv2.
struct ChampsDatesJpeg {
    std::optional<std::string> DateTimeOriginal;     // EXIF 36867
    std::optional<std::string> SubSecTimeOriginal;   // EXIF 37521
    std::optional<std::string> OffsetTimeOriginal;   // EXIF 36881
    std::optional<std::string> DateTimeDigitized;    // EXIF 36868
    std::optional<std::string> SubSecTimeDigitized;  // EXIF 37522
    std::optional<std::string> OffsetTimeDigitized;  // EXIF 36882
    std::optional<std::string> IptcDateCreated;      // IPTC 2:55
    std::optional<std::string> IptcTimeCreated;      // IPTC 2:60
    std::optional<std::string> XmpCreateDate;        // xmp:CreateDate
    std::optional<std::string> XmpDateTimeOriginal;  // exif:DateTimeOriginal

    friend bool operator==(const ChampsDatesJpeg&, const ChampsDatesJpeg&) = default;
};

// Date telle qu'écrite, avec son décalage sur UTC quand la valeur en porte un.
struct DateEnTete {
    DateHeure Date;
    bool AvecDecalage = false;
    int DecalageMinutes = 0;  // heure écrite = UTC + décalage

    friend bool operator==(const DateEnTete&, const DateEnTete&) = default;
};

// Dates valides dans l'ordre de préférence : DateTimeOriginal, IPTC, xmp:CreateDate,
// DateTimeDigitized, exif:DateTimeOriginal.
struct DatesCandidates {
    std::array<DateEnTete, 5> Dates{};
    std::size_t Nombre = 0;
};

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

// Formes des valeurs ; rien quand la valeur ne peut pas être une date.
std::optional<DateEnTete> AnalyserDateExif(const std::string& Valeur,
                                           const std::optional<std::string>& SousSecondes,
                                           const std::optional<std::string>& Decalage);
std::optional<DateEnTete> AnalyserDateIptc(const std::string& Date,
                                           const std::optional<std::string>& Heure);
std::optional<DateEnTete> AnalyserDateXmp(const std::string& Valeur);

DatesCandidates ChoisirDatesCandidates(const ChampsDatesJpeg& Champs);

}  // namespace catalogue
