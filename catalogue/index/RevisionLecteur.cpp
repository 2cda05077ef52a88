#include "catalogue/index/RevisionLecteur.h"

// Généré dans le dossier de construction (RevisionLecteur.cmake) : seul ce fichier le lit,
// pour qu'un changement de révision ne recompile que lui.
#include "RevisionDesSources.h"

namespace catalogue {

std::int64_t RevisionDuLecteur() { return RevisionDesSources; }

}  // namespace catalogue
