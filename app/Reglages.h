// Ce que la fenêtre retient d'une session à l'autre.
#pragma once

// Les cases du panneau : chacune décochée tant que l'utilisateur ne l'a pas cochée.
enum class CaseRetenue {
    TousFormats,  // « Tous les formats d'image »
    Videos,       // « Vidéos »
    Annexes,      // « Dates des fichiers annexes et des noms »
    Source,       // « Colonne « Source » »
};

bool LireCase(CaseRetenue Case);
void EnregistrerCase(CaseRetenue Case, bool Coche);
