/*
 * Maps, under one mutex, each source-relative path the kernel has looked up to a number, and back.
 * Retenir adds lookups and Oublier subtracts them; a node is erased from both maps when its count
 * reaches zero. The root is put in at construction with the empty path and is never erased.
 */
#include "Noeuds.h"

#include <algorithm>

namespace partage {

Noeuds::Noeuds() {
    ParNumero_.emplace(Racine, Noeud{});
    ParChemin_.emplace(std::string(), Racine);
}

std::uint64_t Noeuds::Retenir(const std::string& Chemin) {
    const std::lock_guard Garde(Verrou_);
    // A known path keeps its number; a new one takes Prochain_, which only grows. So "a" gets 2 on
    // first lookup, stays 2 while it lives, and gets a new number if looked up again after being
    // forgotten.
    auto [Trouve, Nouveau] = ParChemin_.try_emplace(Chemin, Prochain_);
    if (Nouveau) ParNumero_.emplace(Prochain_++, Noeud{Chemin, 0});
    ++ParNumero_.at(Trouve->second).Recherches;
    return Trouve->second;
}

void Noeuds::Oublier(std::uint64_t Numero, std::uint64_t Recherches) {
    if (Numero == Racine) return;
    const std::lock_guard Garde(Verrou_);
    const auto Trouve = ParNumero_.find(Numero);
    if (Trouve == ParNumero_.end()) return;
    Noeud& N = Trouve->second;
    // Clamped so that forgetting more lookups than were counted ends at zero instead of wrapping
    // around.
    N.Recherches -= std::min(Recherches, N.Recherches);
    if (N.Recherches > 0) return;
    ParChemin_.erase(N.Chemin);
    ParNumero_.erase(Trouve);
}

std::optional<std::string> Noeuds::Chemin(std::uint64_t Numero) const {
    const std::lock_guard Garde(Verrou_);
    const auto Trouve = ParNumero_.find(Numero);
    if (Trouve == ParNumero_.end()) return std::nullopt;
    return Trouve->second.Chemin;
}

std::size_t Noeuds::Nombre() const {
    const std::lock_guard Garde(Verrou_);
    return ParNumero_.size();
}

std::string Joindre(const std::string& Dossier, const char* Nom) {
    if (Dossier.empty()) return Nom;
    return Dossier + '/' + Nom;
}

const char* PourLaSource(const std::string& Chemin) {
    return Chemin.empty() ? "." : Chemin.c_str();
}

}  // namespace partage
