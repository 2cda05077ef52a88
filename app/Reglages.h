// Ce que la fenêtre retient d'une session à l'autre.
#pragma once

#include <QString>
#include <QStringList>

// Les cases du panneau : chacune décochée tant que l'utilisateur ne l'a pas cochée.
enum class CaseRetenue {
    TousFormats,  // « Tous les formats d'image »
    Videos,       // « Vidéos »
    Annexes,      // « Dates des fichiers annexes et des noms »
    Source,       // « Colonne « Source » »
};

bool LireCase(CaseRetenue Case);
void EnregistrerCase(CaseRetenue Case, bool Coche);

// Les derniers dossiers catalogués, le plus récent d'abord, sans doublon.
inline constexpr int NombreDossiersRecents = 10;
QStringList LireDossiersRecents();
// Le met en tête ; le plus ancien au-delà du dixième est oublié.
void RetenirDossierRecent(const QString& Dossier);

// Le dossier du dernier fichier CSV enregistré ; vide avant le premier.
QString LireDossierEnregistrement();
void RetenirDossierEnregistrement(const QString& Dossier);
