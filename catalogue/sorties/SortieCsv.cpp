#include "catalogue/sorties/SortieCsv.h"

#include <vector>

#include "catalogue/sorties/LigneCsv.h"

namespace catalogue {

void SortieCsv::Debut(const DebutDuParcours& Debut) {
    Format_ = Debut.Format;
    ProfondeurMax_ = Debut.ProfondeurMax;
}

void SortieCsv::Dossier(const DossierCatalogue& Dossier) {
    std::vector<std::string> Noms;
    Noms.reserve(Dossier.Dossiers.size());
    for (const NomCatalogue& Nom : Dossier.Dossiers) Noms.emplace_back(Nom.Texte);
    DebutDeLigne_ = DebutDeLigne(Noms, ProfondeurMax_);
}

void SortieCsv::Image(const ImageCataloguee& Image) {
    std::string Date;
    std::string Heure;
    if (Image.Date)
        if (const std::optional<HeureLocale> Locale = EnHeureLocale(*Image.Date)) {
            Date = FormerDateCSV(Locale->Date, Format_);
            Heure = FormerHeureCSV(Locale->Date, Format_);
        }
    AjouterLigneCSV(Texte_, DebutDeLigne_, Image.Nom.Texte, Date, Heure);
    Texte_ += "\r\n";
}

}  // namespace catalogue
