// Séparateurs de date et d'heure du processus, lus dans la locale de l'utilisateur.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "catalogue/DateHeure.h"

namespace catalogue {

struct ParametresFormat {
    // Un caractère en UTF-8, ou vide : pas de séparateur.
    std::string SeparateurDate = "/";
    std::string SeparateurHeure = ":";

    friend bool operator==(const ParametresFormat&, const ParametresFormat&) = default;
};

// Copie du réglage en vigueur (sûr depuis n'importe quel fil).
ParametresFormat LireParametresFormat();
void DefinirParametresFormat(const ParametresFormat& Parametres);

// Locale de l'heure de l'utilisateur : LC_ALL, sinon LC_TIME, sinon LANG.
std::string NomLocaleHeure();
// Séparateurs d'une locale ("de_DE.UTF-8", "nl_NL"...), "/" et ":" quand illisibles ou
// qu'ICU n'a pas la locale.
ParametresFormat ParametresDeLocale(const std::string& NomLocale);
// Séparateur tiré d'un motif court ICU : entre les deux premiers champs jour, mois ou année
// ("dd.MM.y" donne "."), entre l'heure et les minutes ("Bh:mm" donne ":"). Vide : pas de
// séparateur ; nullopt si illisible. Exposé pour les tests.
enum class GenreDeMotif { Date, Heure };
using SeparateurLu = std::optional<std::string>;
SeparateurLu SeparateurDuMotif(std::u16string_view Motif, GenreDeMotif Genre);

// Remplit le réglage du processus depuis la locale de l'utilisateur.
void RemplirParametresFormat();

// "dd/mm/yyyy" et "hh:nn:ss" avec les séparateurs donnés.
std::string FormerDateCSV(const DateHeure& Date, const ParametresFormat& Parametres);
std::string FormerHeureCSV(const DateHeure& Date, const ParametresFormat& Parametres);

}  // namespace catalogue
