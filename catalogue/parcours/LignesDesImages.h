// Ce que le parcours donne aux sorties d'un dossier et de ses images, et la forme qui fait
// les lignes des images : le parcours s'en sert sur ses fils, lot par lot, sans connaître
// aucune sortie.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "catalogue/dates/DateTrouvee.h"

namespace catalogue {

// Un nom : ses octets, et son texte (les octets décodés du jeu de la locale, ou eux-mêmes).
struct NomCatalogue {
    std::string_view Octets;
    std::string_view Texte;
};

// Un dossier, la racine comprise (niveau 0), avant ses images puis ses sous-dossiers.
struct DossierCatalogue {
    int Niveau = 0;
    NomCatalogue Nom;
    // Ses dossiers sous la racine, du plus haut à lui-même ; vide pour la racine.
    std::span<const NomCatalogue> Dossiers;
};

struct ImageCataloguee {
    NomCatalogue Nom;
    // Telle que sa source l'a écrite ; rien : date inconnue.
    const std::optional<DateTrouvee>& Date;
};

// Les lignes des images d'une sortie, fixées par le début du parcours et rien d'autre : des
// fils les forment, chacun pour son lot, pendant que la sortie reçoit les dossiers d'avant.
// Un fil resté bloqué sur un partage suspendu garde la forme en vie après la sortie.
class FormeDesImages {
  public:
    virtual ~FormeDesImages() = default;
    // Ajoute à Lignes celles de ces images, toutes du même dossier, dans leur ordre.
    virtual void Former(const DossierCatalogue& Dossier, std::span<const ImageCataloguee> Images,
                        std::string& Lignes) const = 0;
    // Octets d'une ligne, largement : la place des lignes d'un lot, prise d'un coup.
    virtual std::size_t OctetsParImage() const = 0;
};

}  // namespace catalogue
