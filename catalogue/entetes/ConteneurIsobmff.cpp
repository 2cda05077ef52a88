#include "catalogue/entetes/ConteneurIsobmff.h"

#include "catalogue/entetes/SourceOctets.h"

namespace catalogue {

// À venir : aucune date lue, la date du fichier sert.
EnTeteImage ParcourirIsobmff(SourceOctets& /*Source*/) { return {}; }

}  // namespace catalogue
