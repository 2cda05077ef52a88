#include "catalogue/entetes/ConteneurAvi.h"

#include "catalogue/entetes/SourceOctets.h"

namespace catalogue {

// À venir : le bloc IDIT ; d'ici là, une vidéo prend la date de son fichier.
EnTeteImage ParcourirAvi(SourceOctets& /*Source*/) { return {}; }

}  // namespace catalogue
