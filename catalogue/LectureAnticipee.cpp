#include "catalogue/LectureAnticipee.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>

namespace catalogue {

namespace {

std::size_t FenetreSelonLaLimite() {
    rlimit Limite{};
    if (getrlimit(RLIMIT_NOFILE, &Limite) != 0 || Limite.rlim_cur == RLIM_INFINITY)
        return LectureAnticipee::Fenetre;
    const auto Part =
        static_cast<std::size_t>(Limite.rlim_cur / LectureAnticipee::PartDesDescripteurs);
    return std::clamp<std::size_t>(Part, 1, LectureAnticipee::Fenetre);
}

}  // namespace

LectureAnticipee::LectureAnticipee(int Dossier, const std::vector<EntreeDossier>& Images)
    : Dossier_(Dossier),
      Images_(Images),
      Fenetre_(Images.size() < 2 ? 0 : FenetreSelonLaLimite()) {}

Descripteur LectureAnticipee::Prendre(std::size_t I) {
    // Une seule image : rien à gagner à l'ouvrir d'avance.
    if (Dossier_ < 0 || Images_.size() < 2 || I < Premier_) return Descripteur();
    // Ce qui précède I n'a pas été pris : on le ferme.
    while (!Ouverts_.empty() && Premier_ < I) {
        Ouverts_.pop_front();
        ++Premier_;
    }
    if (Ouverts_.empty()) Premier_ = I;
    const std::size_t Fin = std::min(Images_.size(), I + Fenetre_);
    for (std::size_t J = Premier_ + Ouverts_.size(); J < Fin; ++J) {
        const EntreeDossier& Image = Images_[J];
        // Seules les entrées ordinaires : un tube ou un périphérique n'est jamais ouvert.
        Descripteur Fichier(
            Image.Type == DT_REG
                ? openat(Dossier_, Image.Nom.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)
                : -1);
        // Plus de descripteurs : la fenêtre s'arrête là, l'image courante passe avant.
        if (!Fichier.Valide() && (errno == EMFILE || errno == ENFILE) && J > I) break;
        if (Fichier.Valide())
            posix_fadvise(Fichier.Valeur(), 0, OctetsDemandes, POSIX_FADV_WILLNEED);
        Ouverts_.push_back(std::move(Fichier));
    }
    if (Ouverts_.empty()) return Descripteur();
    Descripteur Courant = std::move(Ouverts_.front());
    Ouverts_.pop_front();
    ++Premier_;
    return Courant;
}

}  // namespace catalogue
