#include "catalogue/systeme/SignauxDeFin.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <string_view>

namespace catalogue {

namespace {

// Une place par enregistrement simultané. Le gestionnaire ne lit une place que
// publiée (Prete) et la prend avant : une garde détruite en même temps ne la
// réutilise pas sous lui.
enum EtatPlace : int { Libre, EnEcriture, Prete, Prise };

struct Place {
    std::atomic<int> Etat{Libre};
    int Dossier = -1;
    std::array<char, NAME_MAX + 1> Nom{};
};
static_assert(std::atomic<int>::is_always_lock_free, "le gestionnaire ne peut pas attendre");

// État du gestionnaire de signaux : global par nature.
std::array<Place, 8> Places;

constexpr std::array<int, 3> Signaux = {SIGINT, SIGTERM, SIGHUP};

// Seulement des appels sûrs dans un gestionnaire : unlinkat, sigaction, raise.
extern "C" void TerminerParSignal(int Signal) {
    // Le code interrompu reprend un instant avant que le signal ne le termine : il retrouve
    // son errno.
    const int ErrnoInterrompu = errno;
    for (Place& P : Places) {
        int Attendu = Prete;
        if (P.Etat.compare_exchange_strong(Attendu, Prise)) ::unlinkat(P.Dossier, P.Nom.data(), 0);
    }
    struct sigaction Defaut {};
    Defaut.sa_handler = SIG_DFL;
    sigemptyset(&Defaut.sa_mask);
    ::sigaction(Signal, &Defaut, nullptr);
    // Bloqué jusqu'au retour du gestionnaire, puis délivré avec l'action par défaut.
    ::raise(Signal);
    errno = ErrnoInterrompu;
}

}  // namespace

void InstallerSignauxDeFin() {
    struct sigaction Action {};
    Action.sa_handler = TerminerParSignal;
    sigemptyset(&Action.sa_mask);
    // Un second signal attend la fin du premier gestionnaire.
    for (const int Signal : Signaux) sigaddset(&Action.sa_mask, Signal);
    for (const int Signal : Signaux) {
        struct sigaction Ancienne {};
        if (::sigaction(Signal, nullptr, &Ancienne) != 0 || Ancienne.sa_handler == SIG_IGN)
            continue;
        ::sigaction(Signal, &Action, nullptr);
    }
}

TemporaireSurveille::TemporaireSurveille(int Dossier, std::string_view Nom) noexcept {
    if (Nom.empty() || Nom.size() > NAME_MAX) return;
    for (std::size_t I = 0; I < Places.size(); ++I) {
        Place& P = Places[I];
        int Attendu = Libre;
        if (!P.Etat.compare_exchange_strong(Attendu, EnEcriture)) continue;
        P.Dossier = Dossier;
        Nom.copy(P.Nom.data(), Nom.size());
        P.Nom[Nom.size()] = '\0';
        P.Etat.store(Prete);
        Place_ = static_cast<int>(I);
        return;
    }
}

TemporaireSurveille::~TemporaireSurveille() {
    if (Place_ < 0) return;
    // Prise : le gestionnaire la tient et le processus finit ; elle reste prise.
    int Attendu = Prete;
    Places[static_cast<std::size_t>(Place_)].Etat.compare_exchange_strong(Attendu, Libre);
}

}  // namespace catalogue
