// Descripteur de fichier possédé : fermé à la destruction.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace catalogue {

class Descripteur {
  public:
    explicit Descripteur(int Valeur = -1) noexcept : Valeur_(Valeur) {}
    ~Descripteur() {
        if (Valeur_ >= 0) ::close(Valeur_);
    }
    Descripteur(Descripteur&& Autre) noexcept : Valeur_(std::exchange(Autre.Valeur_, -1)) {}
    Descripteur(const Descripteur&) = delete;
    Descripteur& operator=(const Descripteur&) = delete;
    Descripteur& operator=(Descripteur&&) = delete;

    bool Valide() const noexcept { return Valeur_ >= 0; }
    int Valeur() const noexcept { return Valeur_; }
    // Rend le descripteur à qui le fermera.
    int Liberer() noexcept { return std::exchange(Valeur_, -1); }

    // Fermeture vérifiée : certains systèmes de fichiers (NFS) ne signalent
    // qu'ici une écriture perdue. Après EINTR le descripteur est déjà libéré.
    int Fermer() noexcept {
        const int Resultat = ::close(std::exchange(Valeur_, -1));
        return Resultat != 0 && errno == EINTR ? 0 : Resultat;
    }

  private:
    int Valeur_;
};

}  // namespace catalogue
