// Les arguments du programme, lus avant que Qt ne cherche un affichage : --help et --version
// répondent aussi sans serveur graphique.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct DemandeDemarrage {
    enum class Action { Fenetre, Aide, Version, Erreur };
    Action Quoi = Action::Fenetre;
    // Le dossier à cataloguer dès l'ouverture, en octets.
    std::optional<std::string> Dossier;
    // Pour Erreur : ce qui ne va pas, en français.
    std::string Erreur;
};

// Les arguments sans le nom du programme. Les options de Qt (-platform xcb, -style=…) sont
// laissées à Qt, qui les retire lui-même ; toute autre option est une erreur.
DemandeDemarrage LireLigneDeCommande(const std::vector<std::string>& Arguments);

std::string TexteAideFenetre();

// Écrit l'aide, la version ou l'erreur ; le code de sortie (0, 1 si l'écriture échoue, 2 pour
// une mauvaise utilisation). Pour Fenetre, rien : le programme continue.
std::optional<int> RepondreSansFenetre(const DemandeDemarrage& Demande);
