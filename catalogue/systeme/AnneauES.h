// Anneau d'entrées-sorties du noyau (io_uring) : des ouvertures, lectures et fermetures
// préparées ensemble, soumises et attendues en un seul appel système. Sur une machine
// virtuelle, l'entrée dans le noyau coûte plus que le travail d'un en-tête : ouvrir, lire
// et fermer 20 000 images une par une en passe plus de la moitié à entrer et sortir.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct io_uring_sqe;
struct io_uring_cqe;

namespace catalogue {

class AnneauES {
  public:
    // Nul quand le noyau n'en offre pas (trop ancien, interdit par seccomp ou par
    // kernel.io_uring_disabled), ou quand CLICHARBRE_SANS_IO_URING est posée : l'appelant
    // fait alors ses requêtes une par une.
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

  private:
    AnneauES() = default;
    io_uring_sqe& Preparer();

    int Anneau_ = -1;
    unsigned Places_ = 0;
    void* Soumissions_ = nullptr;  // anneau des soumissions
    std::size_t TailleSoumissions_ = 0;
    void* Fins_ = nullptr;  // anneau des fins
    std::size_t TailleFins_ = 0;
    io_uring_sqe* Entrees_ = nullptr;
    std::size_t TailleEntrees_ = 0;
    // La tête des soumissions n'est pas lue : Executer rend la main quand le noyau les a
    // toutes prises.
    unsigned* QueueS_ = nullptr;
    unsigned MasqueS_ = 0;
    unsigned* RangsS_ = nullptr;
    unsigned* TeteF_ = nullptr;
    unsigned* QueueF_ = nullptr;
    unsigned MasqueF_ = 0;
    io_uring_cqe* EntreesF_ = nullptr;
    unsigned Preparees_ = 0;  // pas encore soumises
    std::vector<int> Resultats_;
};

}  // namespace catalogue
