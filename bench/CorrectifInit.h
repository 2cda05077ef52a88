// Correctif de l'échange INIT entre la session et le noyau. libfuse avant 3.16 n'annonce
// jamais au noyau qu'il accepte plusieurs opérations à la fois dans un dossier
// (FUSE_PARALLEL_DIROPS), même demandées : le noyau sert alors les recherches d'un même
// dossier une à une, comme une file, ce qu'aucun client réseau ne fait. Placé entre la
// session et /dev/fuse, le correctif l'ajoute à la réponse si le noyau l'a offert.
#pragma once

#include <sys/types.h>
#include <sys/uio.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace partage {

class CorrectifInit {
  public:
    // Lecture d'une requête sur /dev/fuse : la requête INIT est notée.
    ssize_t Lire(int Fd, void* Tampon, std::size_t Taille);
    // Écriture d'une réponse : celle à INIT reçoit le drapeau.
    ssize_t Ecrire(int Fd, iovec* Morceaux, int Nombre);
    bool Applique() const { return Applique_; }

  private:
    std::atomic<std::uint64_t> NumeroInit_ = 0;  // 0 : pas d'INIT offrant le drapeau
    std::atomic<bool> Applique_ = false;
};

}  // namespace partage
