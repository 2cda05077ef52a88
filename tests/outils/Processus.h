// Lancement d'un programme ou d'une fonction dans un processus enfant, pour les tests.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tests {

struct ResultatProcessus {
    std::string Sortie;
    std::string Erreurs;
    int CodeSortie = -1;  // -1 : terminé par un signal
};

// Variables fixées dans l'enfant (une valeur vide : variable retirée).
using Environnement = std::vector<std::pair<std::string, std::string>>;

// Identité de l'enfant : celle du test, ou nobody (65534) pour les droits refusés.
enum class Identite { Courante, Nobody };

ResultatProcessus ExecuterProgramme(const std::vector<std::string>& Arguments,
                                    const Environnement& Variables = {},
                                    Identite Qui = Identite::Courante);

// Exécute la fonction dans un enfant (pour y changer des limites sans toucher au test) ;
// ce qu'elle renvoie revient comme Sortie.
ResultatProcessus ExecuterFonction(const std::function<std::string()>& Fonction,
                                   Identite Qui = Identite::Courante);
// La même, sous l'identité de nobody (65534) : pour les droits refusés, que root ne voit jamais.
ResultatProcessus ExecuterCommeNobody(const std::function<std::string()>& Fonction);

}  // namespace tests
