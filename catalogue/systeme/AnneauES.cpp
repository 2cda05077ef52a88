#include "catalogue/systeme/AnneauES.h"

#include <liburing.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>

#if defined(__SANITIZE_THREAD__)
// Crochet de ThreadSanitizer pour un close() qu'il n'intercepte pas.
extern "C" void __sanitizer_syscall_pre_impl_close(long Descripteur);  // NOLINT
#endif

namespace catalogue {

namespace {

// Un noyau antérieur à 5.6 monte un anneau mais n'y ouvre, ne lit ni ne ferme : il rendrait
// -EINVAL à chaque requête, là où le chemin ordinaire réussirait.
bool SaitOuvrirLireFermer(io_uring& Anneau) {
    const std::unique_ptr<io_uring_probe, decltype(&io_uring_free_probe)> Sonde(
        io_uring_get_probe_ring(&Anneau), &io_uring_free_probe);
    if (!Sonde) return false;
    for (const int Operation : {IORING_OP_OPENAT, IORING_OP_READ, IORING_OP_CLOSE})
        if (io_uring_opcode_supported(Sonde.get(), Operation) == 0) return false;
    return true;
}

}  // namespace

void AnneauES::Defaire::operator()(io_uring* Anneau) const noexcept {
    io_uring_queue_exit(Anneau);
    delete Anneau;
}

AnneauES::AnneauES(std::unique_ptr<io_uring, Defaire> Anneau)
    : Anneau_(std::move(Anneau)), Places_(Anneau_->sq.ring_entries) {
    Resultats_.reserve(Places_);
}

AnneauES::~AnneauES() = default;

std::unique_ptr<AnneauES> AnneauES::Creer(unsigned Places) {
    if (const char* Sans = std::getenv("CLICHARBRE_SANS_IO_URING"); Sans && *Sans) return nullptr;
    // Un seul fil soumet et attend : les fins se traitent quand il les attend, sans
    // interrompre un autre cœur (à froid, 20 000 images : 0,46 s contre 0,50 s). Un noyau
    // antérieur à 6.1 refuse ces drapeaux : l'anneau ordinaire.
    auto Brut = std::make_unique<io_uring>();
    io_uring_params Parametres{};
    Parametres.flags = IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN;
    int Erreur = io_uring_queue_init_params(Places, Brut.get(), &Parametres);
    if (Erreur < 0) {
        Parametres = {};
        Erreur = io_uring_queue_init_params(Places, Brut.get(), &Parametres);
    }
    if (Erreur < 0) return nullptr;  // ENOSYS, EPERM (seccomp, sysctl), mémoire verrouillée...
    std::unique_ptr<io_uring, Defaire> Anneau(Brut.release());
    if (!SaitOuvrirLireFermer(*Anneau)) return nullptr;
    // Sur un partage réseau, chaque requête attend son aller-retour dans un fil du noyau :
    // autant de ces fils que de places, toutes en cours à la fois (le noyau en permet
    // d'ordinaire quatre par cœur). Un noyau qui refuse garde sa limite.
    std::array<unsigned, 2> Ouvriers = {Parametres.sq_entries, 0};
    io_uring_register_iowq_max_workers(Anneau.get(), Ouvriers.data());
    return std::unique_ptr<AnneauES>(new AnneauES(std::move(Anneau)));
}

// L'étiquette de la requête est son rang : les fins arrivent dans le désordre. Les
// préparations de liburing n'y touchent pas.
io_uring_sqe& AnneauES::Preparer() {
    io_uring_sqe* Entree = Preparees_ < Places_ ? io_uring_get_sqe(Anneau_.get()) : nullptr;
    if (!Entree) throw std::length_error("anneau plein");
    io_uring_sqe_set_data64(Entree, Preparees_);
    ++Preparees_;
    return *Entree;
}

void AnneauES::Ouvrir(int Dossier, const char* Nom, int Drapeaux) {
    io_uring_prep_openat(&Preparer(), Dossier, Nom, Drapeaux, 0);
}

void AnneauES::Lire(int Fichier, std::span<std::uint8_t> Tampon) {
    // Décalage -1 : la position du fichier.
    io_uring_prep_read(&Preparer(), Fichier, Tampon.data(), static_cast<unsigned>(Tampon.size()),
                       static_cast<std::uint64_t>(-1));
}

void AnneauES::Fermer(int Fichier) {
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer ne voit pas les fermetures de l'anneau : le descripteur de même numéro
    // qu'un autre fil ouvrirait ensuite lui semblerait partagé entre eux sans ordre.
    __sanitizer_syscall_pre_impl_close(Fichier);
#endif
    io_uring_prep_close(&Preparer(), Fichier);
}

const std::vector<int>& AnneauES::Executer() {
    const unsigned Total = Preparees_;
    Resultats_.assign(Total, -ECANCELED);
    Preparees_ = 0;
    unsigned Recues = 0;
    bool Attendre = false;
    while (Recues < Total) {
        // D'abord sans attendre : à chaud, tout finit pendant la soumission. Ensuite, liburing
        // soumet ce que le noyau n'a pas encore pris, et n'attend que si tout l'est.
        const int Soumises = Attendre ? io_uring_submit_and_wait(Anneau_.get(), Total - Recues)
                                      : io_uring_submit(Anneau_.get());
        if (Soumises < 0 && Soumises != -EINTR && Soumises != -EAGAIN && Soumises != -EBUSY) {
            // Des requêtes déjà soumises écriraient encore dans les tampons de l'appelant.
            throw std::system_error(-Soumises, std::generic_category(),
                                    Attendre ? "io_uring_submit_and_wait" : "io_uring_submit");
        }
        unsigned Tete = 0;
        unsigned Vues = 0;
        io_uring_cqe* Fin = nullptr;
        io_uring_for_each_cqe(Anneau_.get(), Tete, Fin) {
            if (Fin->user_data < Total) Resultats_[Fin->user_data] = Fin->res;
            ++Vues;
        }
        io_uring_cq_advance(Anneau_.get(), Vues);
        Recues += Vues;
        if (Recues < Total && !Attendre) {
            Attendre = true;
            ++Attentes_;
        }
    }
    return Resultats_;
}

}  // namespace catalogue
