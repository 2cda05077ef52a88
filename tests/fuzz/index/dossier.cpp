// Cible libFuzzer : des octets quelconques pris pour la valeur d'un dossier dans l'index (la
// base est un fichier que n'importe quel programme de l'utilisateur peut réécrire). Une valeur
// lue se récrit, et se relit en les mêmes entrées.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/index/DossierIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Donnees, std::size_t Taille) {
    const std::string_view Valeur(reinterpret_cast<const char*>(Donnees), Taille);
    const auto Lues = catalogue::EntreesDuDossier::Lire(Valeur);
    if (!Lues) return 0;
    const std::string Recrite = catalogue::EcrireEntrees(Lues->Entrees());
    const auto Relues = catalogue::EntreesDuDossier::Lire(Recrite);
    if (!Relues || Relues->Entrees().size() != Lues->Entrees().size()) __builtin_trap();
    for (std::size_t I = 0; I < Lues->Entrees().size(); ++I) {
        const catalogue::EntreeNommee& A = Lues->Entrees()[I];
        const catalogue::EntreeNommee& B = Relues->Entrees()[I];
        if (A.Nom != B.Nom || !(A.Entree.Cle == B.Entree.Cle) ||
            A.Entree.DateEnTete != B.Entree.DateEnTete || A.Entree.Vu != B.Entree.Vu)
            __builtin_trap();
        if (Lues->Chercher(A.Nom) == nullptr) __builtin_trap();
    }
    if (catalogue::EcrireEntrees(Relues->Entrees()) != Recrite) __builtin_trap();
    return 0;
}
