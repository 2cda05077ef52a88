// Tri des noms d'un dossier : l'ordre de la locale de l'utilisateur, casse ignorée.
#pragma once

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/systeme/Collation.h"
#include "catalogue/systeme/ListageDossier.h"

namespace catalogue {

// Tri par clés ICU calculées une fois par entrée ; à égalité, les octets décident,
// pour que deux parcours donnent le même texte.
// FaireCle : CleDeTri, ou les clés du collateur d'un fil.
template <typename Element, typename Nom, typename Cle = std::string (*)(std::string_view)>
void TrierParNom(std::vector<Element>& Liste, Nom NomDeElement, Cle FaireCle = CleDeTri) {
    // Seul, un nom est à sa place : le collateur de la locale ne se charge pas pour lui.
    if (Liste.size() < 2) return;
    std::vector<std::string> Cles;
    Cles.reserve(Liste.size());
    for (const Element& E : Liste) Cles.push_back(FaireCle(NomDeElement(E)));
    std::vector<std::size_t> Ordre(Liste.size());
    std::iota(Ordre.begin(), Ordre.end(), std::size_t{0});
    std::sort(Ordre.begin(), Ordre.end(), [&](std::size_t A, std::size_t B) {
        if (const int C = Cles[A].compare(Cles[B]); C != 0) return C < 0;
        return NomDeElement(Liste[A]) < NomDeElement(Liste[B]);
    });
    std::vector<Element> Trie;
    Trie.reserve(Liste.size());
    for (const std::size_t I : Ordre) Trie.push_back(std::move(Liste[I]));
    Liste = std::move(Trie);
}

inline void TrierEntrees(std::vector<EntreeDossier>& Entrees, CollateurDuFil& Collateur) {
    TrierParNom(
        Entrees, [](const EntreeDossier& E) { return E.TexteDuNom(); },
        [&Collateur](std::string_view Nom) { return Collateur.Cle(Nom); });
}

}  // namespace catalogue
