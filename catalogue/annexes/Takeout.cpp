#include "catalogue/annexes/Takeout.h"

namespace catalogue {

std::vector<std::string> NomsDuJsonTakeout(std::string_view) { return {}; }

std::optional<std::string> HorodatageTakeout(std::string_view) { return std::nullopt; }

}  // namespace catalogue
