// Les suites de tests de la fenêtre, lancées l'une après l'autre par main.cpp.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

std::unique_ptr<QObject> CreerTestDisposition();
std::unique_ptr<QObject> CreerTestCommandes();
std::unique_ptr<QObject> CreerTestArret();
std::unique_ptr<QObject> CreerTestAffichage();
std::unique_ptr<QObject> CreerTestVueListe();
std::unique_ptr<QObject> CreerTestSelecteur();
std::unique_ptr<QObject> CreerTestRaccourcis();
std::unique_ptr<QObject> CreerTestDepotEtOuverture();
std::unique_ptr<QObject> CreerTestLigneDeCommande();

// Côté processus enfant de l'enregistrement sans droit d'écriture : écrit sur la sortie
// standard chaque boîte montrée.
int EnregistrerEnEnfant(const QString& Fichier);
inline constexpr const char* OptionEnregistrementEnfant = "--enregistrer-sans-droit";
