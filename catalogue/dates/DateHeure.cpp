/*
 * Checks calendar fields, turns a civil date into a day count and UTC seconds since 1970, and
 * appends zero-padded ISO 8601 text. EstDateHeureValide uses JoursDuMois, which applies the
 * Gregorian leap-year rule. SecondesUnixDepuisUTC builds on JoursDepuisEpoque and does no checking
 * of its own. AjouterDateIso writes each field through AjouterChiffres, stopping after the day or
 * the seconds depending on the precision.
 */
#include "catalogue/dates/DateHeure.h"

#include <array>

namespace catalogue {

namespace {

bool EstBissextile(int Annee) { return (Annee % 4 == 0 && Annee % 100 != 0) || Annee % 400 == 0; }

int JoursDuMois(int Annee, int Mois) {
    static constexpr std::array<int, 12> Jours = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February gets 29 days only in a leap year: 2000 gives 29 because it divides by 400, while
    // 1900 gives 28.
    return Mois == 2 && EstBissextile(Annee) ? 29 : Jours[Mois - 1];
}

}  // namespace

bool EstDateHeureValide(const DateHeure& Date) {
    if (Date.Annee < 1 || Date.Annee > 9999 || Date.Mois < 1 || Date.Mois > 12) return false;
    if (Date.Jour < 1 || Date.Jour > JoursDuMois(Date.Annee, Date.Mois)) return false;
    return Date.Heure >= 0 && Date.Heure <= 23 && Date.Minute >= 0 && Date.Minute <= 59 &&
           Date.Seconde >= 0 && Date.Seconde <= 59 && Date.Milliseconde >= 0 &&
           Date.Milliseconde <= 999;
}

std::int64_t JoursDepuisEpoque(int Annee, int Mois, int Jour) {
    // Calcul des jours civils (ère de 400 ans), valable aussi avant 1970.
    const std::int64_t A = static_cast<std::int64_t>(Annee) - (Mois <= 2 ? 1 : 0);
    // Floor division keeps negative years in the right era: A = -1 gives (-400)/400 = -1, so
    // AnneeDeEre becomes 399.
    const std::int64_t Ere = (A >= 0 ? A : A - 399) / 400;
    const std::int64_t AnneeDeEre = A - Ere * 400;
    // Months are counted from March, and January and February belong to the year before (A was
    // lowered), so the leap day falls at the end of the counted year.
    const std::int64_t M = Mois > 2 ? Mois - 3 : Mois + 9;
    // Gives the days before month M since March: M = 0 gives 0 and M = 1 gives 31.
    const std::int64_t JourDeAnnee = (153 * M + 2) / 5 + Jour - 1;
    const std::int64_t JourDeEre =
        AnneeDeEre * 365 + AnneeDeEre / 4 - AnneeDeEre / 100 + JourDeAnnee;
    // 146097 is the number of days in 400 years. For 1970-01-01, Ere = 4 and JourDeEre = 135080,
    // so 584388 + 135080 − 719468 = 0.
    return Ere * 146097 + JourDeEre - 719468;
}

std::int64_t SecondesUnixDepuisUTC(const DateHeure& DateUTC) {
    return JoursDepuisEpoque(DateUTC.Annee, DateUTC.Mois, DateUTC.Jour) * 86400 +
           std::int64_t{DateUTC.Heure} * 3600 + std::int64_t{DateUTC.Minute} * 60 + DateUTC.Seconde;
}

void AjouterChiffres(std::string& Texte, int Valeur, int Nombre) {
    std::array<char, 4> Tampon{};
    // Digits are written from right to left: Valeur 7 with Nombre 2 gives "07". A value wider than
    // Nombre loses its high digits, so 12345 on 4 gives "2345".
    for (int I = Nombre - 1; I >= 0; --I) {
        Tampon.at(static_cast<std::size_t>(I)) = static_cast<char>('0' + Valeur % 10);
        Valeur /= 10;
    }
    Texte.append(Tampon.data(), static_cast<std::size_t>(Nombre));
}

void AjouterDateIso(std::string& Texte, const DateHeure& D, PrecisionIso Precision) {
    AjouterChiffres(Texte, D.Annee, 4);
    Texte += '-';
    AjouterChiffres(Texte, D.Mois, 2);
    Texte += '-';
    AjouterChiffres(Texte, D.Jour, 2);
    if (Precision == PrecisionIso::Jour) return;
    Texte += 'T';
    AjouterChiffres(Texte, D.Heure, 2);
    Texte += ':';
    AjouterChiffres(Texte, D.Minute, 2);
    Texte += ':';
    AjouterChiffres(Texte, D.Seconde, 2);
    if (Precision == PrecisionIso::Seconde) return;
    Texte += '.';
    AjouterChiffres(Texte, D.Milliseconde, 3);
}

}  // namespace catalogue
