/*
 * Lists one directory level: the directory is opened, its device and inode are taken from fstat on
 * the stream's descriptor, and every entry other than "." and ".." goes either to SousDossiers or
 * to Fichiers. A link or an entry of unknown type is resolved with fstatat against that same
 * descriptor, so a link to a directory counts as a subdirectory. The result keeps the open stream;
 * Descripteur gives its descriptor, or -1 when there is none.
 */
#include "catalogue/ListageDossier.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace catalogue {

namespace {

bool EstPointOuPointPoint(const char* Nom) {
    return Nom[0] == '.' && (Nom[1] == '\0' || (Nom[1] == '.' && Nom[2] == '\0'));
}

// Un lien compte comme dossier quand sa cible en est un.
bool EstSousDossier(int Descripteur, const dirent& Entree) {
    if (Entree.d_type == DT_DIR) return true;
    // Any other known type is taken from d_type without a system call. fstatat with flag 0 follows
    // the link to its target.
    if (Entree.d_type != DT_LNK && Entree.d_type != DT_UNKNOWN) return false;
    struct stat Etat;
    return fstatat(Descripteur, Entree.d_name, &Etat, 0) == 0 && S_ISDIR(Etat.st_mode);
}

}  // namespace

void FermerFluxDossier::operator()(DIR* Flux) const { closedir(Flux); }

int ContenuDossier::Descripteur() const { return Flux ? dirfd(Flux.get()) : -1; }

ContenuDossier ListerDossier(const std::string& Dossier) {
    ContenuDossier Contenu;
    // A path of PATH_MAX bytes or more is turned down before opendir and gives Lisible false with
    // empty lists.
    if (Dossier.size() >= PATH_MAX) return Contenu;
    FluxDossier Flux(opendir(Dossier.c_str()));
    if (!Flux) return Contenu;
    const int Descripteur = dirfd(Flux.get());
    struct stat Etat;
    // On failure the stream closes on return and Lisible stays false.
    if (fstat(Descripteur, &Etat) != 0) return Contenu;
    Contenu.Lisible = true;
    Contenu.Peripherique = Etat.st_dev;
    Contenu.Inode = Etat.st_ino;
    // Une lecture interrompue garde les entrées déjà lues.
    while (const dirent* Entree = readdir(Flux.get())) {
        if (EstPointOuPointPoint(Entree->d_name)) continue;
        auto& Liste =
            EstSousDossier(Descripteur, *Entree) ? Contenu.SousDossiers : Contenu.Fichiers;
        Liste.push_back({Entree->d_name, Entree->d_type});
    }
    // The stream moves into the result only at the end, so every early return closes it through
    // FermerFluxDossier.
    Contenu.Flux = std::move(Flux);
    return Contenu;
}

}  // namespace catalogue
