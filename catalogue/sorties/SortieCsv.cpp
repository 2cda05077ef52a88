#include "catalogue/sorties/SortieCsv.h"

#include <vector>

#include "catalogue/sorties/LigneCsv.h"

namespace catalogue {

void SortieCsv::Debut(const DebutDuParcours& Debut) {
    Format_ = Debut.Format;
    ProfondeurMax_ = Debut.ProfondeurMax;
    AvecSource_ = Debut.AvecSource;
    ReserverPour(Debut, 64 + static_cast<std::size_t>(ProfondeurMax_) * 24);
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
    std::string_view Source;
    if (Image.Date)
        if (const std::optional<HeureLocale> Locale = EnHeureLocale(*Image.Date)) {
            Date = FormerDateCSV(Locale->Date, Format_);
            Heure = FormerHeureCSV(Locale->Date, Format_);
            Source = TexteDeLOrigine(Image.Date->Origine);
        }
    AjouterLigneCSV(Texte_, DebutDeLigne_, Image.Nom.Texte, Date, Heure);
    if (AvecSource_) {
        Texte_ += ';';
        AjouterChampCSV(Texte_, Source);
    }
    Texte_ += "\r\n";
}

}  // namespace catalogue
