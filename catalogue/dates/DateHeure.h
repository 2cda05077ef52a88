// Date et heure locales, à la milliseconde.
#pragma once

#include <cstdint>
#include <optional>

namespace catalogue {

// La valeur par défaut est la date zéro : 30/12/1899 00:00:00.000.
struct DateHeure {
    int Annee = 1899;
    int Mois = 12;
    int Jour = 30;
    int Heure = 0;
    int Minute = 0;
    int Seconde = 0;
    int Milliseconde = 0;

    friend bool operator==(const DateHeure&, const DateHeure&) = default;
};

// Années 1 à 9999, mois 1 à 12, jour du mois existant, 00:00:00.000 à 23:59:59.999.
bool EstDateHeureValide(const DateHeure& Date);

// Jours depuis le 01/01/1970 du calendrier grégorien proleptique.
std::int64_t JoursDepuisEpoque(int Annee, int Mois, int Jour);

// Instant UTC donné par ses champs (supposés valides) en secondes depuis 1970.
std::int64_t SecondesUnixDepuisUTC(const DateHeure& DateUTC);

}  // namespace catalogue
