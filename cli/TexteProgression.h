// Ligne de progression de clicharbre-cli, accordée en nombre.
#pragma once

#include <string>

#include "catalogue/Catalogue.h"

namespace cli {

// "3 dossiers trouvés" pendant la passe de profondeur, puis "3 dossiers, 12 images lues".
std::string TexteProgression(const catalogue::Progression& Compte);

}  // namespace cli
