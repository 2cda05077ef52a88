// Une date telle que sa source l'a écrite, et d'où elle vient ; l'heure locale n'en est
// faite qu'au moment d'écrire une sortie.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "catalogue/dates/DateHeure.h"

namespace catalogue {

// D'où vient une date : un bloc de l'en-tête, un fichier annexe ou le nom du fichier, ou la
// date du fichier faute de mieux.
enum class OrigineDate {
    Exif,
    Iptc,
    Xmp,
    QuickTime,
    Avi,
    AnnexeXmp,      // NOM.EXT.xmp ou NOM.xmp à côté de l'image
    GoogleTakeout,  // le JSON d'un export Google Takeout
    NomDuFichier,   // date et heure écrites dans le nom
    JourDuNom,      // un jour seul écrit dans le nom, à 00:00:00
    DateDuFichier,
};

// Le texte de l'origine, tel que les sorties l'écrivent ("EXIF", "date du fichier"...).
std::string_view TexteDeLOrigine(OrigineDate Origine);

struct DateTrouvee {
    enum class Forme {
        Murale,        // heure écrite sans décalage : l'heure locale de l'appareil
        AvecDecalage,  // heure écrite avec son décalage sur UTC : un instant
        Instant,       // instant UTC sans décalage écrit (date du fichier, mvhd)
    };
    Forme Genre = Forme::Murale;
    // Murale et AvecDecalage : l'heure écrite ; Instant : ses millisecondes seules.
    DateHeure Date;
    std::int64_t SecondesUnix = 0;  // Instant : secondes depuis 1970 UTC
    int DecalageMinutes = 0;        // AvecDecalage : heure écrite = UTC + décalage
    OrigineDate Origine = OrigineDate::Exif;

    friend bool operator==(const DateTrouvee&, const DateTrouvee&) = default;
};

// Un instant UTC (secondes depuis 1970 et millisecondes) daté par Origine.
DateTrouvee DateDInstant(std::int64_t SecondesUnix, int Milliseconde, OrigineDate Origine);

// L'heure locale d'une date, et le décalage local de cet instant quand la source a fixé
// l'instant (un décalage écrit, ou une heure UTC).
struct HeureLocale {
    DateHeure Date;
    std::optional<int> DecalageMinutes;
};

// Le seul passage à l'heure locale : une heure murale reste telle quelle ; un instant prend
// l'heure du fuseau du processus par la règle de sa propre date (pas celle du moment du
// parcours). Rien quand l'heure locale sort des années 1 à 9999.
std::optional<HeureLocale> EnHeureLocale(const DateTrouvee& Date);

// Le fuseau du processus (TZ) relu : à l'entrée d'un parcours, qui le garde jusqu'au bout.
void PrendreLeFuseau();

}  // namespace catalogue
