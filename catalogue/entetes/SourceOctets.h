// Source des octets d'un en-tête : un bloc en mémoire ou un fichier ouvert, plafonnée à
// BudgetLecture. Les parcours de conteneurs ne connaissent que cette interface, si bien que
// ce qui éprouve la forme mémoire éprouve aussi la lecture de fichier.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace catalogue {

// Plafond d'octets lus par fichier.
inline constexpr std::size_t BudgetLecture = std::size_t{4} * 1024 * 1024;
// Plafond d'octets qu'un bloc décompressé produit : une bombe de compression ne fait pas
// allouer plus.
inline constexpr std::size_t PlafondDecompression = std::size_t{1024} * 1024;

// Avant chaque pas d'une décompression dont la sortie est pleine (Produit octets) : elle
// grandit par doublement, un petit bloc n'allouant que sa taille ; faux au plafond.
inline bool AgrandirSortieDecompressee(std::vector<std::uint8_t>& Sortie, std::size_t Produit) {
    if (Produit < Sortie.size()) return true;
    if (Sortie.size() >= PlafondDecompression) return false;
    Sortie.resize(std::min(PlafondDecompression, std::max<std::size_t>(4096, 2 * Sortie.size())));
    return true;
}

class SourceOctets {
  public:
    virtual ~SourceOctets() = default;
    // Octets [Debut, Debut + Longueur) du fichier ; rien quand le fichier ou le budget
    // s'arrête avant. La vue ne vaut que jusqu'à l'appel suivant, sauf dans le début du
    // fichier lu d'un seul tenant (ce qu'un en-tête JPEG ne quitte jamais).
    virtual std::optional<std::span<const std::uint8_t>> Obtenir(std::size_t Debut,
                                                                 std::size_t Longueur) = 0;
    // Taille du fichier, quand elle se connaît (une boîte « jusqu'à la fin » en dépend).
    virtual std::optional<std::size_t> Taille() const = 0;
    // Vrai quand Obtenir(Debut, Longueur) donnerait ces octets, sans les lire : un bloc dont
    // on ne lira que quelques places doit d'abord être entier dans le fichier. Faux dans le
    // doute (une fenêtre lointaine qui reste à lire).
    virtual bool Contient(std::size_t Debut, std::size_t Longueur) = 0;
    // Octets du début de la source qu'Obtenir donne sans rien lire.
    virtual std::size_t DejaLus() const = 0;
    // Tampon prêté pour ce que le parcours fabrique (un paquet décompressé) : il vaut aussi
    // longtemps que l'en-tête qui le désigne.
    virtual std::vector<std::uint8_t>& Travail() = 0;
};

class SourceMemoire final : public SourceOctets {
  public:
    // Sans tampon prêté, celui de la source, qui ne survit pas à la source.
    explicit SourceMemoire(std::span<const std::uint8_t> Octets,
                           std::vector<std::uint8_t>* Travail = nullptr);
    std::optional<std::span<const std::uint8_t>> Obtenir(std::size_t Debut,
                                                         std::size_t Longueur) override;
    std::optional<std::size_t> Taille() const override { return Octets_.size(); }
    bool Contient(std::size_t Debut, std::size_t Longueur) override;
    std::size_t DejaLus() const override { return Octets_.size(); }
    std::vector<std::uint8_t>& Travail() override { return Travail_ ? *Travail_ : Propre_; }

  private:
    std::span<const std::uint8_t> Octets_;
    std::vector<std::uint8_t>* Travail_;
    std::vector<std::uint8_t> Propre_;
};

// Une partie [Base, Base + Longueur) d'une autre source, vue comme un fichier à part : une
// image enchâssée dans un brut se parcourt comme un fichier. Ses vues sont celles de la
// source sous-jacente et valent aussi longtemps qu'elles.
class SourceDecalee final : public SourceOctets {
  public:
    SourceDecalee(SourceOctets& Source, std::size_t Base, std::size_t Longueur)
        : Source_(Source), Base_(Base), Longueur_(Longueur) {}
    std::optional<std::span<const std::uint8_t>> Obtenir(std::size_t Debut,
                                                         std::size_t Longueur) override;
    std::optional<std::size_t> Taille() const override;
    bool Contient(std::size_t Debut, std::size_t Longueur) override;
    std::size_t DejaLus() const override;
    std::vector<std::uint8_t>& Travail() override { return Source_.Travail(); }

  private:
    // [Debut, Debut + Longueur) est dans la partie, et sa place dans la source se calcule.
    bool DansLaPartie(std::size_t Debut, std::size_t Longueur) const;

    SourceOctets& Source_;
    std::size_t Base_;
    std::size_t Longueur_;
};

// Tampons qu'un lecteur prête d'un fichier à l'autre, sans les rendre.
struct TamponsDeLecture {
    std::vector<std::uint8_t> Debut;  // le début du fichier, d'un seul tenant
    std::vector<std::uint8_t> Loin;   // une fenêtre plus loin
    std::vector<std::uint8_t> Travail;
};

// Lit un fichier ouvert depuis sa position courante. Le début se lit d'un seul tenant : un
// premier read() de Morceau octets, d'autres, chacun doublant au moins ce qui est lu,
// seulement quand une lecture va au-delà ; avant la deuxième, le noyau est prié de ne pas
// lire d'avance (il prendrait des centaines de Kio de l'image pour une suite séquentielle).
// Une lecture qui commence plus de Saut octets après ce début se fait à part, par pread(),
// dans une fenêtre d'au moins Morceau octets : un conteneur qui désigne ses métadonnées par
// leur place dans le fichier ne fait pas lire ce qui est entre deux. Les segments d'un JPEG
// se suivent : lus d'un seul tenant jusqu'au budget, comme en mémoire.
class SourceDescripteur final : public SourceOctets {
  public:
    // Morceau d'un JPEG : les IFD d'un segment EXIF tiennent presque toujours dans les 4
    // premiers Kio, et la lecture pour la date s'arrête après lui. Copier plus par image
    // coûtait plus que tout le reste : à chaud, sur 20 000 images, 370 ms avec 64 Kio.
    static constexpr std::size_t MorceauJpeg = std::size_t{4} * 1024;

    // Origine : la position du fichier quand l'appelant la connaît (0 pour un fichier qu'il
    // vient d'ouvrir), qui n'a plus à être demandée au noyau. DejaLus : octets du début que
    // l'appelant a lus et mis en tête de Tampons.Debut, la position du fichier derrière eux.
    // Taille : octets du fichier depuis Origine, quand un fstat de l'appelant les a donnés.
    SourceDescripteur(int Descripteur, TamponsDeLecture& Tampons, std::size_t Morceau = MorceauJpeg,
                      std::size_t Saut = BudgetLecture,
                      std::optional<std::int64_t> Origine = std::nullopt, std::size_t DejaLus = 0,
                      std::optional<std::size_t> Taille = std::nullopt);
    std::optional<std::span<const std::uint8_t>> Obtenir(std::size_t Debut,
                                                         std::size_t Longueur) override;
    std::optional<std::size_t> Taille() const override;
    bool Contient(std::size_t Debut, std::size_t Longueur) override;
    std::size_t DejaLus() const override { return Lus_; }
    std::vector<std::uint8_t>& Travail() override { return Tampons_.Travail; }

    // Octets lus dans le fichier depuis la construction.
    std::size_t OctetsLus() const { return Lus_ + LusLoin_; }
    // Le début ne se lit plus au-delà de ce qui est déjà lu : une demande plus loin échoue
    // et Manquant dit jusqu'où le début aurait été lu, pour que l'appelant le lise avec
    // d'autres et recommence.
    void SignalerAuLieuDeLire() { Signaler_ = true; }
    // La suite se lit comme pour une autre famille : ses lectures suivantes, son saut.
    void Poursuivre(std::size_t Morceau, std::size_t Saut) {
        Morceau_ = std::max<std::size_t>(Morceau, 1);
        Saut_ = Saut;
    }
    std::size_t Manquant() const { return Manquant_; }

  private:
    // Le début du fichier, d'un tenant, sert la plage [Debut, Fin).
    bool DansLeDebut(std::size_t Debut, std::size_t Fin) const;
    // La fenêtre lointaine déjà lue tient [Debut, Debut + Longueur).
    bool DansLaFenetre(std::size_t Debut, std::size_t Longueur) const;
    std::optional<std::int64_t> Origine() const;
    bool Completer(std::size_t Fin);
    std::optional<std::span<const std::uint8_t>> ObtenirLoin(std::size_t Debut,
                                                             std::size_t Longueur);

    int Descripteur_;
    TamponsDeLecture& Tampons_;
    std::size_t Morceau_;
    std::size_t Saut_;
    std::size_t Lus_ = 0;  // octets du début, d'un seul tenant
    bool FinDeFichier_ = false;
    bool AuHasard_ = false;  // le noyau ne lit plus d'avance
    bool Signaler_ = false;
    std::size_t Manquant_ = 0;
    // Position du fichier à la construction et octets qu'il offre depuis, lus une fois (lseek
    // et fstat), seulement pour une lecture au-delà du premier morceau.
    mutable std::optional<std::int64_t> Origine_;
    mutable std::optional<std::optional<std::size_t>> TailleLue_;
    std::size_t DebutLoin_ = 0;  // place de la fenêtre dans le fichier
    std::size_t TailleLoin_ = 0;
    std::size_t LusLoin_ = 0;
};

}  // namespace catalogue
