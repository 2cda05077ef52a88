// Cible libFuzzer : des octets quelconques lus comme une annexe XMP, puis les sources de
// l'annexe : toute date rendue est valide et se convertit en heure locale.
#include "catalogue/entetes/Xmp.h"

#include <cstddef>
#include <cstdint>
#include <span>

#include "catalogue/dates/SourcesDeDate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Donnees, std::size_t Taille) {
    catalogue::ChampsDates Champs;
    catalogue::LireAnnexeXmp(std::span<const std::uint8_t>(Donnees, Taille), Champs);
    for (const catalogue::SourceDeDate& Source : catalogue::SourcesAnnexes()) {
        if (Source.Bloc != catalogue::BlocEnTete::AnnexeXmp) continue;
        const auto Date = Source.Lire(Champs);
        if (Date && !catalogue::EstDateHeureValide(Date->Date)) __builtin_trap();
    }
    return 0;
}
