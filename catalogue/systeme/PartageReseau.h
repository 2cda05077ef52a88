// Un dossier sur un partage réseau (NFS, SMB, Ceph...) ou un système de fichiers FUSE : chaque
// requête y attend un aller-retour.
#pragma once

#include <string>

namespace catalogue {

bool EstSurUnPartage(const std::string& Dossier);
// Le même, pour un fichier ou un dossier ouvert.
bool EstSurUnPartage(int Descripteur);

}  // namespace catalogue
