// Fils de lecture d'un parcours : ils prennent les travaux dans l'ordre où ils arrivent.
// Sur un partage réseau chaque requête attend un aller-retour : plusieurs fils en gardent
// plusieurs en cours.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/RegulationDesFils.h"
#include "catalogue/entetes/LecteurEnTete.h"
#include "catalogue/systeme/AnneauES.h"
#include "catalogue/systeme/DecodageNoms.h"

namespace catalogue {

// Ce qu'un fil garde pour lui : le tampon du lecteur, le convertisseur ICU des noms et son
// anneau d'entrées-sorties, qu'aucun autre fil ne doit toucher.
class OutilsDeLecture {
  public:
    // Places de l'anneau : autant d'images ouvertes et lues d'un coup, au plus.
    static constexpr unsigned PlacesAnneau = 64;

    // AvecAnneau : l'anneau tient un descripteur, seul un fil qui lit des images le prend.
    OutilsDeLecture(const std::string& JeuDesNoms, const std::atomic<bool>* ArretDemande,
                    const std::atomic<bool>& Abandon, bool AvecAnneau = true)
        : Noms(JeuDesNoms),
          Anneau(AvecAnneau ? AnneauES::Creer(PlacesAnneau) : nullptr),
          ArretDemande_(ArretDemande),
          Abandon_(Abandon) {}

    // Vrai quand l'appelant demande l'arrêt ou que le parcours est abandonné : un travail
    // s'arrête alors entre deux requêtes.
    bool Arreter() const;

    LecteurEnTete Lecteur;
    DecodageNoms Noms;
    std::unique_ptr<AnneauES> Anneau;  // nul : une requête à la fois
    std::vector<std::vector<std::uint8_t>> TamponsDuGroupe;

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

    // Sans fil, chaque travail se fait dans Soumettre, sur le fil appelant, et son occupation
    // est notée de même. Avec des fils, autant travaillent à la fois que la régulation le
    // permet : un par cœur au départ, les autres lancés quand elle les permet et que du
    // travail les attend (un parcours à chaud n'a pas à payer des dizaines de fils).
    // AvecAnneau : chaque fil qui lit des images prend l'anneau du noyau, s'il en offre un.
    ReserveDeFils(std::size_t NombreDeFils, const std::string& JeuDesNoms,
                  const std::atomic<bool>* ArretDemande, bool AvecAnneau);
    // Les travaux pas encore pris sont oubliés ; ceux en cours finissent leur requête.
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
    void Soumettre(std::shared_ptr<Travail> T);
    // Attend la fin de ce travail, au plus Delai : l'appelant garde la main pour voir une
    // demande d'arrêt. Seule la fin du travail attendu réveille l'appelant.
    void Attendre(const Travail& T, std::chrono::milliseconds Delai);

  private:
    // Un fil et son réveil : le dernier fil revenu au repos repart le premier, son cache
    // (le tampon du lecteur) encore chaud ; réveiller n'importe lequel les ferait tourner
    // tous sur les deux cœurs, chacun froid.
    struct Fil {
        std::condition_variable Reveil;
        bool Reveille = false;
        std::thread Execution;
    };

    // Fait le travail et rend son occupation, que la régulation note.
    static double ExecuterEtMesurer(Travail& T, OutilsDeLecture& Outils);
    void Travailler(Fil& Moi);
    // Sous le verrou : réveille des fils au repos tant qu'il y a du travail et des places,
    // puis en lance un de plus si aucun n'est au repos.
    void Reveiller();
    // Sous le verrou : lance un fil, compté au travail.
    void Lancer();
    void Finir() noexcept;

    std::atomic<bool> Abandon_{false};
    const bool AvecAnneau_;
    const std::string JeuDesNoms_;
    const std::atomic<bool>* ArretDemande_;
    OutilsDeLecture OutilsDeLAppelant_;
    std::mutex Acces_;
    std::condition_variable Termine_;
    const Travail* Attendu_ = nullptr;
    std::deque<std::shared_ptr<Travail>> Travaux_;
    bool Fin_ = false;
    std::size_t EnTravail_ = 0;  // fils réveillés ou au travail
    RegulationDesFils Regulation_;
    std::vector<Fil*> AuRepos_;  // le dernier venu au bout
    const std::size_t FilsMax_;
    std::vector<std::unique_ptr<Fil>> Fils_;  // réservé à FilsMax_ : jamais déplacé
};

}  // namespace catalogue
