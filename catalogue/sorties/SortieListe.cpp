#include "catalogue/sorties/SortieListe.h"

#include "catalogue/sorties/NomAffichable.h"

namespace catalogue {

void SortieListe::Debut(const DebutDuParcours& Debut) {
    Format_ = Debut.Format;
    AvecSource_ = Debut.AvecSource;
    ReserverPour(Debut, AvecSource_ ? 128 : 96);
}

void SortieListe::Dossier(const DossierCatalogue& Dossier) {
    Texte_.append(static_cast<std::size_t>(Dossier.Niveau) * 2, ' ');
    Texte_ += '[';
    AjouterNomAffichable(Texte_, Dossier.Nom.Texte);
    Texte_ += "]\r\n";
    Retrait_.assign((static_cast<std::size_t>(Dossier.Niveau) + 1) * 2, ' ');
}

void SortieListe::Image(const ImageCataloguee& Image) {
    Texte_ += Retrait_;
    AjouterNomAffichable(Texte_, Image.Nom.Texte);
    Texte_ += " \xE2\x80\x94 ";
    const std::optional<HeureLocale> Locale =
        Image.Date ? EnHeureLocale(*Image.Date) : std::nullopt;
    if (Locale) {
        Texte_ += FormerDateCSV(Locale->Date, Format_);
        Texte_ += ' ';
        Texte_ += FormerHeureCSV(Locale->Date, Format_);
        if (AvecSource_) {
            Texte_ += " (";
            Texte_ += TexteDeLOrigine(Image.Date->Origine);
            Texte_ += ')';
        }
    } else {
        Texte_ += "date inconnue";
    }
    Texte_ += "\r\n";
}

}  // namespace catalogue
