// Descripteurs qu'un parcours peut tenir ouverts à la fois, tous fils compris.
#pragma once

#include <cstddef>

namespace catalogue {

class OutilsDeLecture;

// Part des descripteurs permis au processus que prend un parcours : le reste du programme
// (la fenêtre, les dialogues) doit pouvoir encore ouvrir des fichiers.
inline constexpr std::size_t PartDesDescripteurs = 8;

// Un huitième de la limite RLIMIT_NOFILE, au moins un.
std::size_t DescripteursDuParcours();

// Après une ouverture ratée : si les descripteurs manquent (EMFILE, ENFILE), attend un
// peu qu'un autre fil en rende un et dit de réessayer, un nombre borné de fois, jamais
// après une demande d'arrêt.
bool ReessayerFauteDeDescripteurs(int& Essais, const OutilsDeLecture& Outils);

}  // namespace catalogue
