// Combien de fils de lecture un parcours prend, et combien de cœurs sa régulation compte :
// une seule règle, tirée des processeurs que ce processus peut occuper (son affinité, le
// quota de son cgroup), non de ceux de la machine. Lue une fois au début d'un parcours.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace catalogue {

// Processeurs permis par l'affinité du processus ; 0 quand elle ne se lit pas.
std::size_t CoeursDeLAffinite();

// Quota de processeur du cgroup v2 du processus, en cœurs arrondis au-dessus : le plus strict
// de son dossier et de ses parents, sous RacineCgroup (le montage du cgroup v2). Contenu :
// le texte de /proc/self/cgroup. Rien quand aucun ne borne ; une valeur illisible ne borne pas.
std::optional<std::size_t> CoeursDuQuota(const std::string& RacineCgroup,
                                         std::string_view ContenuCgroup);

// Ce qu'un parcours prend : ses fils (0 : tout sur le fil appelant), l'anneau du noyau ou
// non, les cœurs que la régulation occupe d'abord.
struct ChoixDesFils {
    std::size_t Fils = 0;
    bool AvecAnneau = false;
    std::size_t Coeurs = 1;
};

class PolitiqueDesFils {
  public:
    // Lit l'affinité et le quota du processus.
    static PolitiqueDesFils DuProcessus();
    explicit PolitiqueDesFils(std::size_t Coeurs);

    std::size_t Coeurs() const { return Coeurs_; }
    // Fils pris quand on laisse choisir, selon que chaque fil a l'anneau ou non.
    std::size_t FilsParDefaut(bool AvecAnneau) const;
    // Demandes : les fils voulus par l'utilisateur, 0 pour le choix par défaut ; bornés par
    // les descripteurs d'un parcours.
    std::size_t FilsDeLaReserve(std::size_t Demandes, bool AvecAnneau) const;
    // Le choix complet pour un parcours de Racine.
    ChoixDesFils Choisir(const std::string& Racine, std::size_t Demandes) const;

  private:
    std::size_t Coeurs_;
};

}  // namespace catalogue
