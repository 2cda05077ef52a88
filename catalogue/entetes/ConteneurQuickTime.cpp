#include "catalogue/entetes/ConteneurQuickTime.h"

#include "catalogue/entetes/SourceOctets.h"

namespace catalogue {

// À venir : les boîtes de moov ; d'ici là, une vidéo prend la date de son fichier.
EnTeteImage ParcourirQuickTime(SourceOctets& /*Source*/) { return {}; }

}  // namespace catalogue
