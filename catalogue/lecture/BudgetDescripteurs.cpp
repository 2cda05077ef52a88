#include "catalogue/lecture/BudgetDescripteurs.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "catalogue/lecture/ReserveDeFils.h"

namespace catalogue {

namespace {

// Sans limite, autant qu'avec la limite courante de Debian.
constexpr std::size_t SansLimite = 1024 / PartDesDescripteurs;
// Les autres fils rendent les leurs en une requête : une milliseconde à la fois, cinquante
// au plus, puis l'ouverture échoue comme elle échouait.
constexpr int EssaisFauteDeDescripteurs = 50;

}  // namespace

std::size_t DescripteursDuParcours() {
    rlimit Limite{};
    if (getrlimit(RLIMIT_NOFILE, &Limite) != 0 || Limite.rlim_cur == RLIM_INFINITY)
        return SansLimite;
    return std::max<std::size_t>(1,
                                 static_cast<std::size_t>(Limite.rlim_cur / PartDesDescripteurs));
}

bool ReessayerFauteDeDescripteurs(int& Essais, const OutilsDeLecture& Outils) {
    if (errno != EMFILE && errno != ENFILE) return false;
    if (++Essais > EssaisFauteDeDescripteurs || Outils.Arreter()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

}  // namespace catalogue
