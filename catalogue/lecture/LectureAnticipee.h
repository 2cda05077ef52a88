// Lecture anticipée des en-têtes d'un dossier : les images suivantes sont ouvertes à
// l'avance et le noyau prié d'en lire les premiers blocs, pour que le disque travaille
// pendant que le parcours analyse l'image courante.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "catalogue/entetes/FormatsImage.h"
#include "catalogue/entetes/SourceOctets.h"
#include "catalogue/systeme/OuvertureFichier.h"

namespace catalogue {

class OutilsDeLecture;

// Une image à ouvrir dans son dossier : son nom, son d_type et son format.
struct ImageAOuvrir {
    const char* Nom = nullptr;
    unsigned char Type = 0;
    FormatImage Format = FormatImage::Jpeg;
};

class LectureAnticipee {
  public:
    // Nombre d'images ouvertes d'avance au plus (un dossier d'appareil photo entier, le plus
    // souvent), et octets demandés pour chacune : l'en-tête entier de quatre photos sur cinq,
    // quand le premier read() n'en prend que le début. Mesuré à froid sur 20 000 images : 32
    // donnait 0,32 fois le plancher séquentiel, 128 en donne 0,26.
    static constexpr std::size_t Fenetre = 128;
    static constexpr long OctetsDemandes = 16L * 1024;

    // Descripteurs : au plus Ouvertes (borné par Fenetre) à la fois, celui qui est pris compris.
    LectureAnticipee(int Dossier, const std::vector<ImageAOuvrir>& Images, std::size_t Ouvertes,
                     const OutilsDeLecture& Outils);

    // L'image d'indice I (prises dans l'ordre), ouverte d'avance ou à l'instant ; sans
    // descripteur pour une entrée qui n'est pas listée ou trouvée ordinaire, ou une ouverture
    // refusée.
    FichierOuvert Prendre(std::size_t I);

  private:
    FichierOuvert Ouvrir(std::size_t J, std::size_t I);

    int Dossier_;
    const std::vector<ImageAOuvrir>& Images_;
    const OutilsDeLecture& Outils_;
    std::size_t Fenetre_;
    std::deque<FichierOuvert> Ouverts_;  // images [Premier_, Premier_ + taille)
    std::size_t Premier_ = 0;
};

}  // namespace catalogue
