/*
 * Keeps one process-wide ParametresFormat behind a mutex, read and replaced only as whole copies.
 * It also writes the CSV date and time of a DateHeure with the separators it is given.
 */
#include "catalogue/ParametresFormat.h"

#include <mutex>

#include "catalogue/systeme/SeparateursLocale.h"

namespace catalogue {

namespace {

std::mutex AccesParametres;
ParametresFormat ParametresProcessus;

// Always writes exactly two digits, because the tens digit is taken modulo 10: 7 gives "07" and
// 123 gives "23".
void AjouterDeuxChiffres(std::string& Texte, int Valeur) {
    Texte += static_cast<char>('0' + Valeur / 10 % 10);
    Texte += static_cast<char>('0' + Valeur % 10);
}

}  // namespace

ParametresFormat LireParametresFormat() {
    std::lock_guard Verrou(AccesParametres);
    // The copy is made under the lock, so a reader never sees half of a replacement.
    return ParametresProcessus;
}

void DefinirParametresFormat(const ParametresFormat& Parametres) {
    std::lock_guard Verrou(AccesParametres);
    ParametresProcessus = Parametres;
}

void RemplirParametresFormat() { DefinirParametresFormat(ParametresDeLocale(NomLocaleHeure())); }

std::string FormerDateCSV(const DateHeure& Date, const ParametresFormat& Parametres) {
    std::string Texte;
    Texte.reserve(16);
    AjouterDeuxChiffres(Texte, Date.Jour);
    Texte += Parametres.SeparateurDate;
    AjouterDeuxChiffres(Texte, Date.Mois);
    Texte += Parametres.SeparateurDate;
    // The year is written as two pairs, so 2024 gives "20" then "24". For example, Jour 5, Mois 3,
    // Annee 2024 with "." gives "05.03.2024", and an empty separator gives "05032024".
    AjouterDeuxChiffres(Texte, Date.Annee / 100);
    AjouterDeuxChiffres(Texte, Date.Annee % 100);
    return Texte;
}

std::string FormerHeureCSV(const DateHeure& Date, const ParametresFormat& Parametres) {
    std::string Texte;
    Texte.reserve(16);
    AjouterDeuxChiffres(Texte, Date.Heure);
    Texte += Parametres.SeparateurHeure;
    AjouterDeuxChiffres(Texte, Date.Minute);
    Texte += Parametres.SeparateurHeure;
    AjouterDeuxChiffres(Texte, Date.Seconde);
    return Texte;
}

}  // namespace catalogue
