// Réponses différées du partage lent. Chaque réponse est rangée avec son échéance dans un
// tas ; un seul fil dort jusqu'à la plus proche et l'envoie. Les fils qui reçoivent les
// requêtes ne dorment jamais : autant de requêtes que le noyau en envoie restent en vol,
// comme chez un client réseau, au lieu de faire la queue derrière un fil endormi.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace partage {

class Minuterie {
  public:
    using Horloge = std::chrono::steady_clock;

    explicit Minuterie(Horloge::duration Delai);
    ~Minuterie();
    Minuterie(const Minuterie&) = delete;
    Minuterie& operator=(const Minuterie&) = delete;

    void Demarrer();
    // Envoi est appelé par le fil de la minuterie, le délai écoulé.
    void Programmer(std::function<void()> Envoi);
    // Ce qui attend part sans attendre, puis le fil s'arrête : aucune requête ne reste
    // sans réponse quand la session se ferme.
    void Arreter();
    std::uint64_t Envoyees() const { return Envoyees_; }
    // Le plus de réponses qui ont attendu ensemble : les requêtes que le noyau a eues en vol.
    std::size_t EnVolMax() const { return EnVolMax_; }

  private:
    struct Attente {
        Horloge::time_point Echeance;
        std::uint64_t Ordre = 0;  // à échéance égale, l'ordre d'arrivée
        std::function<void()> Envoi;
    };
    static bool PlusTard(const Attente& A, const Attente& B);
    void Tourner();

    const Horloge::duration Delai_;
    std::mutex Verrou_;
    std::condition_variable Reveil_;
    std::vector<Attente> Tas_;  // tas dont la tête est l'échéance la plus proche
    std::uint64_t Ordre_ = 0;
    bool Fin_ = false;
    std::atomic<std::uint64_t> Envoyees_ = 0;
    std::atomic<std::size_t> EnVolMax_ = 0;
    std::thread Fil_;
};

}  // namespace partage
