// Les JSON d'un export Google Takeout : leurs noms à côté de l'image, et l'instant de prise
// de vue qu'ils écrivent.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

// Au-delà, un JSON n'est pas lu.
inline constexpr std::size_t TailleMaxTakeout = std::size_t{1} << 20;

// Les noms que le JSON d'une image peut avoir dans son dossier, dans l'ordre où les
// chercher : NOM.EXT.supplemental-metadata.json, NOM.EXT.json, NOM.json, coupés comme
// Takeout les coupe, avec le compteur d'un doublon NOM(N).EXT déplacé avant ".json".
std::vector<std::string> NomsDuJsonTakeout(std::string_view NomImage);

// photoTakenTime.timestamp tel qu'écrit, une chaîne de chiffres ; rien quand le texte n'est
// pas un JSON valide, quand le champ manque, n'est pas une chaîne de chiffres, ou est ambigu.
std::optional<std::string> HorodatageTakeout(std::string_view Json);

}  // namespace catalogue
