// Sources de la date de prise de vue, dans leur ordre, et le choix de la première date.
#pragma once

#include <array>
#include <optional>

#include "catalogue/DateHeure.h"
#include "catalogue/entetes/DatesEnTete.h"
#include "catalogue/entetes/LecteurJpeg.h"

namespace catalogue {

// Bloc de l'en-tête où la source est écrite.
enum class BlocEnTete { Exif, Iptc, Xmp };

struct SourceDeDate {
    BlocEnTete Bloc;
    LectureDeDate Lire;
};

// Dans l'ordre de préférence ; le seul endroit où il est écrit.
extern const std::array<SourceDeDate, 5> SourcesDeDate;

// Première date des sources, dans leur ordre, qui se convertit en heure locale ; une
// valeur qui n'est pas une date ou ne se convertit pas laisse la place à la suivante.
// Le paquet XMP n'est analysé qu'en arrivant à une source XMP.
std::optional<DateHeure> PremiereDateDesSources(EnTeteImage EnTete);

// Vrai quand les sources EXIF en tête de l'ordre donnent déjà la date : un parcours qui a lu
// le bloc EXIF n'a plus rien à lire, aucun autre bloc ne passerait devant.
bool DateChoisieParExif(const ChampsDates& Champs);

}  // namespace catalogue
