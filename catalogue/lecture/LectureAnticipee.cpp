#include "catalogue/lecture/LectureAnticipee.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "catalogue/lecture/BudgetDescripteurs.h"

namespace catalogue {

LectureAnticipee::LectureAnticipee(int Dossier, const std::vector<ImageAOuvrir>& Images,
                                   std::size_t Ouvertes, const OutilsDeLecture& Outils)
    : Dossier_(Dossier),
      Images_(Images),
      Outils_(Outils),
      Fenetre_(std::clamp<std::size_t>(Ouvertes, 1, Fenetre)) {}

// Seules les entrées listées ordinaires : les autres passent par le chemin ordinaire. Faute
// de descripteurs, une image d'avance attend son tour ; l'image courante attend que d'autres
// fils rendent les leurs.
FichierOuvert LectureAnticipee::Ouvrir(std::size_t J, std::size_t I) {
    const ImageAOuvrir& Image = Images_[J];
    if (Image.Type != DT_REG) return {};
    int Essais = 0;
    for (;;) {
        FichierOuvert Ouvert = OuvrirPourLire(Dossier_, Image.Nom, Image.Type);
        if (Ouvert.Fichier.Valide() || Ouvert.Etat || J > I ||
            !ReessayerFauteDeDescripteurs(Essais, Outils_))
            return Ouvert;
    }
}

FichierOuvert LectureAnticipee::Prendre(std::size_t I) {
    if (Dossier_ < 0 || I < Premier_) return {};
    // Ce qui précède I n'a pas été pris : on le ferme.
    while (!Ouverts_.empty() && Premier_ < I) {
        Ouverts_.pop_front();
        ++Premier_;
    }
    if (Ouverts_.empty()) Premier_ = I;
    const std::size_t Fin = std::min(Images_.size(), I + Fenetre_);
    for (std::size_t J = Premier_ + Ouverts_.size(); J < Fin; ++J) {
        FichierOuvert Ouvert = Ouvrir(J, I);
        // Plus de descripteurs : la fenêtre s'arrête là, l'image courante passe avant.
        if (!Ouvert.Fichier.Valide() && !Ouvert.Etat && J > I && Images_[J].Type == DT_REG &&
            (errno == EMFILE || errno == ENFILE))
            break;
        // Demandés exactement, l'image courante comprise : sans cela, sa première lecture
        // ferait lire au noyau plusieurs fois plus que l'en-tête.
        if (Ouvert.Fichier.Valide() && Fenetre_ > 1)
            posix_fadvise(Ouvert.Fichier.Valeur(), 0, OctetsDemandes, POSIX_FADV_WILLNEED);
        Ouverts_.push_back(std::move(Ouvert));
    }
    if (Ouverts_.empty()) return {};
    FichierOuvert Courant = std::move(Ouverts_.front());
    Ouverts_.pop_front();
    ++Premier_;
    return Courant;
}

}  // namespace catalogue
