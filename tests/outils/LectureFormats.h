// Lecture d'un fichier d'un autre format sous les deux formes du lecteur : en mémoire
// (AnalyserEnTete) et depuis un descripteur (LecteurEnTete), avec les octets pris au fichier.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "catalogue/entetes/LecteurEnTete.h"

namespace tests {

inline catalogue::ChampsDates ChampsEnMemoire(const std::string& Contenu,
                                              catalogue::FormatImage Format) {
    return catalogue::AnalyserEnTete(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(Contenu.data()),
                                      Contenu.size()),
        Format);
}

struct LectureDeFichier {
    catalogue::ChampsDates Champs;
    std::size_t OctetsLus = 0;
};

inline LectureDeFichier LireDepuisFichier(catalogue::LecteurEnTete& Lecteur,
                                          const std::string& Chemin,
                                          catalogue::FormatImage Format) {
    const int Descripteur = open(Chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (Descripteur < 0) throw std::runtime_error("ouverture de " + Chemin);
    LectureDeFichier Lecture;
    // Les champs complets avant la fermeture : le paquet XMP est une vue dans les tampons.
    Lecture.Champs = catalogue::ChampsComplets(Lecteur.Lire(Descripteur, Format));
    Lecture.OctetsLus = Lecteur.OctetsLus();
    close(Descripteur);
    return Lecture;
}

}  // namespace tests
