// Deuxième phase d'un parcours : les dates des images, demandées aux fils dans l'ordre du
// parcours par lots d'un même dossier, au plus une fenêtre de lots à la fois ; chaque fil
// forme les lignes de son lot, rendues dans cet ordre au fil appelant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/TypesCatalogue.h"
#include "catalogue/dates/DateTrouvee.h"
#include "catalogue/entetes/FormatsImage.h"
#include "catalogue/index/IndexDuParcours.h"
#include "catalogue/index/InstantaneIndex.h"
#include "catalogue/lecture/ReserveDeFils.h"
#include "catalogue/parcours/ArbreEnMemoire.h"
#include "catalogue/parcours/LignesDesImages.h"

namespace catalogue {

class LotDImages;
class DossierDuLot;

// Les lignes d'un lot, une chaîne par forme, et ses images : les suivantes du dossier en cours.
struct LignesDUnLot {
    std::uint64_t Images = 0;
    std::vector<std::string> Lignes;
};

class DatesDesImages {
  public:
    // L'arbre et l'ordre restent en place et inchangés jusqu'à la fin de la réserve.
    // Formes : celles des sorties, dont chaque lot forme ses lignes ; Racine : le nom que
    // les formes voient à la racine.
    // AvantLecture, si elle est donnée, est appelée avant chaque image, sur le fil qui la lit.
    // Retenus : les familles du parcours, parmi lesquelles le contenu d'une image choisit.
    // AvecAnnexes : une image que son en-tête ne date pas l'est par ses annexes et son nom.
    // Index : celui du parcours (nul : aucun) ; un fichier qu'il connaît tel qu'il est n'est
    // pas ouvert, et ce que chaque lot apprend lui est donné dès que le lot est rendu.
    DatesDesImages(const ArbreEnMemoire& Arbre, const std::vector<std::uint32_t>& Ordre,
                   std::vector<std::shared_ptr<const FormeDesImages>> Formes,
                   const NomCatalogue& Racine, FormatsRetenus Retenus, ReserveDeFils& Reserve,
                   const SuiviCatalogue* Suivi, const std::function<void()>& AvantLecture,
                   bool AvecAnnexes = false, IndexDuParcours* Index = nullptr);
    ~DatesDesImages();
    DatesDesImages(const DatesDesImages&) = delete;
    DatesDesImages& operator=(const DatesDesImages&) = delete;

    // Les lignes du lot suivant dans l'ordre du parcours ; aucune image quand il n'y en a
    // plus. Lève EArretDemande quand le suivi demande l'arrêt, même pendant l'attente.
    LignesDUnLot Suivant();

  private:
    void Remplir();
    // Permis : fils permis de la réserve, 0 sans fil.
    std::shared_ptr<LotDImages> LotSuivant(std::size_t Permis);

    const ArbreEnMemoire& Arbre_;
    const std::vector<std::uint32_t>& Ordre_;
    const std::vector<std::shared_ptr<const FormeDesImages>> Formes_;
    const NomCatalogue Racine_;
    const FormatsRetenus Retenus_;
    ReserveDeFils& Reserve_;
    const SuiviCatalogue* Suivi_;
    const std::function<void()>& AvantLecture_;
    // Dernière année qu'un nom peut écrire ; 0 : les annexes ne sont pas cherchées.
    const int AnneeMaxDesNoms_;
    IndexDuParcours* const Index_;
    const std::shared_ptr<const InstantaneIndex> Instantane_;
    std::size_t OuvertesParLot_;
    std::deque<std::shared_ptr<LotDImages>> EnCours_;
    // Prochain lot à demander : sa place dans l'ordre et dans son dossier.
    std::size_t ProchainDossier_ = 0;
    std::uint64_t ProchaineImage_ = 0;
    std::string CheminDuDossier_;
    std::shared_ptr<const DossierDuLot> DossierDuLot_;  // celui du prochain lot, copié
    bool DossierConnu_ = false;  // l'index connaît au moins la moitié de ses images
};

}  // namespace catalogue
