// Les tampons qu'un fil garde d'un groupe lu par l'anneau au suivant : le début de chaque
// image à sa place, et les suites, plus longues et plus rares, mises bout à bout. Un fil ne
// touche ainsi que la mémoire que ses groupes lisent : chaque page neuve coûte une faute,
// et 64 tampons grandis chacun jusqu'à l'en-tête le plus long en coûtaient des milliers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace catalogue {

// Des places prises l'une après l'autre dans des blocs qui ne bougent jamais : une place
// reste valide jusqu'à Vider, quoi qu'on prenne ensuite.
class PlacesDesSuites {
  public:
    // Taille octets, non remis à zéro : la lecture les écrit.
    std::span<std::uint8_t> Prendre(std::size_t Taille);
    // Les places prises sont rendues, les blocs gardés pour le groupe suivant.
    void Vider() {
        Bloc_ = 0;
        Pris_ = 0;
    }

  private:
    struct Bloc {
        std::unique_ptr<std::uint8_t[]> Octets;  // NOLINT(modernize-avoid-c-arrays)
        std::size_t Taille = 0;
    };
    std::vector<Bloc> Blocs_;
    std::size_t Bloc_ = 0;  // le bloc où prendre
    std::size_t Pris_ = 0;  // octets déjà pris dans ce bloc
};

struct TamponsDuGroupe {
    std::vector<std::vector<std::uint8_t>> Debuts;  // un par place du groupe
    PlacesDesSuites Suites;
};

}  // namespace catalogue
