// Cible libFuzzer : des octets quelconques pris pour un nom de fichier. Une date rendue a la
// longueur de sa forme et se relit, par le lecteur d'ISO des en-têtes, en une date valide de
// l'intervalle demandé.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "catalogue/annexes/DateDansLeNom.h"
#include "catalogue/dates/DatesEnTete.h"

namespace {

constexpr int AnneeMax = 2100;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Donnees, std::size_t Taille) {
    const std::string_view Nom(reinterpret_cast<const char*>(Donnees), Taille);
    const auto Date = catalogue::DateDansLeNom(Nom, AnneeMax);
    if (!Date) return 0;
    const std::size_t Longueur = Date->Iso.size();
    if (Date->JourSeul ? Longueur != 10 : Longueur != 19 && Longueur != 23) __builtin_trap();
    const auto Relue = catalogue::AnalyserDateXmp(Date->Iso);
    if (!Relue || Relue->AvecDecalage || !catalogue::EstDateHeureValide(Relue->Date))
        __builtin_trap();
    if (Relue->Date.Annee < 1970 || Relue->Date.Annee > AnneeMax) __builtin_trap();
    return 0;
}
