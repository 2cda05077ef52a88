#include "catalogue/entetes/SourceOctets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "catalogue/entetes/LecteurJpeg.h"
#include "catalogue/entetes/OctetsVerifies.h"

namespace catalogue {

namespace {

// Un en-tête ordinaire tient dans ce premier morceau : un seul read() par fichier.
constexpr std::size_t MorceauLecture = std::size_t{64} * 1024;

}  // namespace

SourceMemoire::SourceMemoire(std::span<const std::uint8_t> Octets)
    : Octets_(Octets.first(std::min(Octets.size(), BudgetLectureJpeg))) {}

std::optional<std::span<const std::uint8_t>> SourceMemoire::Obtenir(std::size_t Debut,
                                                                    std::size_t Longueur) {
    return OctetsVerifies(Octets_).Plage(Debut, Longueur);
}

SourceDescripteur::SourceDescripteur(int Descripteur, std::vector<std::uint8_t>& Tampon)
    : Descripteur_(Descripteur), Tampon_(Tampon) {}

std::optional<std::span<const std::uint8_t>> SourceDescripteur::Obtenir(std::size_t Debut,
                                                                        std::size_t Longueur) {
    if (!EstPlageDans(BudgetLectureJpeg, Debut, Longueur)) return std::nullopt;
    if (!Completer(Debut + Longueur)) return std::nullopt;
    return std::span<const std::uint8_t>(Tampon_).subspan(Debut, Longueur);
}

// Octets que le fichier ordinaire offre depuis le début de la lecture ; rien pour un autre.
std::optional<std::size_t> SourceDescripteur::TailleDisponible() const {
    struct stat Etat;
    if (fstat(Descripteur_, &Etat) != 0 || !S_ISREG(Etat.st_mode)) return std::nullopt;
    const off_t Position = lseek(Descripteur_, 0, SEEK_CUR);
    if (Position < 0 || Etat.st_size < Position) return std::nullopt;
    return static_cast<std::size_t>(Etat.st_size - Position) + Lus_;
}

// Lit jusqu'à Fin au moins (Fin ≤ budget), un morceau entier quand c'est possible.
bool SourceDescripteur::Completer(std::size_t Fin) {
    if (Fin <= Lus_) return true;
    if (FinDeFichier_) return false;
    std::size_t Cible = std::min(BudgetLectureJpeg, std::max(Fin, Lus_ + MorceauLecture));
    // Au-delà du premier morceau, cas rare, la taille du fichier borne la réserve : un
    // segment qui annonce plus que le fichier ne contient ne fait rien allouer.
    if (Lus_ > 0) {
        if (const auto Disponible = TailleDisponible()) {
            if (Fin > *Disponible) return false;
            Cible = std::min(Cible, *Disponible);
        }
    }
    // Le tampon ne rétrécit jamais : il resservira au fichier suivant sans être remis à zéro.
    if (Tampon_.size() < Cible) Tampon_.resize(Cible);
    while (Lus_ < Fin) {
        const ssize_t Lu = read(Descripteur_, Tampon_.data() + Lus_, Cible - Lus_);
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

}  // namespace catalogue
