// Les lignes CSV : une par image, ses dossiers sous la racine en colonnes, puis son nom, sa
// date et son heure, chaque ligne finie par CR LF.
#pragma once

#include <memory>

#include "catalogue/sorties/SortieCatalogue.h"

namespace catalogue {

class SortieCsv : public SortieCatalogue {
  public:
    void Debut(const DebutDuParcours& Debut) override;
    void Dossier(const DossierCatalogue& /*Dossier*/) override {}
    std::shared_ptr<const FormeDesImages> Forme() const override { return Forme_; }

  private:
    std::shared_ptr<const FormeDesImages> Forme_;
};

}  // namespace catalogue
