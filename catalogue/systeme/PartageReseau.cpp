#include "catalogue/systeme/PartageReseau.h"

#include <sys/statfs.h>

#include <array>
#include <cstdint>

#include "catalogue/systeme/TypeDeSysteme.h"

namespace catalogue {

namespace {

// f_type des systèmes de fichiers distants ; FUSE en est un dès qu'il passe par le réseau
// (sshfs, davfs...), et ses requêtes font de toute façon l'aller-retour d'un processus.
constexpr std::array<std::uint32_t, 12> MagiquesDistants = {
    0x6969,      // NFS
    0x517B,      // SMB
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x65735546,  // FUSE
    0x00C36400,  // Ceph
    0x6B414653,  // AFS
    0x5346414F,  // OpenAFS
    0x73757245,  // Coda
    0x01021997,  // 9P
    0x564C,      // NCP
    0x0BD00BD0,  // Lustre
};

}  // namespace

bool EstSurUnPartage(const std::string& Dossier) {
    struct statfs Systeme;
    if (statfs(Dossier.c_str(), &Systeme) != 0) return false;
    return TypeParmi(Systeme, MagiquesDistants);
}

bool EstSurUnPartage(int Descripteur) {
    struct statfs Systeme;
    if (fstatfs(Descripteur, &Systeme) != 0) return false;
    return TypeParmi(Systeme, MagiquesDistants);
}

}  // namespace catalogue
