#include "catalogue/ListageDossier.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace catalogue {

namespace {

struct FermerDossier {
    void operator()(DIR* Dossier) const { closedir(Dossier); }
};
using DossierOuvert = std::unique_ptr<DIR, FermerDossier>;

bool EstPointOuPointPoint(const char* Nom) {
    return Nom[0] == '.' && (Nom[1] == '\0' || (Nom[1] == '.' && Nom[2] == '\0'));
}

// Un lien compte comme dossier quand sa cible en est un.
bool EstSousDossier(int Descripteur, const dirent& Entree) {
    if (Entree.d_type == DT_DIR) return true;
    if (Entree.d_type != DT_LNK && Entree.d_type != DT_UNKNOWN) return false;
    struct stat Etat;
    return fstatat(Descripteur, Entree.d_name, &Etat, 0) == 0 && S_ISDIR(Etat.st_mode);
}

}  // namespace

ContenuDossier ListerDossier(const std::string& Dossier) {
    ContenuDossier Contenu;
    if (Dossier.size() >= PATH_MAX) return Contenu;
    const int Descripteur = open(Dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (Descripteur < 0) return Contenu;
    DossierOuvert Flux(fdopendir(Descripteur));
    if (!Flux) {
        close(Descripteur);
        return Contenu;
    }
    struct stat Etat;
    if (fstat(Descripteur, &Etat) != 0) return Contenu;
    Contenu.Lisible = true;
    Contenu.Peripherique = Etat.st_dev;
    Contenu.Inode = Etat.st_ino;
    // Une lecture interrompue garde les entrées déjà lues.
    while (const dirent* Entree = readdir(Flux.get())) {
        if (EstPointOuPointPoint(Entree->d_name)) continue;
        auto& Liste = EstSousDossier(Descripteur, *Entree) ? Contenu.SousDossiers : Contenu.Fichiers;
        Liste.push_back({Entree->d_name});
    }
    return Contenu;
}

}  // namespace catalogue
