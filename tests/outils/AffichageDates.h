// Affichage lisible des dates dans les messages de GoogleTest, au lieu de leurs octets.
#pragma once

#include <cstdio>
#include <ostream>

#include "catalogue/dates/DateHeure.h"
#include "catalogue/dates/DatesEnTete.h"

namespace catalogue {

// « 2008-05-30 15:56:01.000 » ; à inclure partout où une DateHeure est comparée.
inline void PrintTo(const DateHeure& D, std::ostream* Flux) {
    char Texte[64];
    std::snprintf(Texte, sizeof Texte, "%04d-%02d-%02d %02d:%02d:%02d.%03d", D.Annee, D.Mois,
                  D.Jour, D.Heure, D.Minute, D.Seconde, D.Milliseconde);
    *Flux << Texte;
}

// Une date trouvée écrite (murale ou avec décalage) vue comme la date de l'en-tête.
inline DateEnTete EnDateEnTete(const DateTrouvee& D) {
    return {D.Date, D.Genre == DateTrouvee::Forme::AvecDecalage, D.DecalageMinutes};
}

}  // namespace catalogue
