// JSON Lines : un objet par image, une ligne chacun, dans l'ordre du parcours. Les noms sont
// en UTF-8 ; un nom qui n'en est pas a ses octets d'origine en hexadécimal à côté.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/sorties/SortieCatalogue.h"

namespace catalogue {

class SortieJson : public SortieCatalogue {
  public:
    void Debut(const DebutDuParcours& Debut) override;
    void Dossier(const DossierCatalogue& /*Dossier*/) override {}
    std::shared_ptr<const FormeDesImages> Forme() const override { return Forme_; }

  private:
    std::shared_ptr<const FormeDesImages> Forme_;
};

// Ajoute une chaîne JSON entre guillemets : guillemet, barre oblique inverse et caractères
// de commande échappés, U+2028 et U+2029 aussi ; un octet qui n'est pas de l'UTF-8 valide
// devient U+FFFD.
void AjouterChaineJson(std::string& Texte, std::string_view Valeur);

}  // namespace catalogue
