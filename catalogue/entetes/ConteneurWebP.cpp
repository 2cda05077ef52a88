#include "catalogue/entetes/ConteneurWebP.h"

#include "catalogue/entetes/SourceOctets.h"

namespace catalogue {

// À venir : aucune date lue, la date du fichier sert.
EnTeteImage ParcourirWebP(SourceOctets& /*Source*/) { return {}; }

}  // namespace catalogue
