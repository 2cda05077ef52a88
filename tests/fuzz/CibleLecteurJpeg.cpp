// Cible libFuzzer : des octets quelconques passés au lecteur d'en-tête, puis aux sources
// de la date et à leur choix.
#include <cstddef>
#include <cstdint>
#include <span>

#include "catalogue/entetes/LecteurJpeg.h"
#include "catalogue/entetes/SourcesDeDate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Donnees, std::size_t Taille) {
    const catalogue::EnTeteJpeg EnTete =
        catalogue::LireEnTeteJpeg(std::span<const std::uint8_t>(Donnees, Taille));
    const catalogue::ChampsDatesJpeg Champs = catalogue::ChampsComplets(EnTete);
    for (const catalogue::SourceDeDate& Source : catalogue::SourcesDeDate) {
        const auto Date = Source.Lire(Champs);
        if (Date && !catalogue::EstDateHeureValide(Date->Date)) __builtin_trap();
    }
    const auto Choisie = catalogue::PremiereDateDesSources(EnTete);
    if (Choisie && !catalogue::EstDateHeureValide(*Choisie)) __builtin_trap();
    return 0;
}
