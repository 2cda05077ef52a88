// Les premiers octets de quelques images d'un dossier, ouvertes puis lues ensemble par
// l'anneau du fil : deux appels système pour le groupe au lieu de deux par image, et autant
// de requêtes en cours que d'images quand le disque est froid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "catalogue/lecture/LectureAnticipee.h"
#include "catalogue/lecture/TamponsDuGroupe.h"
#include "catalogue/systeme/AnneauES.h"
#include "catalogue/systeme/OuvertureFichier.h"

namespace catalogue {

// Une image du groupe, ouverte, avec son état et ses premiers octets, la position du fichier
// derrière eux (aucun après une lecture en échec, qui est à refaire) ; Fichier vaut -1 pour
// une image qui n'a pu être ouverte, ou qui n'est pas un fichier ordinaire.
struct DebutLu {
    int Fichier = -1;  // fermé par le groupe
    EtatFichier Etat;
    std::span<const std::uint8_t> Octets;
};

class LectureGroupee {
  public:
    // Morceaux : octets à lire de chaque image. Les tampons servent d'un groupe à l'autre :
    // ce que le groupe précédent y a lu ne vaut plus rien.
    LectureGroupee(AnneauES& Anneau, int Dossier, std::span<const ImageAOuvrir> Images,
                   std::span<const std::size_t> Morceaux, TamponsDuGroupe& Tampons);
    // Les descripteurs encore ouverts sont fermés d'un coup.
    ~LectureGroupee();
    LectureGroupee(const LectureGroupee&) = delete;
    LectureGroupee& operator=(const LectureGroupee&) = delete;

    const DebutLu& operator[](std::size_t I) const { return Images_[I]; }

    // Lit d'un coup la suite du début de ces images ouvertes, jusqu'à Jusqua[K] octets depuis
    // le début de l'image Indices[K] ; leurs Octets couvrent ensuite tout ce qui est lu,
    // recopié avec la suite dans une place des suites.
    void Prolonger(std::span<const std::size_t> Indices, std::span<const std::size_t> Jusqua);

  private:
    AnneauES& Anneau_;
    TamponsDuGroupe& Tampons_;
    std::vector<DebutLu> Images_;
};

}  // namespace catalogue
