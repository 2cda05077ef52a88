// La liste arborescente : "[dossier]" puis ses images, "nom — date heure", en retrait de
// deux espaces par niveau, chaque ligne finie par CR LF.
#pragma once

#include <string>

#include "catalogue/sorties/SortieCatalogue.h"

namespace catalogue {

class SortieListe : public SortieCatalogue {
  public:
    void Debut(const DebutDuParcours& Debut) override;
    void Dossier(const DossierCatalogue& Dossier) override;
    void Image(const ImageCataloguee& Image) override;

  private:
    ParametresFormat Format_;
    bool AvecSource_ = false;
    std::string Retrait_;  // celui des images du dossier en cours
};

}  // namespace catalogue
