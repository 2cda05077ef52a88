// Partage suspendu pour les essais : la copie en lecture seule d'un dossier, montée avec
// FUSE, où une requête ne reçoit jamais de réponse, comme sur un partage réseau dont le
// serveur est tombé.
//   partage_bloque SOURCE POINT_DE_MONTAGE (--lecture|--ouverture|--listage) /CHEMIN
// La requête visée attend jusqu'à la fin du programme (SIGTERM, SIGKILL) : le noyau rend
// alors une erreur à qui l'attendait. Tout le reste est servi aussitôt.
#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum class Bloquee { Lecture, Ouverture, Listage };

struct Reglage {
    std::string Source;
    Bloquee Sorte = Bloquee::Lecture;
    std::string Chemin;
};

Reglage& LeReglage() {
    static Reglage R;
    return R;
}

std::string Reel(const char* Chemin) { return LeReglage().Source + Chemin; }

bool EstBloquee(Bloquee Sorte, const char* Chemin) {
    return LeReglage().Sorte == Sorte && LeReglage().Chemin == Chemin;
}

// Sans réponse : le fil de FUSE dort ici jusqu'à la fin du programme.
void Suspendre() {
    for (;;) pause();
}

int Attributs(const char* Chemin, struct stat* Etat, fuse_file_info* /*Fichier*/) {
    return lstat(Reel(Chemin).c_str(), Etat) == 0 ? 0 : -errno;
}

int LireLien(const char* Chemin, char* Tampon, size_t Taille) {
    const ssize_t N = readlink(Reel(Chemin).c_str(), Tampon, Taille - 1);
    if (N < 0) return -errno;
    Tampon[N] = '\0';
    return 0;
}

int Ouvrir(const char* Chemin, fuse_file_info* Fichier) {
    if (EstBloquee(Bloquee::Ouverture, Chemin)) Suspendre();
    if ((Fichier->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
    const int D = open(Reel(Chemin).c_str(), O_RDONLY | O_CLOEXEC);
    if (D < 0) return -errno;
    Fichier->fh = static_cast<uint64_t>(D);
    return 0;
}

int Lire(const char* Chemin, char* Tampon, size_t Taille, off_t Position, fuse_file_info* Fichier) {
    if (EstBloquee(Bloquee::Lecture, Chemin)) Suspendre();
    const ssize_t N = pread(static_cast<int>(Fichier->fh), Tampon, Taille, Position);
    return N < 0 ? -errno : static_cast<int>(N);
}

int Fermer(const char* /*Chemin*/, fuse_file_info* Fichier) {
    close(static_cast<int>(Fichier->fh));
    return 0;
}

int Lister(const char* Chemin, void* Tampon, fuse_fill_dir_t Remplir, off_t /*Position*/,
           fuse_file_info* /*Fichier*/, fuse_readdir_flags /*Drapeaux*/) {
    if (EstBloquee(Bloquee::Listage, Chemin)) Suspendre();
    DIR* Dossier = opendir(Reel(Chemin).c_str());
    if (!Dossier) return -errno;
    while (const dirent* Entree = readdir(Dossier)) {
        struct stat Etat {};
        Etat.st_ino = Entree->d_ino;
        Etat.st_mode = static_cast<mode_t>(DTTOIF(Entree->d_type));
        if (Remplir(Tampon, Entree->d_name, &Etat, 0, static_cast<fuse_fill_dir_flags>(0))) break;
    }
    closedir(Dossier);
    return 0;
}

void* Initialiser(fuse_conn_info* /*Connexion*/, fuse_config* Config) {
    // Les numéros d'inode de la source : le parcours reconnaît ses boucles par eux.
    Config->use_ino = 1;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage : partage_bloque SOURCE MONTAGE (--lecture|--ouverture|--listage) "
                     "/CHEMIN\n");
        return 2;
    }
    Reglage& R = LeReglage();
    R.Source = argv[1];
    const std::string Sorte = argv[3];
    if (Sorte == "--lecture")
        R.Sorte = Bloquee::Lecture;
    else if (Sorte == "--ouverture")
        R.Sorte = Bloquee::Ouverture;
    else if (Sorte == "--listage")
        R.Sorte = Bloquee::Listage;
    else
        return 2;
    R.Chemin = argv[4];

    fuse_operations Operations{};
    Operations.getattr = Attributs;
    Operations.readlink = LireLien;
    Operations.open = Ouvrir;
    Operations.read = Lire;
    Operations.release = Fermer;
    Operations.readdir = Lister;
    Operations.init = Initialiser;
    std::vector<char*> Arguments = {argv[0], argv[2], const_cast<char*>("-f"),
                                    const_cast<char*>("-o"),
                                    const_cast<char*>("ro,fsname=partage_bloque")};
    return fuse_main(static_cast<int>(Arguments.size()), Arguments.data(), &Operations, nullptr);
}
