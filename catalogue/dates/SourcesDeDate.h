// Sources de la date de prise de vue, dans leur ordre, et le choix de la première date.
#pragma once

#include <array>
#include <optional>

#include "catalogue/dates/DateHeure.h"
#include "catalogue/dates/DateTrouvee.h"
#include "catalogue/dates/DatesEnTete.h"
#include "catalogue/entetes/EnTeteImage.h"
#include "catalogue/entetes/Xmp.h"

namespace catalogue {

// Bloc de l'en-tête où la source est écrite ; Video : les boîtes ou blocs propres à une
// vidéo (mvhd, ©day, IDIT...).
enum class BlocEnTete { Exif, Iptc, Xmp, Video };

// Une ligne de l'ordre : le bloc où la valeur est écrite, ce que les sorties en disent, et
// la lecture de la valeur dans les champs bruts.
struct SourceDeDate {
    BlocEnTete Bloc;
    OrigineDate Origine;
    LectureDeDate Lire;
};

// Arrêt de la lecture du paquet XMP dès que cette source y trouve sa date.
ArretSurChamps ArretSurLaSource(const SourceDeDate& Source);

// Dans l'ordre de préférence ; le seul endroit où il est écrit.
extern const std::array<SourceDeDate, 9> SourcesDeDate;

// Première date des sources, dans leur ordre, telle que la source l'a écrite ; une valeur
// qui n'est pas une date ou ne se convertit pas en heure locale (EnHeureLocale) laisse la
// place à la suivante. Le paquet XMP n'est analysé qu'en arrivant à une source XMP.
std::optional<DateTrouvee> PremiereDateDesSources(EnTeteImage EnTete);

}  // namespace catalogue
