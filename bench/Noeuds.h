// Nœuds du partage lent : le numéro donné au noyau pour chaque chemin de la source qu'il a
// cherché, et le nombre de recherches qu'il n'a pas encore oubliées. Le noyau ne connaît
// que ces numéros ; un nœud vit tant qu'il en reste.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace partage {

class Noeuds {
  public:
    // Numéro de la racine pour le noyau (FUSE_ROOT_ID) : chemin vide, jamais oubliée.
    static constexpr std::uint64_t Racine = 1;

    Noeuds();

    // Une recherche de plus sur Chemin ; le même numéro tant que le nœud vit.
    std::uint64_t Retenir(const std::string& Chemin);
    void Oublier(std::uint64_t Numero, std::uint64_t Recherches);
    std::optional<std::string> Chemin(std::uint64_t Numero) const;
    std::size_t Nombre() const;

  private:
    struct Noeud {
        std::string Chemin;
        std::uint64_t Recherches = 0;
    };

    mutable std::mutex Verrou_;
    std::unordered_map<std::uint64_t, Noeud> ParNumero_;
    std::unordered_map<std::string, std::uint64_t> ParChemin_;
    std::uint64_t Prochain_ = Racine + 1;
};

// Chemin d'un nom sous un dossier, relatif à la source ; la racine est le chemin vide.
std::string Joindre(const std::string& Dossier, const char* Nom);

// Chemin à donner aux appels *at sur la source : "." pour la racine.
const char* PourLaSource(const std::string& Chemin);

}  // namespace partage
