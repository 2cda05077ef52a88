// Cible libFuzzer : des octets quelconques lus comme le JSON d'un export Google Takeout, puis
// pris comme le nom d'une image. L'horodatage rendu n'est fait que de chiffres ; chaque nom
// de JSON proposé finit par ".json", une seule fois.
#include "catalogue/annexes/Takeout.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool EstChiffre(char C) { return C >= '0' && C <= '9'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Donnees, std::size_t Taille) {
    const std::string_view Octets(reinterpret_cast<const char*>(Donnees), Taille);
    // L'appelant ne lit pas de JSON plus grand.
    if (Taille <= catalogue::TailleMaxTakeout) {
        const auto Horodatage = catalogue::HorodatageTakeout(Octets);
        if (Horodatage && (Horodatage->empty() || Horodatage->size() > 19 ||
                           !std::all_of(Horodatage->begin(), Horodatage->end(), EstChiffre)))
            __builtin_trap();
    }
    const std::vector<std::string> Noms = catalogue::NomsDuJsonTakeout(Octets);
    for (const std::string& Nom : Noms) {
        if (!Nom.ends_with(".json")) __builtin_trap();
        if (std::count(Noms.begin(), Noms.end(), Nom) != 1) __builtin_trap();
    }
    return 0;
}
