#include "catalogue/parcours/DatesDesImages.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "catalogue/SuiviDuParcours.h"
#include "catalogue/annexes/DatesAnnexes.h"
#include "catalogue/entetes/FormatsImage.h"
#include "catalogue/entetes/LecteurEnTete.h"
#include "catalogue/index/CleFichier.h"
#include "catalogue/lecture/BudgetDescripteurs.h"
#include "catalogue/lecture/DateImage.h"
#include "catalogue/lecture/LectureAnticipee.h"
#include "catalogue/lecture/LectureGroupee.h"
#include "catalogue/parcours/DatesDeLIndex.h"
#include "catalogue/systeme/Descripteur.h"

namespace catalogue {

namespace {

// Sans fil, un lot par millier d'images : le dossier est rouvert à chaque lot. Avec des
// fils, des lots assez petits pour que chaque fil permis ait le sien dans un dossier
// d'appareil photo, assez grands pour que rouvrir le dossier coûte peu.
constexpr std::size_t LotSansFil = 1024;
constexpr std::size_t LotMaxAvecFils = 32;
// Avec l'anneau, un lot est un groupe lu d'un coup : aussi grand que l'anneau le permet.
constexpr std::size_t LotMaxAvecAnneau = OutilsDeLecture::PlacesAnneau;
// Un dossier que l'index connaît ne demande qu'un stat par image : un seul lot, ou de grands
// lots, le parcourent sans que rouvrir le dossier et réveiller un fil pèsent plus que lui.
constexpr std::size_t LotConnu = 512;
// Lots en cours par fil : quand le premier tarde, les autres fils continuent.
constexpr std::size_t LotsParFil = 4;
// Lu par groupes, un en-tête s'arrête là (8, 16, 32 puis 64 Kio pour un JPEG) : les tampons
// du groupe restent petits, et un en-tête plus long, rare, se lit comme d'habitude.
constexpr std::size_t SuiteGroupeeMax = std::size_t{64} * 1024;

// Le dossier, rouvert par son chemin : il a été listé, donc ouvert, à la première phase.
Descripteur OuvrirLeDossier(const std::string& Chemin, const OutilsDeLecture& Outils) {
    int Essais = 0;
    for (;;) {
        Descripteur Dossier(open(Chemin.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (Dossier.Valide() || !ReessayerFauteDeDescripteurs(Essais, Outils)) return Dossier;
    }
}

// Le dossier d'un lot, rouvert à la première image qui le demande : un lot dont le listage a
// daté toutes les images (sans annexe à chercher) ne coûte aucune requête de plus, ce qui
// compte sur un partage, où rouvrir un dossier est un aller-retour.
class DossierAuBesoin {
  public:
    DossierAuBesoin(const std::string& Chemin, const OutilsDeLecture& Outils)
        : Chemin_(Chemin), Outils_(Outils) {}

    int Valeur() {
        if (!Dossier_)
            Dossier_ = std::make_unique<const Descripteur>(OuvrirLeDossier(Chemin_, Outils_));
        return Dossier_->Valeur();
    }

  private:
    const std::string& Chemin_;
    const OutilsDeLecture& Outils_;
    std::unique_ptr<const Descripteur> Dossier_;  // rien : pas encore ouvert
};

}  // namespace

// Un dossier tel que les formes le voient, ses noms copiés : un lot le garde sans rien lire
// de l'arbre.
class DossierDuLot {
  public:
    explicit DossierDuLot(const DossierCatalogue& Vu) {
        std::size_t Taille = Vu.Nom.Octets.size() + Vu.Nom.Texte.size();
        for (const NomCatalogue& D : Vu.Dossiers) Taille += D.Octets.size() + D.Texte.size();
        // Toute la place d'un coup : les vues restent valides pendant la copie.
        Noms_.reserve(Taille);
        const auto Copier = [this](const NomCatalogue& N) {
            const char* Debut = Noms_.data() + Noms_.size();
            Noms_ += N.Octets;
            Noms_ += N.Texte;
            return NomCatalogue{{Debut, N.Octets.size()},
                                {Debut + N.Octets.size(), N.Texte.size()}};
        };
        const NomCatalogue Lui = Copier(Vu.Nom);
        Dossiers_.reserve(Vu.Dossiers.size());
        for (const NomCatalogue& D : Vu.Dossiers) Dossiers_.push_back(Copier(D));
        Vue_ = {Vu.Niveau, Lui, Dossiers_};
    }
    DossierDuLot(const DossierDuLot&) = delete;
    DossierDuLot& operator=(const DossierDuLot&) = delete;

    const DossierCatalogue& Vue() const { return Vue_; }

  private:
    std::string Noms_;
    std::vector<NomCatalogue> Dossiers_;
    DossierCatalogue Vue_;
};

// Quelques images d'un même dossier, lues dans l'ordre par un seul fil, puis leurs lignes
// formées sur ce même fil.
class LotDImages : public Travail {
  public:
    // Ouvertes : images ouvertes d'avance pour la lecture anticipée (1 : aucune) ; Groupe :
    // images que l'anneau du fil ouvre et lit d'un coup, au plus.
    // Les noms sont copiés dans le lot : un fil resté bloqué dans le noyau après la fin du
    // parcours (partage suspendu) ne lit rien de l'arbre, qui n'existe plus.
    // Annexes : celles du dossier (rien : aucune), AnneeMaxDesNoms : 0 quand les annexes ne
    // sont pas cherchées.
    // Index : rien quand le parcours n'en a pas.
    LotDImages(std::string Chemin, std::vector<ImageAOuvrir> DuLot,
               const std::vector<std::string_view>& Textes, FormatsRetenus Retenus,
               std::size_t Ouvertes, std::size_t Groupe, std::function<void()> AvantLecture,
               std::shared_ptr<const AnnexesDuDossier> Annexes, int AnneeMaxDesNoms,
               std::shared_ptr<const InstantaneIndex> Index,
               std::shared_ptr<const ConnuesDuDossier> Connues, std::size_t DebutDansLeDossier,
               std::shared_ptr<const DossierDuLot> Dossier,
               std::vector<std::shared_ptr<const FormeDesImages>> Formes)
        : Images(CopierLesNoms(std::move(DuLot), Textes, NomsDuLot_, NomsVus_)),
          Index_(std::move(Index)),
          Connues_(std::move(Connues)),
          DebutDansLeDossier_(DebutDansLeDossier),
          Chemin_(std::move(Chemin)),
          Retenus_(Retenus),
          Ouvertes_(Ouvertes),
          Groupe_(Groupe),
          AvantLecture_(std::move(AvantLecture)),
          Annexes_(std::move(Annexes)),
          AnneeMaxDesNoms_(AnneeMaxDesNoms),
          Dossier_(std::move(Dossier)),
          Formes_(std::move(Formes)) {}

  private:
    // Avant Images, qui y pointe : les octets de chaque nom finis par un NUL, puis son texte.
    std::string NomsDuLot_;
    std::vector<NomCatalogue> NomsVus_;

  public:
    const std::vector<ImageAOuvrir> Images;
    std::vector<std::optional<DateTrouvee>> Dates;
    bool Complet = false;             // faux : arrêté entre deux images
    NotesDuDossier Notes;             // ce que le lot apprend à l'index
    std::vector<std::string> Lignes;  // une chaîne par forme

  protected:
    void Faire(OutilsDeLecture& Outils) override {
        if (Outils.Arreter()) return;
        DossierAuBesoin Dossier(Chemin_, Outils);
        Dates.resize(Images.size());
        PrendreDansLIndex(Dossier);
        Complet = ALire_.empty() ? true
                  : Groupe_ > 1 && ALire_.size() > 1 && Dossier.Valeur() >= 0 && Outils.Anneau
                      ? LireParGroupes(Dossier.Valeur(), Outils)
                      : LireUneAUne(Dossier.Valeur(), Outils);
        if (!Complet) return;
        RangerLesLues();
        if (AnneeMaxDesNoms_ != 0) Complet = DaterParLesAnnexes(Dossier, Outils);
        if (Complet) FormerLesLignes();
    }

  private:
    // Un stat par image que l'index connaît : celle qu'il connaît telle qu'elle est prend sa
    // date sans être ouverte ; les autres sont à lire, et une image qu'il ne connaît pas n'a
    // que l'ouverture de sa lecture. Un dossier listé quand l'index était déjà lu a été vu
    // ainsi à son listage : rien n'est refait.
    void PrendreDansLIndex(DossierAuBesoin& Dossier) {
        if (Index_) Notes.Dossier = Chemin_;
        const EntreesDuDossier Connues =
            Index_ && !Connues_ ? Index_->DuDossier(Chemin_) : EntreesDuDossier{};
        for (std::size_t I = 0; I < Images.size(); ++I) {
            if (Connues_ && Connues_->Connues[DebutDansLeDossier_ + I] != 0) {
                Dates[I] = Connues_->Dates[DebutDansLeDossier_ + I];
                continue;
            }
            if (!Connues.Entrees().empty()) {
                bool Revue = false;
                if (auto Date = DateDansLIndex(Dossier.Valeur(), Images[I].Nom, Images[I].Type,
                                               Connues, *Index_, Revue)) {
                    Dates[I] = *Date;
                    if (Revue) Notes.Revues.emplace_back(Images[I].Nom);
                    continue;
                }
            }
            ALire_.push_back(Images[I]);
            PlacesALire_.push_back(I);
        }
        DatesLues_.resize(ALire_.size());
        EtatsLus_.resize(ALire_.size());
    }

    // Les dates lues à leur place ; et, pour l'index, ce que l'en-tête seul a donné d'un
    // fichier ordinaire bien lu, avant que les annexes ne s'en mêlent.
    void RangerLesLues() {
        for (std::size_t K = 0; K < ALire_.size(); ++K) {
            Dates[PlacesALire_[K]] = DatesLues_[K];
            if (!Index_ || !EtatsLus_[K]) continue;
            const std::optional<CleFichier> Cle = CleDe(*EtatsLus_[K]);
            if (!Cle || !Index_->PeutNoter(*Cle)) continue;
            std::optional<DateTrouvee> DeLEnTete = DatesLues_[K];
            if (DeLEnTete && DeLEnTete->Origine == OrigineDate::DateDuFichier) DeLEnTete.reset();
            if (!EstGardable(DeLEnTete)) continue;
            Notes.Nouvelles.push_back(
                {ALire_[K].Nom, EntreeIndex{*Cle, DeLEnTete, Index_->Jour()}});
        }
    }

    // Les lignes du lot, sur son fil : le fil du parcours n'a plus qu'à les mettre au bout.
    void FormerLesLignes() {
        if (Formes_.empty()) return;
        std::vector<ImageCataloguee> Vues;
        Vues.reserve(Images.size());
        for (std::size_t I = 0; I < Images.size(); ++I) Vues.push_back({NomsVus_[I], Dates[I]});
        Lignes.resize(Formes_.size());
        for (std::size_t K = 0; K < Formes_.size(); ++K) {
            Lignes[K].reserve(Images.size() * Formes_[K]->OctetsParImage());
            Formes_[K]->Former(Dossier_->Vue(), Vues, Lignes[K]);
        }
    }

    // Les noms mis bout à bout, chacun fini par son zéro puis suivi de son texte s'il
    // diffère, en une seule allocation.
    static std::vector<ImageAOuvrir> CopierLesNoms(std::vector<ImageAOuvrir> Images,
                                                   const std::vector<std::string_view>& Textes,
                                                   std::string& Noms,
                                                   std::vector<NomCatalogue>& Vus) {
        std::vector<std::size_t> Longueurs;
        Longueurs.reserve(Images.size());
        std::size_t Taille = 0;
        for (std::size_t I = 0; I < Images.size(); ++I) {
            Longueurs.push_back(std::strlen(Images[I].Nom));
            Taille += Longueurs[I] + 1 + (Textes[I].data() == Images[I].Nom ? 0 : Textes[I].size());
        }
        Noms.reserve(Taille);
        std::vector<std::size_t> Debuts;
        Debuts.reserve(Images.size());
        std::vector<std::size_t> DebutsTextes;
        DebutsTextes.reserve(Images.size());
        for (std::size_t I = 0; I < Images.size(); ++I) {
            Debuts.push_back(Noms.size());
            Noms.append(Images[I].Nom, Longueurs[I]);
            Noms.push_back('\0');
            const bool Meme = Textes[I].data() == Images[I].Nom;
            DebutsTextes.push_back(Meme ? Debuts[I] : Noms.size());
            if (!Meme) Noms += Textes[I];
        }
        Vus.reserve(Images.size());
        const std::string_view Tous(Noms);
        for (std::size_t I = 0; I < Images.size(); ++I) {
            Images[I].Nom = Noms.data() + Debuts[I];
            Vus.push_back({Tous.substr(Debuts[I], Longueurs[I]),
                           Tous.substr(DebutsTextes[I], Textes[I].size())});
        }
        return Images;
    }

    // L'image I depuis son début, ouverte ; sinon le chemin ordinaire, qui s'en tient à la
    // date du fichier quand il ne peut pas la lire.
    // Un fichier ordinaire ouvert est noté avec ce que fstat en a dit à l'ouverture.
    std::optional<DateTrouvee> LireImage(const FichierOuvert& Image, int Dossier, std::size_t I,
                                         OutilsDeLecture& Outils) {
        if (Image.Fichier.Valide()) EtatsLus_[I] = Image.Etat;
        return LireDateImageApresOuverture(Image, Dossier, ALire_[I].Nom, ALire_[I].Type,
                                           ALire_[I].Format, Retenus_, Outils.Lecteur);
    }

    // Une image que son en-tête ne date pas : ses annexes, puis son nom, avant la date du
    // fichier (ou rien : date inconnue).
    bool DaterParLesAnnexes(DossierAuBesoin& Dossier, OutilsDeLecture& Outils) {
        static const AnnexesDuDossier Aucune;
        const AnnexesDuDossier& Annexes = Annexes_ ? *Annexes_ : Aucune;
        for (std::size_t I = 0; I < Images.size(); ++I) {
            if (Dates[I] && Dates[I]->Origine != OrigineDate::DateDuFichier) continue;
            if (Outils.Arreter()) return false;
            if (auto Date =
                    DateDesAnnexes(Dossier.Valeur(), Images[I].Nom, Annexes, AnneeMaxDesNoms_))
                Dates[I] = Date;
        }
        return true;
    }

    bool LireUneAUne(int Dossier, OutilsDeLecture& Outils) {
        LectureAnticipee Anticipation(Dossier, ALire_, Ouvertes_, Outils);
        for (std::size_t I = 0; I < ALire_.size(); ++I) {
            if (Outils.Arreter()) return false;
            if (AvantLecture_) AvantLecture_();
            DatesLues_[I] = LireImage(Anticipation.Prendre(I), Dossier, I, Outils);
        }
        return true;
    }

    // Le début de chaque image vient du groupe. Un en-tête qui en demande plus est lu plus
    // loin avec les autres dans le même cas, d'un coup, puis relu, chaque tour doublant au
    // moins ce qui est lu ; au-delà de 64 Kio ou de la fin du fichier, il se lit comme
    // d'habitude. Une image que le groupe n'a pu ouvrir (plus de descripteurs...) est reprise
    // seule, avec la patience du chemin ordinaire.
    bool LireParGroupes(int Dossier, OutilsDeLecture& Outils) {
        LectureAnticipee Reprise(Dossier, ALire_, 1, Outils);
        const std::size_t Groupe = std::min<std::size_t>(Groupe_, Outils.Anneau->Places());
        std::vector<std::size_t> Morceaux;
        Suites AProlonger;
        Suites Prolongees;
        for (std::size_t Debut = 0; Debut < ALire_.size(); Debut += Groupe) {
            if (Outils.Arreter()) return false;
            const std::size_t Nombre = std::min(Groupe, ALire_.size() - Debut);
            Morceaux.clear();
            for (std::size_t K = 0; K < Nombre; ++K)
                Morceaux.push_back(MorceauDe(ALire_[Debut + K].Format));
            LectureGroupee Lus(*Outils.Anneau, Dossier, std::span(ALire_).subspan(Debut, Nombre),
                               Morceaux, Outils.TamponsDesGroupes);
            AProlonger.Vider();
            for (std::size_t K = 0; K < Nombre; ++K) {
                if (Outils.Arreter()) return false;
                if (AvantLecture_) AvantLecture_();
                const std::size_t I = Debut + K;
                if (Lus[K].Fichier >= 0) {
                    EtatsLus_[I] = Lus[K].Etat;
                    EssayerSurLeDebut(Lus, Debut, K, Outils, Suite::Essayer, AProlonger);
                    continue;
                }
                DatesLues_[I] = LireImage(Reprise.Prendre(I), Dossier, I, Outils);
            }
            while (!AProlonger.Images.empty()) {
                Lus.Prolonger(AProlonger.Images, AProlonger.Jusqua);
                std::swap(AProlonger, Prolongees);
                AProlonger.Vider();
                for (std::size_t R = 0; R < Prolongees.Images.size(); ++R) {
                    if (Outils.Arreter()) return false;
                    const std::size_t K = Prolongees.Images[R];
                    // Moins que demandé : la fin du fichier, que la lecture ordinaire sait voir.
                    const bool Court = Lus[K].Octets.size() < Prolongees.Jusqua[R];
                    EssayerSurLeDebut(Lus, Debut, K, Outils, Court ? Suite::Lire : Suite::Essayer,
                                      AProlonger);
                }
            }
        }
        return true;
    }

    // Images d'un groupe à lire plus loin, et jusqu'où.
    struct Suites {
        std::vector<std::size_t> Images;
        std::vector<std::size_t> Jusqua;
        void Vider() {
            Images.clear();
            Jusqua.clear();
        }
    };
    enum class Suite { Essayer, Lire };

    // La date de l'image K du groupe sur ce qui en est lu ; s'il en faut plus, elle va dans
    // AProlonger, ou se lit comme d'habitude (Suite::Lire, ou plus de 64 Kio à lire).
    void EssayerSurLeDebut(const LectureGroupee& Lus, std::size_t Debut, std::size_t K,
                           OutilsDeLecture& Outils, Suite Ensuite, Suites& AProlonger) {
        const std::size_t I = Debut + K;
        const FormatImage Format = ALire_[I].Format;
        if (Ensuite == Suite::Essayer) {
            const DateSurLeDebut Essai = LireDateSurLeDebut(
                Lus[K].Fichier, Format, Retenus_, Outils.Lecteur, Lus[K].Octets, Lus[K].Etat);
            DatesLues_[I] = Essai.Date;
            if (Essai.Manquant == 0) return;
            const std::size_t Jusqua = std::max(Essai.Manquant, 2 * Lus[K].Octets.size());
            if (Jusqua <= SuiteGroupeeMax) {
                AProlonger.Images.push_back(K);
                AProlonger.Jusqua.push_back(Jusqua);
                return;
            }
        }
        DatesLues_[I] = LireDateImageOuverte(Lus[K].Fichier, Format, Retenus_, Outils.Lecteur,
                                             Lus[K].Octets, Lus[K].Etat);
    }

    const std::shared_ptr<const InstantaneIndex> Index_;
    // Celles du dossier que l'index a datées à son listage (rien : pas fait) ; ce lot commence
    // à la place DebutDansLeDossier_.
    const std::shared_ptr<const ConnuesDuDossier> Connues_;
    const std::size_t DebutDansLeDossier_;
    // Les images que l'index n'a pas datées, leur place dans le lot, ce qui en est lu et, pour
    // celles qu'un fichier ordinaire ouvert a données, son fstat.
    std::vector<ImageAOuvrir> ALire_;
    std::vector<std::size_t> PlacesALire_;
    std::vector<std::optional<DateTrouvee>> DatesLues_;
    std::vector<std::optional<EtatFichier>> EtatsLus_;
    const std::string Chemin_;
    const FormatsRetenus Retenus_;
    const std::size_t Ouvertes_;
    const std::size_t Groupe_;
    const std::function<void()> AvantLecture_;
    const std::shared_ptr<const AnnexesDuDossier> Annexes_;
    const int AnneeMaxDesNoms_;
    const std::shared_ptr<const DossierDuLot> Dossier_;
    const std::vector<std::shared_ptr<const FormeDesImages>> Formes_;
};

DatesDesImages::DatesDesImages(const ArbreEnMemoire& Arbre, const std::vector<std::uint32_t>& Ordre,
                               std::vector<std::shared_ptr<const FormeDesImages>> Formes,
                               const NomCatalogue& Racine, FormatsRetenus Retenus,
                               ReserveDeFils& Reserve, const SuiviCatalogue* Suivi,
                               const std::function<void()>& AvantLecture, bool AvecAnnexes,
                               IndexDuParcours* Index)
    : Arbre_(Arbre),
      Ordre_(Ordre),
      Formes_(std::move(Formes)),
      Racine_(Racine),
      Retenus_(Retenus),
      Reserve_(Reserve),
      Suivi_(Suivi),
      AvantLecture_(AvantLecture),
      AnneeMaxDesNoms_(AvecAnnexes ? AnneeSuivante() : 0),
      Index_(Index),
      Instantane_(Index ? Index->Instantane() : nullptr) {
    const std::size_t Fils = Reserve.NombreDeFils();
    const std::size_t Descripteurs = DescripteursDuParcours();
    // Chaque fil tient son dossier, son anneau et les images qu'il ouvre d'avance : à eux
    // tous, pas plus que la part du parcours.
    const std::size_t Part = Fils == 0 ? Descripteurs : Descripteurs / Fils;
    const std::size_t Tenus = Reserve.AvecAnneau() ? 2 : (Fils == 0 ? 0 : 1);
    OuvertesParLot_ = Part > Tenus ? Part - Tenus : 1;
}

DatesDesImages::~DatesDesImages() = default;

std::shared_ptr<LotDImages> DatesDesImages::LotSuivant(std::size_t Permis) {
    const std::size_t TailleMax = Permis == 0             ? LotSansFil
                                  : Reserve_.AvecAnneau() ? LotMaxAvecAnneau
                                                          : LotMaxAvecFils;
    const std::size_t Fils = std::max<std::size_t>(1, Permis);
    while (ProchainDossier_ < Ordre_.size()) {
        const std::uint32_t Indice = Ordre_[ProchainDossier_];
        const DossierEnMemoire& Dossier = Arbre_.Dossier(Indice);
        if (ProchaineImage_ >= Dossier.NombreImages) {
            ++ProchainDossier_;
            ProchaineImage_ = 0;
            continue;
        }
        if (ProchaineImage_ == 0) {
            CheminDuDossier_ = Arbre_.Chemin(Indice);
            std::vector<NomCatalogue> Dossiers;
            DossierDuLot_ =
                std::make_shared<const DossierDuLot>(Arbre_.VuDuDossier(Indice, Racine_, Dossiers));
            DossierConnu_ =
                Dossier.Connues
                    ? Dossier.Connues->Nombre * 2 >= Dossier.NombreImages
                    : Instantane_ && Instantane_->EntreesAnnoncees(CheminDuDossier_) * 2 >=
                                         Dossier.NombreImages;
        }
        // Un dossier de quelques images à lire se partage entre les fils.
        const std::uint64_t Taille =
            DossierConnu_ && Permis != 0
                ? LotConnu
                : std::clamp<std::uint64_t>((Dossier.NombreImages + Fils - 1) / Fils, 1, TailleMax);
        const std::uint64_t Fin = std::min(Dossier.NombreImages, ProchaineImage_ + Taille);
        const auto DebutDansLeDossier = static_cast<std::size_t>(ProchaineImage_);
        std::vector<ImageAOuvrir> Images;
        std::vector<std::string_view> Textes;
        Images.reserve(static_cast<std::size_t>(Fin - ProchaineImage_));
        Textes.reserve(Images.capacity());
        for (std::uint64_t I = ProchaineImage_; I < Fin; ++I) {
            const NomEnMemoire& Nom = Arbre_.Image(Dossier.PremiereImage + I);
            Images.push_back({Arbre_.Octets(Nom), Nom.Type, Nom.Format});
            Textes.push_back(Arbre_.Texte(Nom));
        }
        ProchaineImage_ = Fin;
        // À chaud, chaque image est ouverte à son tour : rien à demander d'avance.
        const std::size_t Ouvertes = Reserve_.RequetesEnAttente() ? OuvertesParLot_ : 1;
        return std::make_shared<LotDImages>(
            CheminDuDossier_, std::move(Images), Textes, Retenus_, Ouvertes, OuvertesParLot_,
            AvantLecture_, Dossier.Annexes, AnneeMaxDesNoms_, Instantane_, Dossier.Connues,
            DebutDansLeDossier, DossierDuLot_, Formes_);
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

LignesDUnLot DatesDesImages::Suivant() {
    Remplir();
    if (EnCours_.empty()) return {};  // plus d'images que l'arbre n'en a : rien
    LotDImages& Lot = *EnCours_.front();
    while (!Lot.Fini()) {
        VerifierArret(Suivi_);
        Reserve_.Attendre(Lot, ReserveDeFils::Patience);
    }
    Lot.RelancerSonErreur();
    if (!Lot.Complet) LeverArret();
    // Fini : ni ses lignes ni ses notes ne bougent plus.
    LignesDUnLot Rendu{Lot.Images.size(), std::move(Lot.Lignes)};
    if (Index_) Index_->Noter(std::move(Lot.Notes));
    EnCours_.pop_front();
    Remplir();
    return Rendu;
}

}  // namespace catalogue
