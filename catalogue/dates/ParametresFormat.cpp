/*
 * Keeps the process-wide date and time separators behind a mutex and formats dates and times for
 * the CSV output. LireParametresFormat returns a copy, so a later DefinirParametresFormat does not
 * change settings a caller already holds. RemplirParametresFormat loads them from
 * ParametresDeLocale, using the name that NomLocaleHeure returns.
 */
#include "catalogue/dates/ParametresFormat.h"

#include <mutex>
#include <string_view>

#include "catalogue/dates/DateHeure.h"
#include "catalogue/systeme/SeparateursLocale.h"

namespace catalogue {

namespace {

std::mutex AccesParametres;
ParametresFormat ParametresProcessus;

// Deux champs de deux chiffres puis le dernier, séparés : "dd/mm/yyyy" ou "hh:nn:ss".
std::string TroisChamps(int Premier, int Deuxieme, int Dernier, int ChiffresDuDernier,
                        std::string_view Separateur) {
    std::string Texte;
    // Sixteen characters covers two 2-digit fields, a 4-digit field and two short separators
    // without reallocating.
    Texte.reserve(16);
    AjouterChiffres(Texte, Premier, 2);
    Texte += Separateur;
    AjouterChiffres(Texte, Deuxieme, 2);
    Texte += Separateur;
    AjouterChiffres(Texte, Dernier, ChiffresDuDernier);
    return Texte;
}

}  // namespace

ParametresFormat LireParametresFormat() {
    std::lock_guard Verrou(AccesParametres);
    return ParametresProcessus;
}

void DefinirParametresFormat(const ParametresFormat& Parametres) {
    std::lock_guard Verrou(AccesParametres);
    ParametresProcessus = Parametres;
}

void RemplirParametresFormat() { DefinirParametresFormat(ParametresDeLocale(NomLocaleHeure())); }

std::string FormerDateCSV(const DateHeure& Date, const ParametresFormat& Parametres) {
    // Day first, then a four-digit year: 25/12/2019 with "/".
    return TroisChamps(Date.Jour, Date.Mois, Date.Annee, 4, Parametres.SeparateurDate);
}

std::string FormerHeureCSV(const DateHeure& Date, const ParametresFormat& Parametres) {
    // All three fields have two digits: 09:05:00 with ":".
    return TroisChamps(Date.Heure, Date.Minute, Date.Seconde, 2, Parametres.SeparateurHeure);
}

}  // namespace catalogue
