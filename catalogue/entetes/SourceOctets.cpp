#include "catalogue/entetes/SourceOctets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "catalogue/entetes/OctetsVerifies.h"

namespace catalogue {

SourceMemoire::SourceMemoire(std::span<const std::uint8_t> Octets,
                             std::vector<std::uint8_t>* Travail)
    : Octets_(Octets.first(std::min(Octets.size(), BudgetLecture))), Travail_(Travail) {}

std::optional<std::span<const std::uint8_t>> SourceMemoire::Obtenir(std::size_t Debut,
                                                                    std::size_t Longueur) {
    return OctetsVerifies(Octets_).Plage(Debut, Longueur);
}

bool SourceMemoire::Contient(std::size_t Debut, std::size_t Longueur) {
    return EstPlageDans(Octets_.size(), Debut, Longueur);
}

// Longueur_ et Base_ viennent du fichier : la partie peut annoncer plus qu'il ne contient.
bool SourceDecalee::DansLaPartie(std::size_t Debut, std::size_t Longueur) const {
    return EstPlageDans(Longueur_, Debut, Longueur) && EstPlageDans(SIZE_MAX, Base_, Debut);
}

std::optional<std::span<const std::uint8_t>> SourceDecalee::Obtenir(std::size_t Debut,
                                                                    std::size_t Longueur) {
    if (!DansLaPartie(Debut, Longueur)) return std::nullopt;
    return Source_.Obtenir(Base_ + Debut, Longueur);
}

bool SourceDecalee::Contient(std::size_t Debut, std::size_t Longueur) {
    return DansLaPartie(Debut, Longueur) && Source_.Contient(Base_ + Debut, Longueur);
}

std::size_t SourceDecalee::DejaLus() const {
    const std::size_t Dessous = Source_.DejaLus();
    return Dessous <= Base_ ? 0 : std::min(Longueur_, Dessous - Base_);
}

// Ce que la partie annonce, borné par ce que la source offre après Base_.
std::optional<std::size_t> SourceDecalee::Taille() const {
    const auto Totale = Source_.Taille();
    if (!Totale) return std::nullopt;
    return *Totale < Base_ ? 0 : std::min(Longueur_, *Totale - Base_);
}

SourceDescripteur::SourceDescripteur(int Descripteur, TamponsDeLecture& Tampons,
                                     std::size_t Morceau, std::size_t Saut,
                                     std::optional<std::int64_t> Origine, std::size_t DejaLus,
                                     std::optional<std::size_t> Taille)
    : Descripteur_(Descripteur),
      Tampons_(Tampons),
      Morceau_(std::max<std::size_t>(Morceau, 1)),
      Saut_(Saut),
      Lus_(std::min(DejaLus, Tampons.Debut.size())),
      Origine_(Origine) {
    if (Taille && Origine) TailleLue_.emplace(Taille);
}

bool SourceDescripteur::DansLeDebut(std::size_t Debut, std::size_t Fin) const {
    return Fin <= Lus_ || (Debut - std::min(Debut, Lus_) <= Saut_ && Fin <= BudgetLecture);
}

std::optional<std::span<const std::uint8_t>> SourceDescripteur::Obtenir(std::size_t Debut,
                                                                        std::size_t Longueur) {
    if (!EstPlageDans(SIZE_MAX, Debut, Longueur)) return std::nullopt;
    const std::size_t Fin = Debut + Longueur;
    // Le début se lit d'un seul tenant tant que la lecture en est proche.
    if (DansLeDebut(Debut, Fin)) {
        if (!Completer(Fin)) return std::nullopt;
        return std::span<const std::uint8_t>(Tampons_.Debut).subspan(Debut, Longueur);
    }
    // Lu d'un seul tenant, un JPEG s'arrête au budget, comme sa forme en mémoire.
    if (Saut_ >= BudgetLecture) return std::nullopt;
    return ObtenirLoin(Debut, Longueur);
}

bool SourceDescripteur::Contient(std::size_t Debut, std::size_t Longueur) {
    if (!EstPlageDans(SIZE_MAX, Debut, Longueur)) return false;
    const std::size_t Fin = Debut + Longueur;
    if (Fin <= Lus_) return true;
    if (DansLeDebut(Debut, Fin)) {
        const auto Disponible = Taille();
        return !FinDeFichier_ && Disponible && Fin <= *Disponible;
    }
    // Une fenêtre lointaine à lire pourrait dépasser le budget : seule celle qui est lue.
    return Saut_ < BudgetLecture && DansLaFenetre(Debut, Longueur);
}

bool SourceDescripteur::DansLaFenetre(std::size_t Debut, std::size_t Longueur) const {
    return Debut >= DebutLoin_ && EstPlageDans(TailleLoin_, Debut - DebutLoin_, Longueur);
}

// Position du fichier à la construction : seul read() l'avance, de Lus_ octets.
std::optional<std::int64_t> SourceDescripteur::Origine() const {
    if (!Origine_) {
        const off_t Position = lseek(Descripteur_, 0, SEEK_CUR);
        if (Position < 0) return std::nullopt;
        Origine_ = static_cast<std::int64_t>(Position) - static_cast<std::int64_t>(Lus_);
    }
    return Origine_;
}

// Octets que le fichier ordinaire offre depuis le début de la lecture ; rien pour un autre.
std::optional<std::size_t> SourceDescripteur::Taille() const {
    if (TailleLue_) return *TailleLue_;
    TailleLue_.emplace();
    struct stat Etat;
    if (fstat(Descripteur_, &Etat) != 0 || !S_ISREG(Etat.st_mode)) return std::nullopt;
    const auto Depart = Origine();
    if (!Depart || *Depart < 0 || Etat.st_size < *Depart) return std::nullopt;
    TailleLue_ = static_cast<std::size_t>(Etat.st_size - *Depart);
    return *TailleLue_;
}

// Lit jusqu'à Fin au moins (Fin ≤ budget), un morceau entier quand c'est possible.
bool SourceDescripteur::Completer(std::size_t Fin) {
    if (Fin <= Lus_) return true;
    if (FinDeFichier_) return false;
    if (Signaler_) {
        Manquant_ = std::max(Manquant_, Fin);
        return false;
    }
    // Doubler ce qui est lu : un en-tête de 40 Kio se lit en quelques read().
    std::size_t Cible = std::min(BudgetLecture, std::max(Fin, Lus_ + std::max(Morceau_, Lus_)));
    if (Lus_ > 0 && !AuHasard_) {
        posix_fadvise(Descripteur_, 0, 0, POSIX_FADV_RANDOM);
        AuHasard_ = true;
    }
    // Au-delà de la réserve déjà faite, la taille du fichier la borne : un segment qui
    // annonce plus que le fichier ne contient ne fait rien allouer. En deçà, read() trouve
    // la fin du fichier sans fstat().
    std::vector<std::uint8_t>& Tampon = Tampons_.Debut;
    if (Cible > std::max(Tampon.size(), Morceau_)) {
        if (const auto Disponible = Taille()) {
            if (Fin > *Disponible) return false;
            Cible = std::min(Cible, *Disponible);
        }
    }
    // Le tampon ne rétrécit jamais : il resservira au fichier suivant sans être remis à zéro.
    if (Tampon.size() < Cible) Tampon.resize(Cible);
    while (Lus_ < Fin) {
        const ssize_t Lu = read(Descripteur_, Tampon.data() + Lus_, Cible - Lus_);
        if (Lu < 0 && errno == EINTR) continue;
        if (Lu <= 0) {
            // Fin du fichier, ou erreur de lecture : l'en-tête s'arrête là.
            FinDeFichier_ = true;
            return false;
        }
        Lus_ += static_cast<std::size_t>(Lu);
    }
    return true;
}

// Une fenêtre lue à part, loin du début : servie de nouveau tant que la demande y tient.
std::optional<std::span<const std::uint8_t>> SourceDescripteur::ObtenirLoin(std::size_t Debut,
                                                                            std::size_t Longueur) {
    std::vector<std::uint8_t>& Fenetre = Tampons_.Loin;
    if (DansLaFenetre(Debut, Longueur))
        return std::span<const std::uint8_t>(Fenetre).subspan(Debut - DebutLoin_, Longueur);
    const auto TailleFichier = Taille();
    if (!TailleFichier || !EstPlageDans(*TailleFichier, Debut, Longueur)) return std::nullopt;
    const std::int64_t Depart = *Origine();  // lue avec la taille
    const std::size_t Voulus = std::min(std::max(Longueur, Morceau_), *TailleFichier - Debut);
    if (Voulus > BudgetLecture - std::min(BudgetLecture, OctetsLus())) return std::nullopt;
    if (Fenetre.size() < Voulus) Fenetre.resize(Voulus);
    TailleLoin_ = 0;
    std::size_t Lus = 0;
    while (Lus < Voulus) {
        const ssize_t Lu = pread(Descripteur_, Fenetre.data() + Lus, Voulus - Lus,
                                 static_cast<off_t>(Depart) + static_cast<off_t>(Debut + Lus));
        if (Lu < 0 && errno == EINTR) continue;
        if (Lu <= 0) break;
        Lus += static_cast<std::size_t>(Lu);
    }
    LusLoin_ += Lus;
    DebutLoin_ = Debut;
    TailleLoin_ = Lus;
    if (Lus < Longueur) return std::nullopt;
    return std::span<const std::uint8_t>(Fenetre).subspan(0, Longueur);
}

}  // namespace catalogue
