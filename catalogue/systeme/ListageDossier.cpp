/*
 * Opens one directory level and identifies it by device and inode. It also records whether the
 * directory sits on a kernel file system, then splits its entries into subdirectories and files.
 * OuvrirDossier must run first. LireEntrees reads through the stream that OuvrirDossier left open
 * in ContenuDossier, and examines entries relative to its descriptor. A failure at any step before
 * reading leaves Lisible false and no stream.
 */
#include "catalogue/systeme/ListageDossier.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdint>

#include "catalogue/systeme/TypeDeSysteme.h"

namespace catalogue {

namespace {

// Only exact "." and ".." match: for "..a", Nom[2] is 'a', so it is kept.
bool EstPointOuPointPoint(const char* Nom) {
    return Nom[0] == '.' && (Nom[1] == '\0' || (Nom[1] == '.' && Nom[2] == '\0'));
}

// Un lien compte comme dossier quand sa cible en est un.
bool EstSousDossier(int Descripteur, const dirent& Entree) {
    // A known directory type needs no system call.
    if (Entree.d_type == DT_DIR) return true;
    // Any other known type is a file. Only links and unknown types cost an fstatat, which follows
    // links because its flags are 0.
    if (Entree.d_type != DT_LNK && Entree.d_type != DT_UNKNOWN) return false;
    struct stat Etat;
    return fstatat(Descripteur, Entree.d_name, &Etat, 0) == 0 && S_ISDIR(Etat.st_mode);
}

// Nombres magiques des systèmes de fichiers du noyau ; configfs, mqueue et fusectl
// n'ont pas le leur dans <linux/magic.h>.
constexpr std::array<std::uint32_t, 16> MagiquesDuNoyau = {
    PROC_SUPER_MAGIC, SYSFS_MAGIC,    CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC,
    DEBUGFS_MAGIC,    TRACEFS_MAGIC,  SECURITYFS_MAGIC,   BPF_FS_MAGIC,
    0x62656570,       PSTOREFS_MAGIC, EFIVARFS_MAGIC,     DEVPTS_SUPER_MAGIC,
    0x19800202,       0x65735543,     BINFMTFS_MAGIC,     AUTOFS_SUPER_MAGIC,
};

bool EstDuNoyau(const struct statfs& Systeme) { return TypeParmi(Systeme, MagiquesDuNoyau); }

}  // namespace

void FermerFluxDossier::operator()(DIR* Flux) const { closedir(Flux); }

int ContenuDossier::Descripteur() const { return Flux ? dirfd(Flux.get()) : -1; }

ContenuDossier OuvrirDossier(const std::string& Dossier,
                             std::optional<dev_t> PeripheriqueHorsNoyau) {
    ContenuDossier Contenu;
    // A path of PATH_MAX bytes or more is treated like an unreadable directory, before opendir.
    if (Dossier.size() >= PATH_MAX) return Contenu;
    FluxDossier Flux(opendir(Dossier.c_str()));
    if (!Flux) return Contenu;
    const int Descripteur = dirfd(Flux.get());
    struct stat Etat;
    if (fstat(Descripteur, &Etat) != 0) return Contenu;
    // An empty optional never equals a device. So statfs runs when no parent is given or the
    // device differs; otherwise DuNoyau stays false, as for the parent.
    if (PeripheriqueHorsNoyau != Etat.st_dev) {
        struct statfs Systeme;
        if (fstatfs(Descripteur, &Systeme) != 0) return Contenu;
        Contenu.DuNoyau = EstDuNoyau(Systeme);
    }
    // Set only after every check has passed, so an early return leaves an empty, unreadable
    // result.
    Contenu.Lisible = true;
    Contenu.Peripherique = Etat.st_dev;
    Contenu.Inode = Etat.st_ino;
    Contenu.Flux = std::move(Flux);
    return Contenu;
}

void LireEntrees(ContenuDossier& Contenu) {
    if (!Contenu.Flux) return;
    const int Descripteur = Contenu.Descripteur();
    // Une lecture interrompue garde les entrées déjà lues.
    while (const dirent* Entree = readdir(Contenu.Flux.get())) {
        if (EstPointOuPointPoint(Entree->d_name)) continue;
        auto& Liste =
            EstSousDossier(Descripteur, *Entree) ? Contenu.SousDossiers : Contenu.Fichiers;
        // Texte stays empty here, so TexteDuNom gives the raw name.
        Liste.push_back({Entree->d_name, Entree->d_type, {}});
    }
}

}  // namespace catalogue
