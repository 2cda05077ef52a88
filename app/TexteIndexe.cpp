#include "app/TexteIndexe.h"

#include <algorithm>
#include <utility>

namespace {

bool EstSuiteUtf8(char Octet) { return (static_cast<unsigned char>(Octet) & 0xC0) == 0x80; }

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
    // Une seule passe sur les octets : ce constructeur tourne sur le fil de travail.
    Debuts_.push_back(0);
    std::size_t Caracteres = 0;
    std::size_t Maximum = 0;
    const std::size_t Taille = Octets_.size();
    for (std::size_t I = 0; I < Taille; ++I) {
        const char Octet = Octets_[I];
        if (Octet != '\n' && Octet != '\r') {
            Caracteres += EstSuiteUtf8(Octet) ? 0 : 1;
            continue;
        }
        if (Octet == '\r' && I + 1 < Taille && Octets_[I + 1] == '\n') ++I;
        if (Caracteres > Maximum) {
            Maximum = Caracteres;
            LigneLaPlusLongue_ = Debuts_.size() - 1;
        }
        Caracteres = 0;
        Debuts_.push_back(I + 1);
    }
    if (Caracteres > Maximum) LigneLaPlusLongue_ = Debuts_.size() - 1;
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
