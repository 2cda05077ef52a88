// Fils de lecture d'un parcours : ils prennent les travaux dans l'ordre où ils arrivent.
// Sur un partage réseau chaque requête attend un aller-retour : plusieurs fils en gardent
// plusieurs en cours.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/entetes/LecteurJpeg.h"
#include "catalogue/systeme/DecodageNoms.h"

namespace catalogue {

// Ce qu'un fil garde pour lui : le tampon du lecteur et le convertisseur ICU des noms,
// qu'aucun autre fil ne doit toucher.
class OutilsDeLecture {
  public:
    OutilsDeLecture(const std::string& JeuDesNoms, const std::atomic<bool>* ArretDemande,
                    const std::atomic<bool>& Abandon)
        : Noms(JeuDesNoms), ArretDemande_(ArretDemande), Abandon_(Abandon) {}

    // Vrai quand l'appelant demande l'arrêt ou que le parcours est abandonné : un travail
    // s'arrête alors entre deux requêtes.
    bool Arreter() const;

    LecteurEnTeteJpeg Lecteur;
    DecodageNoms Noms;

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

    // Sans fil, chaque travail se fait dans Soumettre, sur le fil appelant.
    ReserveDeFils(std::size_t NombreDeFils, const std::string& JeuDesNoms,
                  const std::atomic<bool>* ArretDemande);
    // Les travaux pas encore pris sont oubliés ; ceux en cours finissent leur requête.
    ~ReserveDeFils();
    ReserveDeFils(const ReserveDeFils&) = delete;
    ReserveDeFils& operator=(const ReserveDeFils&) = delete;

    std::size_t NombreDeFils() const { return Fils_.size(); }
    void Soumettre(std::shared_ptr<Travail> T);
    // Attend que Condition soit vraie (elle lit des Fini), au plus Delai : l'appelant
    // garde la main pour voir une demande d'arrêt.
    template <typename Condition>
    void AttendreQue(Condition C, std::chrono::milliseconds Delai) {
        std::unique_lock Verrou(Acces_);
        Termine_.wait_for(Verrou, Delai, C);
    }

  private:
    void Travailler();
    void Finir() noexcept;

    std::atomic<bool> Abandon_{false};
    const std::string JeuDesNoms_;
    const std::atomic<bool>* ArretDemande_;
    OutilsDeLecture OutilsDeLAppelant_;
    std::mutex Acces_;
    std::condition_variable Arrivee_;
    std::condition_variable Termine_;
    std::deque<std::shared_ptr<Travail>> Travaux_;
    bool Fin_ = false;
    std::vector<std::thread> Fils_;
};

}  // namespace catalogue
