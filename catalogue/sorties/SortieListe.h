// La liste arborescente : "[dossier]" puis ses images, "nom — date heure", en retrait de
// deux espaces par niveau, chaque ligne finie par CR LF.
#pragma once

#include <memory>

#include "catalogue/sorties/SortieCatalogue.h"

namespace catalogue {

class SortieListe : public SortieCatalogue {
  public:
    void Debut(const DebutDuParcours& Debut) override;
    void Dossier(const DossierCatalogue& Dossier) override;
    std::shared_ptr<const FormeDesImages> Forme() const override { return Forme_; }

  private:
    std::shared_ptr<const FormeDesImages> Forme_;
};

}  // namespace catalogue
