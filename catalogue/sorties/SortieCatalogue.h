// Ce que le parcours donne à chaque sortie (la liste arborescente, les lignes CSV, JSON...),
// et l'interface qu'elles suivent toutes : le parcours n'en connaît aucune.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "catalogue/dates/DateTrouvee.h"
#include "catalogue/dates/ParametresFormat.h"

namespace catalogue {

// L'arbre est listé, aucune image n'est encore lue.
struct DebutDuParcours {
    int ProfondeurMax = 0;  // niveau du dossier le plus profond sous la racine
    std::uint64_t NombreDossiers = 0;
    ParametresFormat Format;  // séparateurs pris au début du parcours
    // La liste et le CSV disent d'où vient chaque date.
    bool AvecSource = false;
    std::uint64_t NombreImages = 0;
};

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

// Une sortie en cours d'écriture, qui garde son texte. Plusieurs peuvent se partager un
// parcours : chacune reçoit le début, puis des dossiers qui se suivent ; leurs textes, mis
// bout à bout dans l'ordre, sont celui d'une seule qui les aurait tous reçus.
class SortieCatalogue {
  public:
    virtual ~SortieCatalogue() = default;

    virtual void Debut(const DebutDuParcours& Debut) = 0;
    virtual void Dossier(const DossierCatalogue& Dossier) = 0;
    // Une image du dernier dossier reçu.
    virtual void Image(const ImageCataloguee& Image) = 0;

    std::string& Texte() { return Texte_; }

  protected:
    // La place du texte prise d'un coup : grandir par doublements recopierait le texte et
    // toucherait deux fois plus de mémoire neuve. Une estimation large ne coûte que des
    // adresses, les pages jamais écrites ne sont pas prises.
    void ReserverPour(const DebutDuParcours& Debut, std::size_t OctetsParImage) {
        Texte_.reserve(Texte_.size() + Debut.NombreImages * OctetsParImage +
                       Debut.NombreDossiers * (OctetsParImage / 2));
    }

    std::string Texte_;
};

}  // namespace catalogue
