// Démarrage du programme : réglages du processus et gestionnaire de dernier recours.
#pragma once

#include <QString>
#include <exception>
#include <string>

#include "app/Interactions.h"

class QApplication;
class TraductionsFrancaises;

// Locale du système, textes de Qt en français, séparateurs de date et d'heure,
// version et icône. Le traducteur doit vivre autant que l'application.
void PreparerApplication(QApplication& Application, TraductionsFrancaises& Traducteur);

// "Exception %s dans le module %s.", saut de ligne, message avec la règle du point, saut de ligne.
QString TexteErreurDemarrage(const QString& NomClasse, const QString& Module,
                             const std::string& Message);

// Nom de la classe d'une exception : celui du moteur, sinon le type C++.
QString NomClasseException(const std::exception_ptr& Erreur);

// Boîte "Erreur d'application" d'une erreur levée avant la boucle d'événements.
void AfficherErreurDemarrage(const std::exception_ptr& Erreur,
                             const AfficheurMessage& Afficher) noexcept;
