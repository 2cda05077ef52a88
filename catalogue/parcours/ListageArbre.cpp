/*
 * Lists the whole tree in parallel. The calling thread hands directories to the pool as
 * ListageDUnDossier jobs, with at most a window of twice the permitted threads in flight. It
 * stores each finished job in the tree and pushes that directory's subdirectories onto a stack.
 * Each job reads its directory, keeps images and possible annexes, drops thumbnail folders and
 * AppleDouble files, and sorts names with the pool's collator. If the index is already read, the
 * job also dates the images it knows while the directory is still open. Progress, the
 * first-content callback and index notes all run on the calling thread.
 */
#include "catalogue/parcours/ListageArbre.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/SuiviDuParcours.h"
#include "catalogue/entetes/FormatsImage.h"
#include "catalogue/lecture/BudgetDescripteurs.h"
#include "catalogue/parcours/DatesDeLIndex.h"
#include "catalogue/parcours/Descente.h"
#include "catalogue/parcours/HorsCatalogue.h"
#include "catalogue/parcours/TriDesNoms.h"

namespace catalogue {

namespace {

// Les noms lus dans le jeu de la locale servent au tri, à la liste et au CSV ; leurs
// octets restent ceux du système de fichiers.
void DonnerTexte(const DecodageNoms& Noms, EntreeDossier& E, std::string& Tampon) {
    // Texte returns a view into Tampon only when it decoded the name; only then is E.Texte set,
    // otherwise the name's bytes serve as its text.
    if (Noms.Texte(E.Nom, Tampon).data() == Tampon.data()) E.Texte = Tampon;
}

// Un dossier à lister : le fil qui le prend l'ouvre, le lit, garde ses images, trie, et, si
// l'index est lu à ce moment, date celles qu'il connaît, le dossier encore ouvert.
class ListageDUnDossier : public Travail {
  public:
    ListageDUnDossier(std::uint32_t ALister, std::string Chemin, CheminDeDescente Descente,
                      FormatsRetenus Retenus, bool AvecAnnexes,
                      std::shared_ptr<const InstantaneAVenir> Index)
        : Dossier(ALister),
          Chemin_(std::move(Chemin)),
          Descente_(std::move(Descente)),
          Retenus_(Retenus),
          AvecAnnexes_(AvecAnnexes),
          Index_(std::move(Index)) {}

    const std::uint32_t Dossier;
    bool Complet = false;  // faux : arrêté avant d'avoir lu
    ContenuDossier Contenu;
    std::vector<ImageListee> Images;
    std::shared_ptr<const AnnexesDuDossier> Annexes;  // rien : aucune
    std::shared_ptr<const ConnuesDuDossier> Connues;  // rien : aucune
    NotesDuDossier Notes;                             // ce que l'index a servi

  protected:
    // Stopping before any read leaves Complet false, which the caller turns into a stop.
    void Faire(OutilsDeLecture& Outils) override {
        if (Outils.Arreter()) return;
        int Essais = 0;
        do {
            // errno is cleared before each attempt so the retry test sees only what this attempt
            // set.
            errno = 0;
            Contenu = ListerSelonLaDescente(Chemin_, Descente_);
        } while (!Contenu.Lisible && ReessayerFauteDeDescripteurs(Essais, Outils));
        std::erase_if(Contenu.SousDossiers,
                      [](const EntreeDossier& E) { return EstDossierDeVignettes(E.Nom); });
        std::vector<AnnexeListee> AnnexesLues;
        for (EntreeDossier& Fichier : Contenu.Fichiers) {
            if (const auto Format = FormatSelonNom(Fichier.Nom, Retenus_)) {
                // The descriptor lets EstDoubleApple open the file relative to this directory; a
                // name that matches a format but is AppleDouble is dropped.
                if (!EstDoubleApple(Contenu.Descripteur(), Fichier))
                    Images.push_back({std::move(Fichier), *Format});
            } else if (AvecAnnexes_ && AnnexesDuDossier::PeutEtreAnnexe(Fichier.Nom)) {
                // Only Nom is moved, so Type is still intact when it is read.
                AnnexesLues.push_back({std::move(Fichier.Nom), Fichier.Type});
            }
        }
        // Annexes are kept only for a directory with at least one image.
        if (!AnnexesLues.empty() && !Images.empty())
            Annexes = std::make_shared<const AnnexesDuDossier>(std::move(AnnexesLues));
        Contenu.Fichiers = {};
        std::string Tampon;
        for (EntreeDossier& SousDossier : Contenu.SousDossiers)
            DonnerTexte(Outils.Noms, SousDossier, Tampon);
        for (ImageListee& Image : Images) DonnerTexte(Outils.Noms, Image.Entree, Tampon);
        TrierEntrees(Contenu.SousDossiers, Outils.Collateur);
        TrierParNom(
            Images, [](const ImageListee& Image) { return Image.Entree.TexteDuNom(); },
            [&Outils](std::string_view Nom) { return Outils.Collateur.Cle(Nom); });
        // The index is consulted only if already read and while the stream is open, since
        // ConnuesDansLIndex works from its descriptor; the stream is then closed.
        if (const auto Lu = Index_ ? Index_->SiLu() : nullptr; Lu && Contenu.Flux)
            Connues = ConnuesDansLIndex(Contenu.Descripteur(), Chemin_, Images, *Lu, Notes);
        Contenu.Flux.reset();
        Complet = true;
    }

  private:
    const std::string Chemin_;
    const CheminDeDescente Descente_;
    const FormatsRetenus Retenus_;
    const bool AvecAnnexes_;
    const std::shared_ptr<const InstantaneAVenir> Index_;
};

}  // namespace

void ListerArbre(ArbreEnMemoire& Arbre, ReserveDeFils& Reserve, FormatsRetenus Retenus,
                 const SuiviCatalogue* Suivi, Progression& Compte, bool AvecAnnexes,
                 std::function<void()> PremierContenu,
                 const std::function<IndexDuParcours*()>& IndexOuvert) {
    // Dossiers connus pas encore listés, le prochain en haut.
    std::vector<std::uint32_t> AFaire = {0};
    std::deque<std::shared_ptr<ListageDUnDossier>> EnCours;
    while (!AFaire.empty() || !EnCours.empty()) {
        VerifierArret(Suivi);
        // Assez de dossiers en cours pour occuper chaque fil pendant que l'appelant range.
        const std::size_t Fenetre = std::max<std::size_t>(1, 2 * Reserve.FilsPermis());
        while (EnCours.size() < Fenetre && !AFaire.empty()) {
            // Taking from the back makes AFaire a stack, so the listing goes depth first.
            const std::uint32_t Dossier = AFaire.back();
            AFaire.pop_back();
            // The index is asked again at each submission because it may open during the listing.
            IndexDuParcours* const Index = IndexOuvert ? IndexOuvert() : nullptr;
            EnCours.push_back(std::make_shared<ListageDUnDossier>(
                Dossier, Arbre.Chemin(Dossier), Arbre.DescenteVers(Dossier), Retenus, AvecAnnexes,
                Index ? Index->AVenir() : nullptr));
            Reserve.Soumettre(EnCours.back());
        }
        bool UnRange = false;
        for (auto Position = EnCours.begin(); Position != EnCours.end();) {
            // Any finished job is stored, not only the oldest.
            if (!(*Position)->Fini()) {
                ++Position;
                continue;
            }
            const std::shared_ptr<ListageDUnDossier> Liste = std::move(*Position);
            Position = EnCours.erase(Position);
            // A worker's error is rethrown here on the calling thread.
            Liste->RelancerSonErreur();
            if (!Liste->Complet) LeverArret();
            // Storing comes first: Arbre.Dossier then gives this directory's subdirectory indices.
            Arbre.Ranger(Liste->Dossier, Liste->Contenu, Liste->Images, std::move(Liste->Annexes),
                         std::move(Liste->Connues));
            if (!Liste->Notes.Vides())
                if (IndexDuParcours* const Index = IndexOuvert ? IndexOuvert() : nullptr)
                    Index->Noter(std::move(Liste->Notes));
            const DossierEnMemoire& Lu = Arbre.Dossier(Liste->Dossier);
            // Subdirectories starting at 10, three of them, are pushed as 12, 11, 10, so 10 is
            // taken next.
            for (std::uint32_t K = Lu.NombreSousDossiers; K > 0; --K)
                AFaire.push_back(Lu.PremierSousDossier + K - 1);
            ++Compte.DossiersTrouves;
            if (PremierContenu && (Lu.NombreImages > 0 || Lu.NombreSousDossiers > 0))
                std::exchange(PremierContenu, nullptr)();
            Signaler(Suivi, Compte);
            UnRange = true;
        }
        // Le plus ancien, pris le premier, finit le plus souvent le premier.
        if (!UnRange && !EnCours.empty())
            Reserve.Attendre(*EnCours.front(), ReserveDeFils::Patience);
    }
}

}  // namespace catalogue
