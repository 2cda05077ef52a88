// Vidéos AVI (RIFF) : le bloc IDIT de leur en-tête.
#pragma once

#include "catalogue/entetes/EnTeteImage.h"

namespace catalogue {

class SourceOctets;

EnTeteImage ParcourirAvi(SourceOctets& Source);

}  // namespace catalogue
