// Les suites de tests de la fenêtre, lancées l'une après l'autre par main.cpp.
#pragma once

#include <QString>

int LancerTestDisposition(int argc, char** argv);
int LancerTestCommandes(int argc, char** argv);
int LancerTestArret(int argc, char** argv);
int LancerTestAffichage(int argc, char** argv);

// Côté processus enfant de l'enregistrement sans droit d'écriture : écrit sur la sortie
// standard chaque boîte montrée.
int EnregistrerEnEnfant(const QString& Fichier);
inline constexpr const char* OptionEnregistrementEnfant = "--enregistrer-sans-droit";
