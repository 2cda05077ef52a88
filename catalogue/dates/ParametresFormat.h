// Séparateurs de date et d'heure du processus, et formes des dates qui s'en servent.
#pragma once

#include <string>

#include "catalogue/dates/DateHeure.h"
#include "catalogue/systeme/SeparateursLocale.h"

namespace catalogue {

// Copie du réglage en vigueur (sûr depuis n'importe quel fil).
ParametresFormat LireParametresFormat();
void DefinirParametresFormat(const ParametresFormat& Parametres);

// Remplit le réglage du processus depuis la locale de l'utilisateur.
void RemplirParametresFormat();

// "dd/mm/yyyy" et "hh:nn:ss" avec les séparateurs donnés.
std::string FormerDateCSV(const DateHeure& Date, const ParametresFormat& Parametres);
std::string FormerHeureCSV(const DateHeure& Date, const ParametresFormat& Parametres);

}  // namespace catalogue
