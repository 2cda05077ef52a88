#include "catalogue/systeme/AnneauES.h"

#include <linux/io_uring.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#if defined(__SANITIZE_THREAD__)
// Crochet de ThreadSanitizer pour un close() qu'il n'intercepte pas.
extern "C" void __sanitizer_syscall_pre_impl_close(long Descripteur);  // NOLINT
#endif

namespace catalogue {

namespace {

void* Projeter(int Anneau, std::size_t Taille, off_t Decalage) {
    void* Zone =
        mmap(nullptr, Taille, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, Anneau, Decalage);
    return Zone == MAP_FAILED ? nullptr : Zone;
}

unsigned* Champ(void* Zone, std::uint32_t Decalage) {
    return reinterpret_cast<unsigned*>(static_cast<char*>(Zone) + Decalage);
}

// Le noyau lit et écrit ces compteurs en même temps que nous.
unsigned Charger(unsigned* Compteur) {
    return std::atomic_ref<unsigned>(*Compteur).load(std::memory_order_acquire);
}

void Publier(unsigned* Compteur, unsigned Valeur) {
    std::atomic_ref<unsigned>(*Compteur).store(Valeur, std::memory_order_release);
}

}  // namespace

std::unique_ptr<AnneauES> AnneauES::Creer(unsigned Places) {
    if (const char* Sans = std::getenv("CLICHARBRE_SANS_IO_URING"); Sans && *Sans) return nullptr;
    // Un seul fil soumet et attend : les fins se traitent quand il les attend, sans
    // interrompre un autre cœur (à froid, 20 000 images : 0,46 s contre 0,50 s). Un noyau
    // antérieur à 6.1 refuse ces drapeaux : l'anneau ordinaire.
    io_uring_params Parametres{};
    Parametres.flags = IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN;
    long Anneau = syscall(__NR_io_uring_setup, Places, &Parametres);
    if (Anneau < 0) {
        Parametres = {};
        Anneau = syscall(__NR_io_uring_setup, Places, &Parametres);
    }
    if (Anneau < 0) return nullptr;
    std::unique_ptr<AnneauES> A(new AnneauES);
    A->Anneau_ = static_cast<int>(Anneau);
    // Sur un partage réseau, chaque requête attend son aller-retour dans un fil du noyau :
    // autant de ces fils que de places, toutes en cours à la fois (le noyau en permet
    // d'ordinaire quatre par cœur). Un noyau qui refuse garde sa limite.
    std::array<unsigned, 2> Ouvriers = {Parametres.sq_entries, 0};
    syscall(__NR_io_uring_register, A->Anneau_, IORING_REGISTER_IOWQ_MAX_WORKERS, Ouvriers.data(),
            Ouvriers.size());
    A->Places_ = Parametres.sq_entries;
    A->TailleSoumissions_ = Parametres.sq_off.array + Parametres.sq_entries * sizeof(unsigned);
    A->TailleFins_ = Parametres.cq_off.cqes + Parametres.cq_entries * sizeof(io_uring_cqe);
    A->TailleEntrees_ = Parametres.sq_entries * sizeof(io_uring_sqe);
    A->Soumissions_ = Projeter(A->Anneau_, A->TailleSoumissions_, IORING_OFF_SQ_RING);
    A->Fins_ = Projeter(A->Anneau_, A->TailleFins_, IORING_OFF_CQ_RING);
    A->Entrees_ = static_cast<io_uring_sqe*>(
        Projeter(A->Anneau_, A->TailleEntrees_, static_cast<off_t>(IORING_OFF_SQES)));
    if (!A->Soumissions_ || !A->Fins_ || !A->Entrees_) return nullptr;
    A->QueueS_ = Champ(A->Soumissions_, Parametres.sq_off.tail);
    A->MasqueS_ = *Champ(A->Soumissions_, Parametres.sq_off.ring_mask);
    A->RangsS_ = Champ(A->Soumissions_, Parametres.sq_off.array);
    A->TeteF_ = Champ(A->Fins_, Parametres.cq_off.head);
    A->QueueF_ = Champ(A->Fins_, Parametres.cq_off.tail);
    A->MasqueF_ = *Champ(A->Fins_, Parametres.cq_off.ring_mask);
    A->EntreesF_ =
        reinterpret_cast<io_uring_cqe*>(static_cast<char*>(A->Fins_) + Parametres.cq_off.cqes);
    A->Resultats_.reserve(A->Places_);
    return A;
}

AnneauES::~AnneauES() {
    if (Entrees_) munmap(Entrees_, TailleEntrees_);
    if (Fins_) munmap(Fins_, TailleFins_);
    if (Soumissions_) munmap(Soumissions_, TailleSoumissions_);
    if (Anneau_ >= 0) close(Anneau_);
}

// L'étiquette de la requête est son rang : les fins arrivent dans le désordre.
io_uring_sqe& AnneauES::Preparer() {
    if (Preparees_ >= Places_) throw std::length_error("anneau plein");
    const unsigned Queue = *QueueS_ + Preparees_;  // seul ce fil écrit la queue
    const unsigned Place = Queue & MasqueS_;
    io_uring_sqe& Entree = Entrees_[Place];
    std::memset(&Entree, 0, sizeof Entree);
    Entree.user_data = Preparees_;
    RangsS_[Place] = Place;
    ++Preparees_;
    return Entree;
}

void AnneauES::Ouvrir(int Dossier, const char* Nom, int Drapeaux) {
    io_uring_sqe& E = Preparer();
    E.opcode = IORING_OP_OPENAT;
    E.fd = Dossier;
    E.addr = reinterpret_cast<std::uintptr_t>(Nom);
    E.open_flags = static_cast<std::uint32_t>(Drapeaux);
}

void AnneauES::Lire(int Fichier, std::span<std::uint8_t> Tampon) {
    io_uring_sqe& E = Preparer();
    E.opcode = IORING_OP_READ;
    E.fd = Fichier;
    E.addr = reinterpret_cast<std::uintptr_t>(Tampon.data());
    E.len = static_cast<std::uint32_t>(Tampon.size());
    E.off = static_cast<std::uint64_t>(-1);  // la position du fichier
}

void AnneauES::Fermer(int Fichier) {
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer ne voit pas les fermetures de l'anneau : le descripteur de même numéro
    // qu'un autre fil ouvrirait ensuite lui semblerait partagé entre eux sans ordre.
    __sanitizer_syscall_pre_impl_close(Fichier);
#endif
    io_uring_sqe& E = Preparer();
    E.opcode = IORING_OP_CLOSE;
    E.fd = Fichier;
}

const std::vector<int>& AnneauES::Executer() {
    const unsigned Total = Preparees_;
    Resultats_.assign(Total, -ECANCELED);
    Publier(QueueS_, *QueueS_ + Total);
    Preparees_ = 0;
    unsigned ASoumettre = Total;
    unsigned Recues = 0;
    while (Recues < Total) {
        const long Soumises = syscall(__NR_io_uring_enter, Anneau_, ASoumettre, Total - Recues,
                                      IORING_ENTER_GETEVENTS, nullptr, 0);
        if (Soumises >= 0) {
            ASoumettre -= static_cast<unsigned>(Soumises);
        } else if (errno != EINTR && errno != EAGAIN && errno != EBUSY) {
            // Des requêtes déjà soumises écriraient encore dans les tampons de l'appelant.
            throw std::system_error(errno, std::generic_category(), "io_uring_enter");
        }
        unsigned Tete = *TeteF_;
        const unsigned Queue = Charger(QueueF_);
        for (; Tete != Queue; ++Tete) {
            const io_uring_cqe& Fin = EntreesF_[Tete & MasqueF_];
            if (Fin.user_data < Total) Resultats_[Fin.user_data] = Fin.res;
            ++Recues;
        }
        Publier(TeteF_, Tete);
    }
    return Resultats_;
}

}  // namespace catalogue
