// Ce qui reconnaît un fichier d'un parcours à l'autre : une écriture, un changement d'état ou
// un autre fichier sous le même chemin change au moins un de ces champs. Pas le périphérique :
// celui d'un partage change à chaque montage, et un fichier copié sur un autre système a un
// autre inode et une autre date de changement d'état.
#pragma once

#include <cstdint>
#include <optional>

#include "catalogue/systeme/OuvertureFichier.h"

namespace catalogue {

struct CleFichier {
    std::uint64_t Taille = 0;
    std::int64_t Modification = 0;  // nanosecondes depuis 1970
    std::int64_t Changement = 0;    // date de changement d'état, en nanosecondes
    std::uint64_t Inode = 0;

    friend bool operator==(const CleFichier&, const CleFichier&) = default;
};

// Rien pour ce qui n'est pas un fichier ordinaire, ou pour une date hors de ce qu'un entier
// de nanosecondes tient (1678 à 2262) : un tel fichier est relu à chaque parcours.
std::optional<CleFichier> CleDe(const EtatFichier& Etat);

}  // namespace catalogue
