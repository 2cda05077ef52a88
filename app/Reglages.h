// Ce que la fenêtre retient d'une session à l'autre.
#pragma once

// La case « Tous les formats d'image » : décochée tant que l'utilisateur ne l'a pas cochée.
bool LireTousFormats();
void EnregistrerTousFormats(bool Coche);
// La case « Vidéos », de même.
bool LireVideos();
void EnregistrerVideos(bool Coche);
