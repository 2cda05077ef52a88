// Description française d'un code errno, pour les messages d'erreur.
#pragma once

#include <string>

namespace catalogue {

// Sans point final : la règle du point des messages s'en charge.
std::string DescriptionErreurSysteme(int CodeErreur);

}  // namespace catalogue
