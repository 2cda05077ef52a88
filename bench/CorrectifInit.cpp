/*
 * Watches the /dev/fuse traffic: Lire records the unique number of an INIT request whose flags
 * offer FUSE_PARALLEL_DIROPS, and Ecrire sets that flag in the matching successful reply before
 * writing it out. The shared NumeroInit_ links the two calls, so Lire must see the INIT before
 * Ecrire sees its reply; Applique then reports whether the change was made.
 */
#include "CorrectifInit.h"

// Les structures du protocole noyau, que libfuse n'installe pas ; à part de fuse_lowlevel.h,
// qui redéfinit quelques-uns de leurs noms.
#include <linux/fuse.h>
#include <unistd.h>

#include <cstring>

namespace partage {

ssize_t CorrectifInit::Lire(int Fd, void* Tampon, std::size_t Taille) {
    const ssize_t Lu = read(Fd, Tampon, Taille);
    // Shorter reads, errors included, cannot hold an INIT request and are returned untouched.
    if (Lu < static_cast<ssize_t>(sizeof(fuse_in_header) + sizeof(fuse_init_in))) return Lu;
    fuse_in_header Entete;
    std::memcpy(&Entete, Tampon, sizeof Entete);
    if (Entete.opcode != FUSE_INIT) return Lu;
    fuse_init_in Init;
    std::memcpy(&Init, static_cast<const char*>(Tampon) + sizeof Entete, sizeof Init);
    if (Init.flags & FUSE_PARALLEL_DIROPS) NumeroInit_ = Entete.unique;
    return Lu;
}

ssize_t CorrectifInit::Ecrire(int Fd, iovec* Morceaux, int Nombre) {
    const std::uint64_t Init = NumeroInit_;
    if (Init != 0 && Nombre >= 2 && Morceaux[0].iov_len >= sizeof(fuse_out_header) &&
        Morceaux[1].iov_len >= offsetof(fuse_init_out, flags) + sizeof(std::uint32_t)) {
        fuse_out_header Entete;
        std::memcpy(&Entete, Morceaux[0].iov_base, sizeof Entete);
        if (Entete.unique == Init && Entete.error == 0) {
            char* Reponse = static_cast<char*>(Morceaux[1].iov_base);
            std::uint32_t Drapeaux;
            std::memcpy(&Drapeaux, Reponse + offsetof(fuse_init_out, flags), sizeof Drapeaux);
            Drapeaux |= FUSE_PARALLEL_DIROPS;
            std::memcpy(Reponse + offsetof(fuse_init_out, flags), &Drapeaux, sizeof Drapeaux);
            // Clearing the number means no later reply is patched again.
            NumeroInit_ = 0;
            Applique_ = true;
        }
    }
    return writev(Fd, Morceaux, Nombre);
}

}  // namespace partage
