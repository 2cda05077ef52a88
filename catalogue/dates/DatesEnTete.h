// Dates d'en-tête : valeurs EXIF, IPTC et XMP converties en dates, avec leur décalage.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "catalogue/dates/DateHeure.h"
#include "catalogue/dates/DateTrouvee.h"
#include "catalogue/entetes/ChampsDates.h"

namespace catalogue {

// Date telle qu'écrite, avec son décalage sur UTC quand la valeur en porte un.
struct DateEnTete {
    DateHeure Date;
    bool AvecDecalage = false;
    int DecalageMinutes = 0;  // heure écrite = UTC + décalage

    friend bool operator==(const DateEnTete&, const DateEnTete&) = default;
};

// Date qu'une source lit dans les champs bruts, sans son origine (que la source donne) ;
// rien quand sa valeur manque ou ne peut pas être une date. Une date trouvée plutôt qu'une
// date d'en-tête : mvhd donne un instant UTC, sans décalage écrit.
using LectureDeDate = std::optional<DateTrouvee> (*)(const ChampsDates& Champs);

// La date trouvée d'une valeur écrite, murale ou avec son décalage.
std::optional<DateTrouvee> DateEcrite(const std::optional<DateEnTete>& Lue);

// Formes des valeurs ; rien quand la valeur ne peut pas être une date.
std::optional<DateEnTete> AnalyserDateExif(const std::string& Valeur,
                                           const std::optional<std::string>& SousSecondes,
                                           const std::optional<std::string>& Decalage);
std::optional<DateEnTete> AnalyserDateIptc(const std::string& Date,
                                           const std::optional<std::string>& Heure);
std::optional<DateEnTete> AnalyserDateXmp(const std::string& Valeur);
// La clé d'Apple et ©day : ISO 8601, décalage avec ou sans deux-points.
std::optional<DateEnTete> AnalyserDateQuickTime(const std::string& Valeur);
// creation_time de mvhd en décimal : secondes UTC depuis 1970 ; rien pour 0 (pas de date)
// ou au-delà de l'an 9999.
std::optional<std::int64_t> SecondesUnixDeMvhd(const std::string& Valeur);
// photoTakenTime.timestamp d'un JSON de Google Takeout : secondes UTC depuis 1970 en
// décimal ; rien pour 0 (pas de date) ou au-delà de l'an 9999.
std::optional<std::int64_t> SecondesUnixDeTakeout(const std::string& Valeur);
// IDIT : "Mon Mar 10 15:04:43 2003" (ctime), "2003:03:10 15:04:43" ou ISO 8601, suivis
// ou non d'un saut de ligne ou de NUL.
std::optional<DateEnTete> AnalyserDateAvi(const std::string& Valeur);

}  // namespace catalogue
