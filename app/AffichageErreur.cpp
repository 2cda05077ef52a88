/*
 * Runs an event handler so that no exception reaches Qt's event loop. Whatever it throws becomes a
 * French text with the full-stop rule and is shown in a critical box.
 */
#include "app/AffichageErreur.h"

#include <new>

#include "app/TitreApplication.h"
#include "catalogue/sorties/MessageErreur.h"

// Rethrowing the pointer dispatches on the stored type. bad_alloc is caught first because it is
// also a std::exception.
std::string MessageDeException(const std::exception_ptr& Erreur) {
    try {
        std::rethrow_exception(Erreur);
    } catch (const std::bad_alloc&) {
        // Le texte de la bibliothèque standard est anglais.
        return "Mémoire insuffisante";
    } catch (const std::exception& E) {
        return E.what();
    } catch (...) {
        return "Exception inconnue";
    }
}

void ExecuterEvenement(QWidget* Fenetre, const AfficheurMessage& Afficher,
                       const std::function<void()>& Evenement) noexcept {
    try {
        Evenement();
    } catch (...) {
        try {
            const std::string Texte =
                catalogue::AppliquerRegleDuPoint(MessageDeException(std::current_exception()));
            Afficher(Fenetre, TitreApplication(), QString::fromStdString(Texte),
                     QMessageBox::Critical);
        } catch (...) {
            // Même la boîte a échoué (mémoire) : la boucle d'événements doit continuer.
        }
    }
}
