#include "catalogue/entetes/ConteneurPng.h"

#include "catalogue/entetes/SourceOctets.h"

namespace catalogue {

// À venir : aucune date lue, la date du fichier sert.
EnTeteImage ParcourirPng(SourceOctets& /*Source*/) { return {}; }

}  // namespace catalogue
