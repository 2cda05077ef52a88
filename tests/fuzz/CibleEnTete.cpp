// Cible libFuzzer : des octets quelconques passés au parcours d'un conteneur
// (CLICHARBRE_FORMAT_FUZZ, un FormatImage), puis aux sources de la date et à leur choix ;
// la lecture pour la date seule doit choisir la même.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "catalogue/dates/SourcesDeDate.h"
#include "catalogue/entetes/LecteurEnTete.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Donnees, std::size_t Taille) {
    std::vector<std::uint8_t> Travail;
    const catalogue::EnTeteImage EnTete =
        catalogue::LireEnTete(std::span<const std::uint8_t>(Donnees, Taille),
                              catalogue::FormatImage::CLICHARBRE_FORMAT_FUZZ, Travail);
    const catalogue::ChampsDates Champs = catalogue::ChampsComplets(EnTete);
    for (const catalogue::SourceDeDate& Source : catalogue::SourcesDeDate) {
        const auto Date = Source.Lire(Champs);
        if (Date && !catalogue::EstDateHeureValide(Date->Date)) __builtin_trap();
    }
    const auto Choisie = catalogue::PremiereDateDesSources(EnTete);
    if (Choisie && !catalogue::EnHeureLocale(*Choisie)) __builtin_trap();
    // Lue pour la date seule, moins de blocs, la même date.
    std::vector<std::uint8_t> TravailDate;
    const catalogue::EnTeteImage PourLaDate =
        catalogue::LireEnTete(std::span<const std::uint8_t>(Donnees, Taille),
                              catalogue::FormatImage::CLICHARBRE_FORMAT_FUZZ, TravailDate,
                              catalogue::Lecture::PourLaDate);
    if (catalogue::PremiereDateDesSources(PourLaDate) != Choisie) __builtin_trap();
    return 0;
}
