// Lecture d'un niveau de dossier : sous-dossiers (liens vers un dossier compris) et fichiers.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace catalogue {

struct EntreeDossier {
    std::string Nom;
};

struct ContenuDossier {
    bool Lisible = false;  // faux : dossier impossible à ouvrir, aucune entrée
    dev_t Peripherique = 0;
    ino_t Inode = 0;
    std::vector<EntreeDossier> SousDossiers;
    std::vector<EntreeDossier> Fichiers;
};

// "." et ".." omis, entrées cachées gardées, dans l'ordre du système de fichiers.
// Ne lève rien : un dossier illisible donne un contenu vide.
ContenuDossier ListerDossier(const std::string& Dossier);

}  // namespace catalogue
