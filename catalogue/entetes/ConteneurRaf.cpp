#include "catalogue/entetes/ConteneurRaf.h"

#include "catalogue/entetes/SourceOctets.h"

namespace catalogue {

// À venir : aucune date lue, la date du fichier sert.
EnTeteImage ParcourirRaf(SourceOctets& /*Source*/) { return {}; }

}  // namespace catalogue
