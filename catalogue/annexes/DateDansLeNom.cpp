#include "catalogue/annexes/DateDansLeNom.h"

namespace catalogue {

std::optional<DateDuNom> DateDansLeNom(std::string_view, int) { return std::nullopt; }

}  // namespace catalogue
