// Ce que le parcours donne à chaque sortie (la liste arborescente, les lignes CSV, JSON...),
// et l'interface qu'elles suivent toutes : le parcours n'en connaît aucune.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/dates/ParametresFormat.h"
#include "catalogue/parcours/LignesDesImages.h"

namespace catalogue {

// L'arbre est listé, aucune image n'est encore lue.
struct DebutDuParcours {
    int ProfondeurMax = 0;  // niveau du dossier le plus profond sous la racine
    std::uint64_t NombreDossiers = 0;
    ParametresFormat Format;  // séparateurs pris au début du parcours
    // La liste et le CSV disent d'où vient chaque date.
    bool AvecSource = false;
};

// Une sortie en cours d'écriture, qui garde son texte. Plusieurs peuvent se partager un
// parcours : chacune reçoit le début, puis des dossiers qui se suivent, chacun suivi des
// lignes de ses images ; leurs textes, mis bout à bout dans l'ordre, sont celui d'une seule
// qui les aurait tous reçus.
class SortieCatalogue {
  public:
    virtual ~SortieCatalogue() = default;

    virtual void Debut(const DebutDuParcours& Debut) = 0;
    virtual void Dossier(const DossierCatalogue& Dossier) = 0;
    // Après le début : la forme de ses lignes d'images, qui ne change plus.
    virtual std::shared_ptr<const FormeDesImages> Forme() const = 0;
    // Des lignes d'images du dernier dossier reçu, faites par sa forme, mises à leur place.
    virtual void Images(std::string Lignes);

    // Le texte entier : ses morceaux sont joints à la première demande.
    std::string& Texte();
    // Les morceaux du texte, dans l'ordre, pour l'écrire sans le joindre.
    std::vector<std::string_view> Morceaux() const;

  protected:
    std::string Texte_;  // le dernier morceau, où vont les lignes des dossiers

  private:
    // Les lignes d'un lot gardent leur chaîne, faite sur le fil qui l'a lu : le fil du
    // parcours n'a ni à les recopier, ni à toucher autant de mémoire neuve.
    std::vector<std::string> Precedents_;
};

}  // namespace catalogue
