// Chaque sortie peut s'écrire par morceaux de dossiers qui se suivent (sur des fils
// différents, par exemple) : leurs textes mis bout à bout sont celui d'une seule.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "catalogue/sorties/SortieCsv.h"
#include "catalogue/sorties/SortieEntrees.h"
#include "catalogue/sorties/SortieJson.h"
#include "catalogue/sorties/SortieListe.h"
#include "outils/DossierTemporaire.h"
#include "outils/FabriqueJpeg.h"

namespace {

// Donne le début à toutes ses parts, puis les dossiers à la part de leur rang, une part
// nouvelle tous les Pas dossiers.
template <typename Sortie>
class EnMorceaux : public catalogue::SortieCatalogue {
  public:
    explicit EnMorceaux(std::size_t Pas) : Pas_(Pas) {}
    void Debut(const catalogue::DebutDuParcours& Debut) override {
        Debut_ = Debut;
        Modele_.Debut(Debut);
    }
    void Dossier(const catalogue::DossierCatalogue& Dossier) override {
        if (Vus_++ % Pas_ == 0) {
            Parts_.push_back(std::make_unique<Sortie>());
            Parts_.back()->Debut(Debut_);
        }
        Parts_.back()->Dossier(Dossier);
    }
    std::shared_ptr<const catalogue::FormeDesImages> Forme() const override {
        return Modele_.Forme();
    }
    void Images(std::string Lignes) override { Parts_.back()->Images(std::move(Lignes)); }
    std::string Joints() const {
        std::string Tout;
        for (const auto& Part : Parts_) Tout += Part->Texte();
        return Tout;
    }

  private:
    std::size_t Pas_;
    std::size_t Vus_ = 0;
    catalogue::DebutDuParcours Debut_;
    Sortie Modele_;  // sa forme sert à toutes les parts
    std::vector<std::unique_ptr<Sortie>> Parts_;
};

template <typename Sortie>
void Verifier(const std::string& Racine) {
    for (const std::size_t Pas : {1, 2, 3}) {
        Sortie Entiere;
        EnMorceaux<Sortie> Parts(Pas);
        catalogue::SortieCatalogue* const Sorties[] = {&Entiere, &Parts};
        catalogue::OptionsCatalogue Options;
        Options.Format = {"/", ":"};
        catalogue::Cataloguer(Racine, Sorties, Options);
        EXPECT_FALSE(Entiere.Texte().empty());
        EXPECT_EQ(Parts.Joints(), Entiere.Texte()) << Pas;
    }
}

TEST(SortiesParMorceaux, TextesJointsCommeUnSeul) {
    tests::DossierTemporaire Temp;
    const std::string Image = tests::TexteDe(
        tests::ImageJpeg({tests::SegmentExif({tests::Ascii(36867, "2020:01:02 03:04:05")})}));
    for (const char* Nom : {"a.jpg", "x/b.jpg", "x/y/c.jpg", "x/y/z/d.jpg", "x/w/e.jpg", "v/f.jpg"})
        Temp.CreerFichier(Nom, Image);
    Temp.CreerDossier("vide");
    Verifier<catalogue::SortieListe>(Temp.Chemin());
    Verifier<catalogue::SortieCsv>(Temp.Chemin());
    Verifier<catalogue::SortieJson>(Temp.Chemin());
    Verifier<catalogue::SortieEntrees>(Temp.Chemin());
}

}  // namespace

// Une sortie qui ne forme rien : seulement les lignes de dossier et les morceaux reçus.
class SortieNue : public catalogue::SortieCatalogue {
  public:
    void Debut(const catalogue::DebutDuParcours& /*Debut*/) override {}
    void Dossier(const catalogue::DossierCatalogue& Dossier) override {
        Texte_ += Dossier.Nom.Texte;
    }
    std::shared_ptr<const catalogue::FormeDesImages> Forme() const override { return nullptr; }
};

// Petits et grands morceaux mêlés aux lignes de dossier : le texte joint, les morceaux mis
// bout à bout et la suite écrite après une première jonction gardent l'ordre de réception.
TEST(SortiesParMorceaux, MorceauxRecusGardentLeurOrdre) {
    const std::string Grand(5000, 'g');
    const std::vector<std::vector<std::string>> Suites = {
        {},
        {"D"},
        {"", ""},
        {Grand},
        {"D", "i", Grand, "D", Grand + "h", "j"},
        {Grand, Grand, "D", "", Grand},
        {"D", std::string(255, 'p'), std::string(256, 'q'), std::string(257, 'r'), "D"},
    };
    for (std::size_t S = 0; S < Suites.size(); ++S) {
        SortieNue Sortie;
        std::string Attendu;
        for (std::size_t I = 0; I < Suites[S].size(); ++I) {
            const std::string& Partie = Suites[S][I];
            // Les « D » sont des lignes de dossier, le reste des lignes d'images.
            if (Partie == "D")
                Sortie.Dossier({0, {Partie, Partie}, {}});
            else
                Sortie.Images(Partie);
            Attendu += Partie;
        }
        std::string BoutABout;
        for (const std::string_view Morceau : Sortie.Morceaux()) BoutABout += Morceau;
        EXPECT_EQ(BoutABout, Attendu) << S;
        EXPECT_EQ(Sortie.Texte(), Attendu) << S;
        Sortie.Images(Grand);
        Sortie.Dossier({0, {"D", "D"}, {}});
        EXPECT_EQ(Sortie.Texte(), Attendu + Grand + "D") << S;
    }
}
