// Cible libFuzzer : des octets quelconques passés au lecteur d'en-tête, puis au choix de la date.
#include <cstddef>
#include <cstdint>
#include <span>

#include "catalogue/entetes/DatesEnTete.h"
#include "catalogue/entetes/LecteurJpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Donnees, std::size_t Taille) {
    const catalogue::ChampsDatesJpeg Champs =
        catalogue::AnalyserEnTeteJpeg(std::span<const std::uint8_t>(Donnees, Taille));
    const catalogue::DatesCandidates Dates = catalogue::ChoisirDatesCandidates(Champs);
    for (std::size_t I = 0; I < Dates.Nombre; ++I) {
        if (!catalogue::EstDateHeureValide(Dates.Dates[I].Date)) __builtin_trap();
    }
    return 0;
}
