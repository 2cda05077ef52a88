/*
 * Builds the CSV image lines. SortieCsv only creates the line shape at Debut and writes nothing
 * per folder, so every line comes from FormeCsv, which repeats the folder columns on each image
 * line.
 */
#include "catalogue/sorties/SortieCsv.h"

#include <vector>

#include "catalogue/sorties/LigneCsv.h"

namespace catalogue {

namespace {

class FormeCsv : public FormeDesImages {
  public:
    explicit FormeCsv(const DebutDuParcours& Debut)
        : Format_(Debut.Format),
          AvecSource_(Debut.AvecSource),
          ProfondeurMax_(Debut.ProfondeurMax) {}

    void Former(const DossierCatalogue& Dossier, std::span<const ImageCataloguee> Images,
                std::string& Lignes) const override {
        std::vector<std::string> Noms;
        Noms.reserve(Dossier.Dossiers.size());
        for (const NomCatalogue& Nom : Dossier.Dossiers) Noms.emplace_back(Nom.Texte);
        // The folder columns are built once per call and shared by all of its image lines.
        const std::string Debut = DebutDeLigne(Noms, ProfondeurMax_);
        for (const ImageCataloguee& Image : Images) {
            std::string Date;
            std::string Heure;
            std::string_view Source;
            // Date, time and source stay empty when the image has no date or no local time for it,
            // so with AvecSource the source column is still written, just empty.
            if (Image.Date)
                if (const std::optional<HeureLocale> Locale = EnHeureLocale(*Image.Date)) {
                    Date = FormerDateCSV(Locale->Date, Format_);
                    Heure = FormerHeureCSV(Locale->Date, Format_);
                    Source = TexteDeLOrigine(Image.Date->Origine);
                }
            AjouterLigneCSV(Lignes, Debut, Image.Nom.Texte, Date, Heure);
            if (AvecSource_) {
                Lignes += ';';
                AjouterChampCSV(Lignes, Source);
            }
            Lignes += "\r\n";
        }
    }

    // The figure grows by 24 bytes per depth level: depth 3 gives 64 + 72 = 136.
    std::size_t OctetsParImage() const override {
        return 64 + static_cast<std::size_t>(ProfondeurMax_) * 24;
    }

  private:
    const ParametresFormat Format_;
    const bool AvecSource_;
    const int ProfondeurMax_;
};

}  // namespace

void SortieCsv::Debut(const DebutDuParcours& Debut) {
    Forme_ = std::make_shared<const FormeCsv>(Debut);
}

}  // namespace catalogue
