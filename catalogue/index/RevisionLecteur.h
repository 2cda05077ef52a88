// La révision du lecteur : une empreinte, faite à la construction, des sources qui décident de
// la date trouvée dans un en-tête. Un lecteur corrigé ne sert jamais un résultat d'avant.
#pragma once

#include <cstdint>

namespace catalogue {

std::int64_t RevisionDuLecteur();

}  // namespace catalogue
