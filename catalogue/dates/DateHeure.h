// Date et heure locales, à la milliseconde.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

// Ce que la forme ISO 8601 d'une date écrit : le jour seul, jusqu'aux secondes, ou jusqu'aux
// millisecondes.
enum class PrecisionIso { Jour, Seconde, Milliseconde };

// "2019-12-25", "2019-12-25T09:15:00" ou "2019-12-25T09:15:00.000", sans décalage.
void AjouterDateIso(std::string& Texte, const DateHeure& Date, PrecisionIso Precision);
// Valeur sur Nombre chiffres décimaux (1 à 4), zéros devant : un nombre de 0 à 9999.
void AjouterChiffres(std::string& Texte, int Valeur, int Nombre);

// Instant UTC donné par ses champs (supposés valides) en secondes depuis 1970.
std::int64_t SecondesUnixDepuisUTC(const DateHeure& DateUTC);

}  // namespace catalogue
