// Source des octets d'un en-tête JPEG : un bloc en mémoire ou un fichier ouvert,
// plafonnée à BudgetLectureJpeg. Le parcours des segments ne connaît que cette interface,
// si bien que ce qui éprouve la forme mémoire éprouve aussi la lecture de fichier.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace catalogue {

class SourceOctets {
  public:
    virtual ~SourceOctets() = default;
    // Octets [Debut, Debut + Longueur) du fichier ; rien quand le fichier ou le budget
    // s'arrête avant. La vue ne vaut que jusqu'à l'appel suivant.
    virtual std::optional<std::span<const std::uint8_t>> Obtenir(std::size_t Debut,
                                                                 std::size_t Longueur) = 0;
};

class SourceMemoire final : public SourceOctets {
  public:
    explicit SourceMemoire(std::span<const std::uint8_t> Octets);
    std::optional<std::span<const std::uint8_t>> Obtenir(std::size_t Debut,
                                                         std::size_t Longueur) override;

  private:
    std::span<const std::uint8_t> Octets_;
};

// Lit le fichier depuis sa position courante, par morceaux, dans un tampon prêté :
// un premier read() de 64 Kio, d'autres seulement quand un segment va au-delà.
class SourceDescripteur final : public SourceOctets {
  public:
    SourceDescripteur(int Descripteur, std::vector<std::uint8_t>& Tampon);
    std::optional<std::span<const std::uint8_t>> Obtenir(std::size_t Debut,
                                                         std::size_t Longueur) override;

  private:
    bool Completer(std::size_t Fin);
    std::optional<std::size_t> TailleDisponible() const;

    int Descripteur_;
    std::vector<std::uint8_t>& Tampon_;
    std::size_t Lus_ = 0;
    bool FinDeFichier_ = false;
};

}  // namespace catalogue
