// Cible libFuzzer : des octets quelconques passés au parcours d'une famille de conteneurs
// (CLICHARBRE_FAMILLE_FUZZ, son nom dans la table des formats), puis aux sources de la date
// et à leur choix ; la lecture pour la date seule doit choisir la même. Les signatures des
// familles, sur les mêmes octets, ne se recouvrent pas.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "catalogue/dates/SourcesDeDate.h"
#include "catalogue/entetes/FormatsImage.h"
#include "catalogue/entetes/LecteurEnTete.h"

namespace {

catalogue::FormatImage FormatDeLaCible() {
    for (const catalogue::FamilleImage& Famille : catalogue::FamillesImage())
        if (Famille.Nom == std::string_view(CLICHARBRE_FAMILLE_FUZZ)) return Famille.Format;
    __builtin_trap();  // une famille de Familles.cmake absente de la table
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Donnees, std::size_t Taille) {
    static const catalogue::FormatImage Format = FormatDeLaCible();
    std::vector<std::uint8_t> Travail;
    const catalogue::EnTeteImage EnTete =
        catalogue::LireEnTete(std::span<const std::uint8_t>(Donnees, Taille), Format, Travail);
    const catalogue::ChampsDates Champs = catalogue::ChampsComplets(EnTete);
    for (const catalogue::SourceDeDate& Source : catalogue::SourcesDeLEnTete()) {
        const auto Date = Source.Lire(Champs);
        if (Date && !catalogue::EstDateHeureValide(Date->Date)) __builtin_trap();
    }
    const auto Choisie = catalogue::PremiereDateDesSources(EnTete);
    if (Choisie && !catalogue::EnHeureLocale(*Choisie)) __builtin_trap();
    // Lue pour la date seule, moins de blocs, la même date.
    std::vector<std::uint8_t> TravailDate;
    const catalogue::EnTeteImage PourLaDate =
        catalogue::LireEnTete(std::span<const std::uint8_t>(Donnees, Taille), Format, TravailDate,
                              catalogue::Lecture::PourLaDate);
    if (catalogue::PremiereDateDesSources(PourLaDate) != Choisie) __builtin_trap();
    // Des premiers octets sont ceux d'une famille au plus.
    int Reconnues = 0;
    for (const catalogue::FamilleImage& Famille : catalogue::FamillesImage())
        Reconnues += Famille.Reconnaitre(std::span<const std::uint8_t>(Donnees, Taille)) ? 1 : 0;
    if (Reconnues > 1) __builtin_trap();
    return 0;
}
