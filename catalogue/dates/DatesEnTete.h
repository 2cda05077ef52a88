// Dates d'en-tête : valeurs EXIF, IPTC et XMP converties en dates, avec leur décalage.
#pragma once

#include <optional>
#include <string>

#include "catalogue/dates/DateHeure.h"
#include "catalogue/entetes/ChampsDates.h"

namespace catalogue {

// Date telle qu'écrite, avec son décalage sur UTC quand la valeur en porte un.
struct DateEnTete {
    DateHeure Date;
    bool AvecDecalage = false;
    int DecalageMinutes = 0;  // heure écrite = UTC + décalage

    friend bool operator==(const DateEnTete&, const DateEnTete&) = default;
};

// Date qu'une source lit dans les champs bruts ; rien quand sa valeur manque ou ne peut
// pas être une date.
using LectureDeDate = std::optional<DateEnTete> (*)(const ChampsDates& Champs);

// Formes des valeurs ; rien quand la valeur ne peut pas être une date.
std::optional<DateEnTete> AnalyserDateExif(const std::string& Valeur,
                                           const std::optional<std::string>& SousSecondes,
                                           const std::optional<std::string>& Decalage);
std::optional<DateEnTete> AnalyserDateIptc(const std::string& Date,
                                           const std::optional<std::string>& Heure);
std::optional<DateEnTete> AnalyserDateXmp(const std::string& Valeur);

}  // namespace catalogue
