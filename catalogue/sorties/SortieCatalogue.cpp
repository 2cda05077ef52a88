/*
 * Keeps an output's text as an ordered list of pieces. Large batches of image lines stay in their
 * own strings, while small batches and folder lines go into the last piece; the pieces are joined
 * only when the whole text is requested.
 */
#include "catalogue/sorties/SortieCatalogue.h"

#include <utility>

namespace catalogue {

namespace {

// En dessous, des lignes sont recopiées : des milliers de petits morceaux coûteraient plus.
constexpr std::size_t MorceauMin = 256;

}  // namespace

void SortieCatalogue::Images(std::string Lignes) {
    if (Lignes.size() < MorceauMin) {
        Texte_ += Lignes;
        return;
    }
    // Texte_ is pushed first so that the pieces keep their arrival order: Precedents_ in order,
    // then Texte_.
    if (!Texte_.empty()) Precedents_.push_back(std::exchange(Texte_, std::string()));
    Precedents_.push_back(std::move(Lignes));
}

std::string& SortieCatalogue::Texte() {
    if (Precedents_.empty()) return Texte_;
    std::size_t Taille = Texte_.size();
    for (const std::string& Morceau : Precedents_) Taille += Morceau.size();
    std::string Tout;
    Tout.reserve(Taille);
    for (const std::string& Morceau : Precedents_) Tout += Morceau;
    Tout += Texte_;
    // After the join Precedents_ is empty, so views taken earlier from Morceaux no longer point at
    // live strings.
    Precedents_.clear();
    Texte_ = std::move(Tout);
    return Texte_;
}

std::vector<std::string_view> SortieCatalogue::Morceaux() const {
    std::vector<std::string_view> Tous(Precedents_.begin(), Precedents_.end());
    if (!Texte_.empty()) Tous.emplace_back(Texte_);
    return Tous;
}

}  // namespace catalogue
