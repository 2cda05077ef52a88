// Chemin résolu nom par nom, les liens symboliques suivis comme le noyau le ferait
// sous fs.protected_symlinks, quel que soit ce réglage.
#pragma once

#include <string>
#include <string_view>

#include "catalogue/systeme/Descripteur.h"

namespace catalogue {

// Le dossier qui contient l'entrée (ouvert en O_PATH) et son nom dans ce dossier :
// jamais un lien, peut-être une entrée à créer. Code : 0, ou le code errno de l'échec.
struct EntreeResolue {
    Descripteur Dossier;
    std::string Nom;
    int Code = 0;
};

// Suit chaque lien rencontré, dans chaque nom du chemin et dans la cible de chaque
// lien. Un lien posé dans un dossier collant (sticky) modifiable par tous n'est suivi
// que s'il appartient à l'utilisateur effectif ou au propriétaire du dossier : sinon
// EACCES ; les autres échecs sont ceux du noyau (ENOENT, ENOTDIR, ELOOP, ENAMETOOLONG...).
EntreeResolue ResoudreChemin(std::string_view Chemin);

}  // namespace catalogue
