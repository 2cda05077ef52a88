// Anneau d'entrées-sorties du noyau (io_uring) : des ouvertures, lectures et fermetures
// préparées ensemble, soumises et attendues en un seul appel système. Sur une machine
// virtuelle, l'entrée dans le noyau coûte plus que le travail d'un en-tête : ouvrir, lire
// et fermer 20 000 images une par une en passe plus de la moitié à entrer et sortir.
// L'anneau est tenu par liburing, dont l'en-tête reste dans AnneauES.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct io_uring;
struct io_uring_sqe;

namespace catalogue {

class AnneauES {
  public:
    // Nul quand le noyau n'en offre pas (trop ancien, sans ouverture, lecture ou fermeture
    // dans l'anneau, interdit par seccomp ou par kernel.io_uring_disabled), ou quand
    // CLICHARBRE_SANS_IO_URING est posée : l'appelant fait alors ses requêtes une par une.
    static std::unique_ptr<AnneauES> Creer(unsigned Places);
    ~AnneauES();
    AnneauES(const AnneauES&) = delete;
    AnneauES& operator=(const AnneauES&) = delete;

    // Requêtes préparées à la fois, au plus.
    unsigned Places() const { return Places_; }

    // Chaque requête préparée prend le rang suivant dans les résultats d'Executer.
    void Ouvrir(int Dossier, const char* Nom, int Drapeaux);
    // Depuis la position du fichier, qu'elle avance, comme read().
    void Lire(int Fichier, std::span<std::uint8_t> Tampon);
    void Fermer(int Fichier);

    // Soumet les requêtes préparées et attend leur fin ; un résultat par requête, dans leur
    // ordre : ce que l'appel système aurait rendu, ou -errno.
    const std::vector<int>& Executer();
    // Appels d'Executer qui ont dû attendre le noyau : à chaud, chaque requête finit pendant
    // sa soumission ; une requête qui attend le disque ou un tube se voit ici.
    std::uint64_t Attentes() const { return Attentes_; }

  private:
    // Défait l'anneau (io_uring_queue_exit) puis rend sa mémoire.
    struct Defaire {
        void operator()(io_uring* Anneau) const noexcept;
    };

    explicit AnneauES(std::unique_ptr<io_uring, Defaire> Anneau);
    io_uring_sqe& Preparer();

    std::unique_ptr<io_uring, Defaire> Anneau_;
    unsigned Places_ = 0;
    unsigned Preparees_ = 0;  // pas encore soumises
    std::vector<int> Resultats_;
    std::uint64_t Attentes_ = 0;
};

}  // namespace catalogue
