// Affichage des erreurs : aucune exception ne traverse la boucle d'événements de Qt.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "app/Interactions.h"

// Message français d'une exception, en UTF-8, sans la règle du point.
std::string MessageDeException(const std::exception_ptr& Erreur);

// Appelle une méthode d'événement ; ce qui s'en échappe est montré dans la boîte
// d'erreur (règle du point, titre de l'application, icône d'erreur).
void ExecuterEvenement(QWidget* Fenetre, const AfficheurMessage& Afficher,
                       const std::function<void()>& Evenement) noexcept;
