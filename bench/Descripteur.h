// Descripteur de fichier possédé : fermé à la destruction, déplaçable, jamais copié.
#pragma once

#include <unistd.h>

namespace bancs {

class Descripteur {
  public:
    explicit Descripteur(int Valeur) : Valeur_(Valeur) {}
    ~Descripteur() {
        if (Valeur_ >= 0) close(Valeur_);
    }
    Descripteur(Descripteur&& Autre) noexcept : Valeur_(Autre.Valeur_) { Autre.Valeur_ = -1; }
    Descripteur(const Descripteur&) = delete;
    Descripteur& operator=(const Descripteur&) = delete;
    Descripteur& operator=(Descripteur&&) = delete;
    int Valeur() const { return Valeur_; }

  private:
    int Valeur_;
};

}  // namespace bancs
