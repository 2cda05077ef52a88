#include "catalogue/DatesDesImages.h"

#include <fcntl.h>

#include <algorithm>
#include <utility>

#include "catalogue/BudgetDescripteurs.h"
#include "catalogue/DateImage.h"
#include "catalogue/LectureAnticipee.h"
#include "catalogue/SuiviDuParcours.h"
#include "catalogue/entetes/FormatsImage.h"
#include "catalogue/systeme/Descripteur.h"

namespace catalogue {

namespace {

// Sans fil, un lot par millier d'images : le dossier est rouvert à chaque lot. Avec des
// fils, des lots assez petits pour que chaque fil permis ait le sien dans un dossier
// d'appareil photo, assez grands pour que rouvrir le dossier coûte peu.
constexpr std::size_t LotSansFil = 1024;
constexpr std::size_t LotMaxAvecFils = 32;
// Lots en cours par fil : quand le premier tarde, les autres fils continuent.
constexpr std::size_t LotsParFil = 4;

// Le dossier, rouvert par son chemin : il a été listé, donc ouvert, à la première phase.
Descripteur OuvrirLeDossier(const std::string& Chemin, const OutilsDeLecture& Outils) {
    int Essais = 0;
    for (;;) {
        Descripteur Dossier(open(Chemin.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (Dossier.Valide() || !ReessayerFauteDeDescripteurs(Essais, Outils)) return Dossier;
    }
}

}  // namespace

// Quelques images d'un même dossier, lues dans l'ordre par un seul fil.
class LotDImages : public Travail {
  public:
    LotDImages(std::string Chemin, std::vector<ImageAOuvrir> DuLot, std::size_t Ouvertes,
               const std::function<void()>& AvantLecture)
        : Images(std::move(DuLot)),
          Chemin_(std::move(Chemin)),
          Ouvertes_(Ouvertes),
          AvantLecture_(AvantLecture) {}

    const std::vector<ImageAOuvrir> Images;
    std::vector<std::optional<DateHeure>> Dates;
    bool Complet = false;  // faux : arrêté entre deux images

  protected:
    void Faire(OutilsDeLecture& Outils) override {
        if (Outils.Arreter()) return;
        const Descripteur Dossier = OuvrirLeDossier(Chemin_, Outils);
        LectureAnticipee Anticipation(Dossier.Valeur(), Images, Ouvertes_, Outils);
        Dates.resize(Images.size());
        for (std::size_t I = 0; I < Images.size(); ++I) {
            if (Outils.Arreter()) return;
            if (AvantLecture_) AvantLecture_();
            const Descripteur Image = Anticipation.Prendre(I);
            // Le listage n'a gardé que des noms d'images retenues.
            const FormatImage Format =
                FormatSelonNom(Images[I].Nom, true).value_or(FormatImage::Jpeg);
            Dates[I] = Image.Valide() ? LireDateImageOuverte(Image.Valeur(), Format, Outils.Lecteur)
                                      : LireDateImageDans(Dossier.Valeur(), Images[I].Nom,
                                                          Images[I].Type, Format, Outils.Lecteur);
        }
        Complet = true;
    }

  private:
    const std::string Chemin_;
    const std::size_t Ouvertes_;
    const std::function<void()>& AvantLecture_;
};

DatesDesImages::DatesDesImages(const ArbreEnMemoire& Arbre, const std::vector<std::uint32_t>& Ordre,
                               ReserveDeFils& Reserve, const SuiviCatalogue* Suivi,
                               const std::function<void()>& AvantLecture)
    : Arbre_(Arbre), Ordre_(Ordre), Reserve_(Reserve), Suivi_(Suivi), AvantLecture_(AvantLecture) {
    const std::size_t Fils = Reserve.NombreDeFils();
    const std::size_t Descripteurs = DescripteursDuParcours();
    // Chaque fil tient son dossier et les images qu'il ouvre d'avance : à eux tous, pas plus
    // que la part du parcours.
    OuvertesParLot_ = Fils == 0 ? Descripteurs : std::max<std::size_t>(1, Descripteurs / Fils - 1);
}

DatesDesImages::~DatesDesImages() = default;

std::shared_ptr<LotDImages> DatesDesImages::LotSuivant(std::size_t Permis) {
    const std::size_t TailleMax = Permis == 0 ? LotSansFil : LotMaxAvecFils;
    const std::size_t Fils = std::max<std::size_t>(1, Permis);
    while (ProchainDossier_ < Ordre_.size()) {
        const std::uint32_t Indice = Ordre_[ProchainDossier_];
        const DossierEnMemoire& Dossier = Arbre_.Dossier(Indice);
        if (ProchaineImage_ >= Dossier.NombreImages) {
            ++ProchainDossier_;
            ProchaineImage_ = 0;
            continue;
        }
        if (ProchaineImage_ == 0) CheminDuDossier_ = Arbre_.Chemin(Indice);
        // Un dossier de quelques images se partage entre les fils.
        const std::uint64_t Taille =
            std::clamp<std::uint64_t>((Dossier.NombreImages + Fils - 1) / Fils, 1, TailleMax);
        const std::uint64_t Fin = std::min(Dossier.NombreImages, ProchaineImage_ + Taille);
        std::vector<ImageAOuvrir> Images;
        Images.reserve(static_cast<std::size_t>(Fin - ProchaineImage_));
        for (std::uint64_t I = ProchaineImage_; I < Fin; ++I) {
            const NomEnMemoire& Nom = Arbre_.Image(Dossier.PremiereImage + I);
            Images.push_back({Arbre_.Octets(Nom), Nom.Type});
        }
        ProchaineImage_ = Fin;
        // À chaud, chaque image est ouverte à son tour : rien à demander d'avance.
        const std::size_t Ouvertes = Reserve_.RequetesEnAttente() ? OuvertesParLot_ : 1;
        return std::make_shared<LotDImages>(CheminDuDossier_, std::move(Images), Ouvertes,
                                            AvantLecture_);
    }
    return nullptr;
}

// Lots et fenêtre suivent les fils permis : peu de grands lots quand deux fils calculent,
// beaucoup de petits quand des dizaines attendent leurs requêtes.
void DatesDesImages::Remplir() {
    const std::size_t Permis = Reserve_.FilsPermis();
    const std::size_t Fenetre = Permis == 0 ? 1 : LotsParFil * Permis;
    while (EnCours_.size() < Fenetre) {
        std::shared_ptr<LotDImages> Lot = LotSuivant(Permis);
        if (!Lot) return;
        EnCours_.push_back(Lot);
        Reserve_.Soumettre(std::move(Lot));
    }
}

std::optional<DateHeure> DatesDesImages::Suivante() {
    if (!EnCours_.empty() && DansLePremier_ == EnCours_.front()->Images.size()) {
        EnCours_.pop_front();
        DansLePremier_ = 0;
    }
    Remplir();
    if (EnCours_.empty()) return std::nullopt;  // plus d'images que l'arbre n'en a : rien
    const LotDImages& Lot = *EnCours_.front();
    while (!Lot.Fini()) {
        VerifierArret(Suivi_);
        Reserve_.Attendre(Lot, ReserveDeFils::Patience);
    }
    Lot.RelancerSonErreur();
    if (!Lot.Complet) LeverArret();
    return Lot.Dates[DansLePremier_++];
}

}  // namespace catalogue
