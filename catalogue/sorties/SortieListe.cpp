/*
 * Writes the tree list. SortieListe::Dossier writes each folder's bracketed line into the text,
 * and FormeListe writes that folder's images one level deeper, with date, time and, optionally,
 * the source of the date.
 */
#include "catalogue/sorties/SortieListe.h"

#include "catalogue/sorties/NomAffichable.h"

namespace catalogue {

namespace {

class FormeListe : public FormeDesImages {
  public:
    explicit FormeListe(const DebutDuParcours& Debut)
        : Format_(Debut.Format), AvecSource_(Debut.AvecSource) {}

    void Former(const DossierCatalogue& Dossier, std::span<const ImageCataloguee> Images,
                std::string& Lignes) const override {
        // Images sit one level below their folder: a folder at Niveau 1 is indented 2 spaces and
        // its images 4.
        const std::size_t Retrait = (static_cast<std::size_t>(Dossier.Niveau) + 1) * 2;
        for (const ImageCataloguee& Image : Images) {
            Lignes.append(Retrait, ' ');
            AjouterNomAffichable(Lignes, Image.Nom.Texte);
            // An em dash between spaces separates the name from the date.
            Lignes += " \xE2\x80\x94 ";
            const std::optional<HeureLocale> Locale =
                Image.Date ? EnHeureLocale(*Image.Date) : std::nullopt;
            if (Locale) {
                Lignes += FormerDateCSV(Locale->Date, Format_);
                Lignes += ' ';
                Lignes += FormerHeureCSV(Locale->Date, Format_);
                if (AvecSource_) {
                    Lignes += " (";
                    Lignes += TexteDeLOrigine(Image.Date->Origine);
                    Lignes += ')';
                }
            } else {
                // Without a date or local time, the line reads "date inconnue", and no source is
                // shown even with AvecSource.
                Lignes += "date inconnue";
            }
            Lignes += "\r\n";
        }
    }

    std::size_t OctetsParImage() const override { return AvecSource_ ? 128 : 96; }

  private:
    const ParametresFormat Format_;
    const bool AvecSource_;
};

}  // namespace

void SortieListe::Debut(const DebutDuParcours& Debut) {
    Forme_ = std::make_shared<const FormeListe>(Debut);
}

void SortieListe::Dossier(const DossierCatalogue& Dossier) {
    Texte_.append(static_cast<std::size_t>(Dossier.Niveau) * 2, ' ');
    Texte_ += '[';
    AjouterNomAffichable(Texte_, Dossier.Nom.Texte);
    Texte_ += "]\r\n";
}

}  // namespace catalogue
