#include "catalogue/entetes/ConteneurTiff.h"

#include "catalogue/entetes/SourceOctets.h"

namespace catalogue {

// À venir : aucune date lue, la date du fichier sert.
EnTeteImage ParcourirTiff(SourceOctets& /*Source*/) { return {}; }

}  // namespace catalogue
