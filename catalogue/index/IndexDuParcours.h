// L'index le temps d'un parcours : lu sur un fil à lui pendant que l'arbre se liste, puis
// écrit par ce même fil, par paquets, pendant que les images se lisent. Rien de ce qui arrive
// à la base n'arrête ni ne retarde beaucoup le parcours.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "catalogue/index/InstantaneIndex.h"

namespace catalogue {

// L'instantané que des fils prennent sans l'attendre, dès qu'il est lu : partagé avec eux, il
// survit au parcours pour un fil resté bloqué.
class InstantaneAVenir {
  public:
    // Rien tant qu'il n'est pas lu, ou quand la base ne peut pas servir.
    std::shared_ptr<const InstantaneIndex> SiLu() const {
        const std::lock_guard Garde(Verrou_);
        return Instantane_;
    }
    void Donner(std::shared_ptr<const InstantaneIndex> Lu) {
        const std::lock_guard Garde(Verrou_);
        Instantane_ = std::move(Lu);
    }

  private:
    mutable std::mutex Verrou_;
    std::shared_ptr<const InstantaneIndex> Instantane_;
};

class IndexDuParcours {
  public:
    // Chemin : la base ; Racine : celle du parcours, un chemin absolu ; Jour et Debut : ceux du
    // parcours (voir InstantaneIndex).
    IndexDuParcours(std::string Chemin, std::string Racine, std::int64_t Jour, std::int64_t Debut);
    // Un parcours interrompu laisse ce qui n'est pas encore écrit.
    ~IndexDuParcours();
    IndexDuParcours(const IndexDuParcours&) = delete;
    IndexDuParcours& operator=(const IndexDuParcours&) = delete;

    // Attend la lecture ; rien quand la base ne peut pas servir.
    std::shared_ptr<const InstantaneIndex> Instantane();
    // Le même, pris sans attendre par qui le voudra.
    std::shared_ptr<const InstantaneAVenir> AVenir() const { return AVenir_; }
    // Ce qu'un lot a appris, écrit avec d'autres quand il y en a assez.
    void Noter(NotesDuDossier&& Notes);
    // Écrit ce qui reste et attend que ce soit fait.
    void Finir();

  private:
    void Travailler();

    const std::string Chemin_;
    const std::string Racine_;
    const std::int64_t Jour_;
    const std::int64_t Debut_;
    std::mutex Verrou_;
    std::condition_variable Signal_;
    bool Lu_ = false;
    bool Fini_ = false;
    bool Abandon_ = false;
    const std::shared_ptr<InstantaneAVenir> AVenir_ = std::make_shared<InstantaneAVenir>();
    NotesIndex EnAttente_;
    std::size_t FichiersEnAttente_ = 0;
    std::thread Fil_;  // en dernier : il démarre quand tout le reste est prêt
};

}  // namespace catalogue
