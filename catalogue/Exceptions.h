// Classes d'erreur du catalogue : chacune porte son message français.
#pragma once

#include <stdexcept>
#include <string>

namespace catalogue {

class Exception : public std::runtime_error {
  public:
    explicit Exception(const std::string& Message) : std::runtime_error(Message) {}
    // Nom de la classe, pour le gestionnaire de dernier recours.
    virtual const char* NomClasse() const noexcept { return "Exception"; }
};

// Un nom de classe ne se met pas entre parenthèses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define CATALOGUE_EXCEPTION(Nom, Parent)                                 \
    class Nom : public Parent {                                          \
      public:                                                            \
        using Parent::Parent;                                            \
        const char* NomClasse() const noexcept override { return #Nom; } \
    }

CATALOGUE_EXCEPTION(EArgumentException, Exception);
CATALOGUE_EXCEPTION(EInOutArgumentException, EArgumentException);
CATALOGUE_EXCEPTION(EInOutError, Exception);
CATALOGUE_EXCEPTION(EDirectoryNotFoundException, EInOutError);
CATALOGUE_EXCEPTION(EPathTooLongException, EInOutError);
// Erreurs du fichier CSV
CATALOGUE_EXCEPTION(EStreamError, Exception);
CATALOGUE_EXCEPTION(EFCreateError, EStreamError);
CATALOGUE_EXCEPTION(EWriteError, EStreamError);
// Arrêt demandé par l'appelant : une fin sans message.
CATALOGUE_EXCEPTION(EArretDemande, Exception);

#undef CATALOGUE_EXCEPTION
// NOLINTEND(bugprone-macro-parentheses)

}  // namespace catalogue
