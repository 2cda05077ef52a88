// Lecture anticipée des en-têtes d'un dossier : les images suivantes sont ouvertes à
// l'avance et le noyau prié d'en lire les premiers blocs, pour que le disque travaille
// pendant que le parcours analyse l'image courante.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "catalogue/systeme/Descripteur.h"
#include "catalogue/systeme/ListageDossier.h"

namespace catalogue {

class LectureAnticipee {
  public:
    // Nombre d'images ouvertes d'avance (un dossier d'appareil photo entier, le plus
    // souvent), et octets demandés pour chacune. Mesuré à froid sur 20 000 images :
    // 32 donnait 0,32 fois le plancher séquentiel, 128 en donne 0,26.
    static constexpr std::size_t Fenetre = 128;
    // Part des descripteurs permis au processus qu'elle peut prendre : le reste du
    // programme (la fenêtre, les dialogues) doit pouvoir encore ouvrir des fichiers.
    static constexpr std::size_t PartDesDescripteurs = 8;
    static constexpr long OctetsDemandes = 64L * 1024L;

    LectureAnticipee(int Dossier, const std::vector<EntreeDossier>& Images);

    // Descripteur de l'image d'indice I (prises dans l'ordre) s'il a été ouvert d'avance,
    // invalide sinon (entrée qui n'est pas un fichier ordinaire, ouverture refusée).
    Descripteur Prendre(std::size_t I);

  private:
    int Dossier_;
    const std::vector<EntreeDossier>& Images_;
    std::size_t Fenetre_;
    std::deque<Descripteur> Ouverts_;  // images [Premier_, Premier_ + taille)
    std::size_t Premier_ = 0;
};

}  // namespace catalogue
