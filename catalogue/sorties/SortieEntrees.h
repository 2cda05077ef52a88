// L'entrée de chaque ligne de la liste arborescente, en octets, pour que la fenêtre ouvre la
// photographie ou le dossier d'une ligne sans relire son texte : pour un dossier, son chemin
// sous la racine suivi de "/" (la racine : "/" seul) ; pour une image, son nom. Chaque entrée
// finit par un NUL, une par ligne de la liste, dans le même ordre.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/sorties/SortieCatalogue.h"

namespace catalogue {

class SortieEntrees : public SortieCatalogue {
  public:
    void Debut(const DebutDuParcours& Debut) override;
    void Dossier(const DossierCatalogue& Dossier) override;
    std::shared_ptr<const FormeDesImages> Forme() const override;
};

// Le chemin sous la racine de la ligne Ligne (0 : la ligne de la racine) : "a/b/" pour un
// dossier, "a/b/x.jpg" pour une image ; rien au-delà de la dernière ligne.
std::optional<std::string> CheminDeLaLigne(std::string_view Entrees, std::size_t Ligne);

}  // namespace catalogue
