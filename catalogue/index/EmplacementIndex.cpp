/*
 * Finds and vets the directory that holds the index database. The default path comes from
 * XDG_CACHE_HOME, otherwise from the home directory, taken first from HOME and then from the
 * password database. DossierDeLIndex::Ouvrir opens the parent directory without following a final
 * link and can create it first. It keeps the directory only if it is owned by the effective user
 * and not writable by group or others. Later checks and deletions go through that held descriptor
 * with fstatat and unlinkat, so they act on the vetted directory. ToujoursLeMeme compares the path
 * with it by device and inode.
 */
#include "catalogue/index/EmplacementIndex.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "catalogue/systeme/PartageReseau.h"

namespace catalogue {

namespace {

constexpr const char* NomDuDossier = "clicharbre";
constexpr const char* NomDeLaBaseParDefaut = "index.sqlite";
// Les fichiers que SQLite met à côté de la base.
constexpr std::array<const char*, 4> SuffixesDesJournaux = {"", "-wal", "-shm", "-journal"};

// Null counts as not absolute, so an unset variable falls through to the next source.
bool EstAbsolu(const char* Chemin) { return Chemin != nullptr && Chemin[0] == '/'; }

std::string DossierPersonnel() {
    const char* Home = std::getenv("HOME");
    if (EstAbsolu(Home)) return Home;
    // Fixed 16 KiB buffer: if getpwuid_r needs more, it fails and the home directory is treated as
    // unknown.
    std::vector<char> Tampon(16384);
    passwd Entree{};
    passwd* Trouvee = nullptr;
    if (getpwuid_r(geteuid(), &Entree, Tampon.data(), Tampon.size(), &Trouvee) != 0 ||
        Trouvee == nullptr || !EstAbsolu(Trouvee->pw_dir))
        return {};
    return Trouvee->pw_dir;
}

// Comme mkdir -p, chaque dossier créé réservé à l'utilisateur.
void CreerLesDossiers(const std::string& Dossier) {
    // The search starts at index 1 so a leading slash gives no empty component: "/a/b" tries "/a",
    // then "/a/b".
    for (std::size_t Fin = Dossier.find('/', 1);; Fin = Dossier.find('/', Fin + 1)) {
        const std::string Partie = Dossier.substr(0, Fin);
        // An existing component is accepted; any other failure stops here, and the retried open in
        // Ouvrir then reports it.
        if (!Partie.empty() && mkdir(Partie.c_str(), 0700) != 0 && errno != EEXIST) return;
        if (Fin == std::string::npos) return;
    }
}

}  // namespace

std::string CheminDeLIndexParDefaut() {
    std::string Cache;
    const char* Xdg = std::getenv("XDG_CACHE_HOME");
    if (EstAbsolu(Xdg)) {
        Cache = Xdg;
    } else {
        const std::string Personnel = DossierPersonnel();
        // An empty result means no usable location.
        if (Personnel.empty()) return {};
        Cache = Personnel + "/.cache";
    }
    while (Cache.size() > 1 && Cache.back() == '/') Cache.pop_back();
    // Trailing slashes were trimmed above, keeping a lone "/", so "/tmp/c/" gives
    // "/tmp/c/clicharbre/index.sqlite".
    return Cache + "/" + NomDuDossier + "/" + NomDeLaBaseParDefaut;
}

std::optional<DossierDeLIndex> DossierDeLIndex::Ouvrir(const std::string& CheminBase, bool Creer) {
    const std::size_t Barre = CheminBase.rfind('/');
    const std::string Nom = Barre == std::string::npos ? CheminBase : CheminBase.substr(Barre + 1);
    // A path ending in "/" or naming "." or ".." has no usable file name and is refused.
    if (Nom.empty() || Nom == "." || Nom == "..") return std::nullopt;
    // "index.sqlite" gives ".", "/index.sqlite" gives "/", and "/a/b/index.sqlite" gives "/a/b".
    const std::string Dossier = Barre == std::string::npos ? "."
                                : Barre == 0               ? "/"
                                                           : CheminBase.substr(0, Barre);
    const auto OuvrirLeDossier = [&Dossier] {
        // O_NOFOLLOW refuses a link only as the last component; O_DIRECTORY refuses anything that
        // is not a directory.
        return open(Dossier.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    };
    int Valeur = OuvrirLeDossier();
    // Creation is tried only when the directory is missing and Creer is set, and the open is then
    // retried once.
    if (Valeur < 0 && errno == ENOENT && Creer) {
        CreerLesDossiers(Dossier);
        Valeur = OuvrirLeDossier();
    }
    catalogue::Descripteur Ouvert(Valeur);
    if (!Ouvert.Valide()) return std::nullopt;
    struct stat Etat;
    // The owner and mode are read from the open descriptor, not the path, so they describe the
    // directory actually held.
    if (fstat(Ouvert.Valeur(), &Etat) != 0 || !S_ISDIR(Etat.st_mode) || Etat.st_uid != geteuid() ||
        (Etat.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return std::nullopt;
    const bool Partage = EstSurUnPartage(Ouvert.Valeur());
    return DossierDeLIndex(std::move(Ouvert), Nom, Partage);
}

bool DossierDeLIndex::BaseAcceptable() const {
    for (const char* Suffixe : SuffixesDesJournaux) {
        struct stat Etat;
        const std::string Nom = Nom_ + Suffixe;
        // A missing companion file is fine; any other stat failure refuses the base.
        if (fstatat(Descripteur(), Nom.c_str(), &Etat, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;
            return false;
        }
        if (!S_ISREG(Etat.st_mode) || Etat.st_uid != geteuid()) return false;
    }
    return true;
}

void DossierDeLIndex::SupprimerLaBase() const {
    for (const char* Suffixe : SuffixesDesJournaux) {
        const std::string Nom = Nom_ + Suffixe;
        struct stat Etat;
        // Un dossier ou un lien à sa place n'est pas l'œuvre de l'index : laissé tel quel.
        if (fstatat(Descripteur(), Nom.c_str(), &Etat, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(Etat.st_mode))
            unlinkat(Descripteur(), Nom.c_str(), 0);
    }
}

// The parent is split as in Ouvrir. lstat sees a link put in the directory's place as the link
// itself, whose inode differs, so the check fails.
bool DossierDeLIndex::ToujoursLeMeme(const std::string& CheminBase) const {
    const std::size_t Barre = CheminBase.rfind('/');
    const std::string Dossier = Barre == std::string::npos ? "."
                                : Barre == 0               ? "/"
                                                           : CheminBase.substr(0, Barre);
    struct stat Vu;
    struct stat Verifie;
    return lstat(Dossier.c_str(), &Vu) == 0 && fstat(Descripteur(), &Verifie) == 0 &&
           Vu.st_dev == Verifie.st_dev && Vu.st_ino == Verifie.st_ino;
}

}  // namespace catalogue
