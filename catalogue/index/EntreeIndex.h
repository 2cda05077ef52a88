// Ce que l'index garde d'un fichier : la clé qui le reconnaît et ce que son en-tête a donné
// (une date telle que sa source l'a écrite, ou rien), en entiers pour sa valeur.
#pragma once

#include <cstdint>
#include <optional>

#include "catalogue/dates/DateTrouvee.h"
#include "catalogue/index/CleFichier.h"

namespace catalogue {

struct EntreeIndex {
    CleFichier Cle;
    std::optional<DateTrouvee> DateEnTete;  // rien : l'en-tête ne donne aucune date
    std::int64_t Vu = 0;                    // jour de la dernière vue, depuis 1970
};

// La date de l'en-tête en entiers : une heure écrite en AAAAMMJJhhmmss, un instant en secondes.
struct ValeursDate {
    std::int64_t Genre = 0;  // 0 : rien ; sinon 1 + DateTrouvee::Forme
    std::int64_t Valeur = 0;
    std::int64_t Milli = 0;
    std::int64_t Decalage = 0;
    std::int64_t Origine = 0;
};

// Seules les dates des années 2 à 9998, qui se convertissent dans tout fuseau, venues d'un
// en-tête, sont gardées ; « rien » l'est toujours.
bool EstGardable(const std::optional<DateTrouvee>& DateEnTete);

ValeursDate Coder(const std::optional<DateTrouvee>& DateEnTete);
// Rien quand les valeurs ne sont celles d'aucune date gardable (une ligne abîmée).
std::optional<std::optional<DateTrouvee>> Decoder(const ValeursDate& Valeurs);

}  // namespace catalogue
