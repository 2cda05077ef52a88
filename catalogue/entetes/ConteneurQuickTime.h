// Vidéos QuickTime et MP4 (MOV, MP4, M4V, 3GP, 3G2) : les boîtes de moov qui portent leurs
// dates.
#pragma once

#include "catalogue/entetes/EnTeteImage.h"

namespace catalogue {

class SourceOctets;

EnTeteImage ParcourirQuickTime(SourceOctets& Source);

}  // namespace catalogue
