// Les lignes CSV : une par image, ses dossiers sous la racine en colonnes, puis son nom, sa
// date et son heure, chaque ligne finie par CR LF.
#pragma once

#include <string>

#include "catalogue/sorties/SortieCatalogue.h"

namespace catalogue {

class SortieCsv : public SortieCatalogue {
  public:
    void Debut(const DebutDuParcours& Debut) override;
    void Dossier(const DossierCatalogue& Dossier) override;
    void Image(const ImageCataloguee& Image) override;

  private:
    ParametresFormat Format_;
    bool AvecSource_ = false;
    int ProfondeurMax_ = 0;
    std::string DebutDeLigne_;  // celui des images du dossier en cours
};

}  // namespace catalogue
