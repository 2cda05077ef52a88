/*
 * Builds the progress line: the folder count found during the depth pass, then the folders and
 * images read.
 */
#include "TexteProgression.h"

namespace cli {

namespace {

// En français, 0 et 1 gardent le singulier.
std::string Compter(std::uint64_t Nombre, const char* Singulier, const char* Pluriel) {
    // Below 2 the singular is used, so 0 gives "0 image lue" and 2 gives "2 images lues".
    return std::to_string(Nombre) + ' ' + (Nombre < 2 ? Singulier : Pluriel);
}

}  // namespace

std::string TexteProgression(const catalogue::Progression& Compte) {
    if (Compte.Etape == catalogue::Progression::Passe::Profondeur)
        return Compter(Compte.DossiersTrouves, "dossier trouvé", "dossiers trouvés");
    return Compter(Compte.DossiersLus, "dossier", "dossiers") + ", " +
           Compter(Compte.ImagesLues, "image lue", "images lues");
}

}  // namespace cli
