#include "app/TexteIndexe.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Les fins de ligne, quelle qu'en soit la forme, deviennent LF.
void AjouterEnLF(std::string& Sortie, std::string_view Octets) {
    for (std::size_t I = 0; I < Octets.size(); ++I) {
        if (Octets[I] != '\r') {
            Sortie += Octets[I];
        } else {
            Sortie += '\n';
            if (I + 1 < Octets.size() && Octets[I + 1] == '\n') ++I;
        }
    }
}

}  // namespace

TexteIndexe::TexteIndexe() : Debuts_{0} {}

TexteIndexe::TexteIndexe(std::string Octets) : Octets_(std::move(Octets)) {
    // Ce constructeur tourne sur le fil de travail ; memchr y fait l'essentiel. Le LF trouvé
    // reste valable tant qu'on ne l'a pas dépassé : des CR seuls ne font pas tout relire.
    // Réservé d'un coup : pas de recopie de l'index pendant qu'il grandit.
    Debuts_.reserve(static_cast<std::size_t>(std::count(Octets_.begin(), Octets_.end(), '\n')) + 1);
    Debuts_.push_back(0);
    const char* const Debut = Octets_.data();
    const char* const Bout = Debut + Octets_.size();
    const char* Ligne = Debut;
    const char* LF = nullptr;
    std::size_t Maximum = 0;
    while (Ligne < Bout) {
        if (LF < Ligne) {
            LF = static_cast<const char*>(
                std::memchr(Ligne, '\n', static_cast<std::size_t>(Bout - Ligne)));
            if (LF == nullptr) LF = Bout;
        }
        const auto* CR = static_cast<const char*>(
            std::memchr(Ligne, '\r', static_cast<std::size_t>(LF - Ligne)));
        const char* Coupure = CR != nullptr ? CR : LF;
        if (Coupure == Bout) break;
        const char* Suivante = Coupure + 1;
        if (CR != nullptr && Suivante == LF && LF != Bout) ++Suivante;
        if (static_cast<std::size_t>(Coupure - Ligne) > Maximum) {
            Maximum = static_cast<std::size_t>(Coupure - Ligne);
            LigneLaPlusLongue_ = Debuts_.size() - 1;
        }
        Debuts_.push_back(static_cast<std::uint64_t>(Suivante - Debut));
        Ligne = Suivante;
    }
    if (static_cast<std::size_t>(Bout - Ligne) > Maximum) LigneLaPlusLongue_ = Debuts_.size() - 1;
}

std::string_view TexteIndexe::Octets(std::size_t Ligne) const {
    const std::size_t Debut = Debuts_[Ligne];
    if (Ligne + 1 == Debuts_.size()) return std::string_view(Octets_).substr(Debut);
    std::size_t Fin = Debuts_[Ligne + 1];
    // Chaque ligne sauf la dernière porte une seule fin : LF, CR ou CR LF.
    if (Octets_[Fin - 1] == '\n') --Fin;
    if (Fin > Debut && Octets_[Fin - 1] == '\r') --Fin;
    return std::string_view(Octets_).substr(Debut, Fin - Debut);
}

QString TexteIndexe::Ligne(std::size_t Ligne) const {
    const std::string_view Texte = Octets(Ligne);
    return QString::fromUtf8(Texte.data(), static_cast<qsizetype>(Texte.size()));
}

PositionTexte TexteIndexe::Fin() const {
    const std::size_t Derniere = Debuts_.size() - 1;
    return {Derniere, Ligne(Derniere).size()};
}

QString TexteIndexe::Extraire(PositionTexte Debut, PositionTexte Fin) const {
    if (Fin < Debut) std::swap(Debut, Fin);
    if (Debut.Ligne == Fin.Ligne)
        return Ligne(Debut.Ligne).mid(Debut.Colonne, Fin.Colonne - Debut.Colonne);
    // Un seul décodage pour tout le morceau : les lignes du milieu restent en octets. Un octet
    // invalide des bouts, déjà U+FFFD, se recode en U+FFFD et se relit de même.
    const std::size_t DebutMilieu = Debuts_[Debut.Ligne + 1];
    const std::size_t FinMilieu = Debuts_[Fin.Ligne];
    std::string Morceau = Ligne(Debut.Ligne).mid(Debut.Colonne).toStdString();
    Morceau.reserve(Morceau.size() + 1 + (FinMilieu - DebutMilieu) + Octets(Fin.Ligne).size());
    Morceau += '\n';
    AjouterEnLF(Morceau, std::string_view(Octets_).substr(DebutMilieu, FinMilieu - DebutMilieu));
    Morceau += Ligne(Fin.Ligne).left(Fin.Colonne).toStdString();
    return QString::fromStdString(Morceau);
}
