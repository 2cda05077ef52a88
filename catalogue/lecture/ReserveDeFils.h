// Fils de lecture d'un parcours : ils prennent les travaux dans l'ordre où ils arrivent.
// Sur un partage réseau chaque requête attend un aller-retour : plusieurs fils en gardent
// plusieurs en cours.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/entetes/LecteurEnTete.h"
#include "catalogue/lecture/AnneauAuBesoin.h"
#include "catalogue/lecture/PolitiqueDesFils.h"
#include "catalogue/lecture/TamponsDuGroupe.h"
#include "catalogue/systeme/Collation.h"
#include "catalogue/systeme/DecodageNoms.h"

namespace catalogue {

// Ce qu'un fil garde pour lui : le tampon du lecteur, le convertisseur ICU des noms, son
// collateur et son anneau d'entrées-sorties, qu'aucun autre fil ne doit toucher.
class OutilsDeLecture {
  public:
    // Places de l'anneau : autant d'images ouvertes et lues d'un coup, au plus.
    static constexpr unsigned PlacesAnneau = 64;

    // AvecAnneau : l'anneau tient un descripteur, seul un fil qui lit des images le prend, au
    // premier lot qui le demande.
    // ArretDemande : la demande de l'appelant, pour ses propres outils seulement (nulle pour
    // un fil de la réserve, qui ne regarde que l'abandon).
    OutilsDeLecture(const std::string& JeuDesNoms, const std::atomic<bool>* ArretDemande,
                    const std::atomic<bool>& Abandon, bool AvecAnneau = true)
        : Noms(JeuDesNoms),
          Anneau(PlacesAnneau, AvecAnneau),
          ArretDemande_(ArretDemande),
          Abandon_(Abandon) {}

    // Vrai quand l'appelant demande l'arrêt ou que le parcours est abandonné : un travail
    // s'arrête alors entre deux requêtes.
    bool Arreter() const;

    LecteurEnTete Lecteur;
    DecodageNoms Noms;
    CollateurDuFil Collateur;  // les clés de tri des noms que ce fil liste
    AnneauAuBesoin Anneau;     // faux : une requête à la fois
    TamponsDuGroupe TamponsDesGroupes;

  private:
    const std::atomic<bool>* ArretDemande_;
    const std::atomic<bool>& Abandon_;
};

// Un travail confié à la réserve ; l'appelant lit son résultat une fois Fini vrai.
class Travail {
  public:
    virtual ~Travail() = default;
    bool Fini() const { return Fini_.load(std::memory_order_acquire); }
    // Relance l'erreur (mémoire épuisée...) qui a interrompu le travail.
    void RelancerSonErreur() const {
        if (Erreur_) std::rethrow_exception(Erreur_);
    }

  protected:
    virtual void Faire(OutilsDeLecture& Outils) = 0;

  private:
    friend class ReserveDeFils;
    void Executer(OutilsDeLecture& Outils) noexcept;

    std::atomic<bool> Fini_{false};
    std::exception_ptr Erreur_;
};

class ReserveDeFils {
  public:
    // Attente la plus longue du fil appelant entre deux regards sur la demande d'arrêt.
    static constexpr std::chrono::milliseconds Patience{10};
    // À la fin, attente la plus longue des fils encore dans une requête : sur un partage
    // suspendu, un fil bloqué dans le noyau n'en reviendrait jamais.
    static constexpr std::chrono::milliseconds PatienceDeFin{200};

    // Sans fil, chaque travail se fait dans Soumettre, sur le fil appelant, et son occupation
    // est notée de même. Avec des fils, autant travaillent à la fois que la régulation le
    // permet (un par cœur au départ) ; chacun n'est lancé que quand un travail l'attend :
    // un parcours à chaud n'a pas à payer des dizaines de fils, ni un dossier vide un seul.
    // Choix : les fils (0 : aucun), l'anneau que prend chaque fil qui lit des images s'il en
    // offre un, les cœurs de la régulation ; fait une fois pour le parcours.
    ReserveDeFils(const ChoixDesFils& Choix, const std::string& JeuDesNoms,
                  const std::atomic<bool>* ArretDemande);
    // Les travaux pas encore pris sont oubliés ; ceux en cours finissent leur requête,
    // attendus PatienceDeFin au plus : un fil encore bloqué est laissé à son retour, qui ne
    // touche plus qu'à ce qu'il partage avec la réserve et à son travail.
    ~ReserveDeFils();
    ReserveDeFils(const ReserveDeFils&) = delete;
    ReserveDeFils& operator=(const ReserveDeFils&) = delete;

    // Fils que la réserve peut lancer, pas seulement ceux qui tournent déjà.
    std::size_t NombreDeFils() const { return FilsMax_; }
    // Fils qui peuvent travailler à la fois en ce moment (0 sans fil) : de quoi tailler les
    // travaux à venir.
    std::size_t FilsPermis();
    // Les fils ont-ils l'anneau du noyau ?
    bool AvecAnneau() const { return AvecAnneau_; }
    // Les travaux récents attendaient-ils leurs requêtes (RegulationDesFils) ?
    bool RequetesEnAttente();
    // Lance un fil si le travail en attend un ; lève l'erreur du lancement quand aucun fil
    // n'a encore pu l'être (le travail ne se ferait jamais).
    void Soumettre(std::shared_ptr<Travail> T);
    // Attend la fin de ce travail, au plus Delai : l'appelant garde la main pour voir une
    // demande d'arrêt. Seule la fin du travail attendu réveille l'appelant.
    void Attendre(const Travail& T, std::chrono::milliseconds Delai);

  private:
    struct Etat;
    struct Fil;

    // Fait le travail et rend son occupation, que la régulation note.
    static double ExecuterEtMesurer(Travail& T, OutilsDeLecture& Outils);
    // Le corps d'un fil : il tient l'état partagé, qui vit tant qu'un fil en a besoin.
    static void Travailler(const std::shared_ptr<Etat>& Partage, Fil& Moi);
    // Sous le verrou : réveille des fils au repos tant qu'il y a du travail et des places,
    // puis en lance un de plus si aucun n'est au repos.
    static void Reveiller(const std::shared_ptr<Etat>& Partage);
    // Sous le verrou : lance un fil, compté au travail.
    static void Lancer(const std::shared_ptr<Etat>& Partage);
    void Finir() noexcept;

    const bool AvecAnneau_;
    const std::size_t FilsMax_;
    // Lue par l'appelant seul, qui la transmet aux fils par l'abandon.
    const std::atomic<bool>* const ArretDemande_;
    // Ce que les fils partagent avec la réserve ; créé avant les outils de l'appelant, qui
    // regardent son abandon.
    const std::shared_ptr<Etat> Etat_;
    OutilsDeLecture OutilsDeLAppelant_;
};

}  // namespace catalogue
