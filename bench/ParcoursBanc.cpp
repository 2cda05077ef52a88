/*
 * Walks a directory tree the way a catalogue does, in two passes: first a depth pass, then a visit
 * pass that hands each readable directory's JPEG entries, sorted by bytes, to the caller's
 * callback. Both passes share one Descente, which holds the (device, inode) pairs of the
 * directories on the current path. Every Entrer is matched by a Sortir, so the Descente is empty
 * again between the passes. BilanParcours collects the directory count, the image count and the
 * depth.
 */
#include "ParcoursBanc.h"

#include <algorithm>
#include <utility>

#include "catalogue/Catalogue.h"
#include "catalogue/systeme/Chemins.h"

namespace bancs {

namespace {

using catalogue::ContenuDossier;
using catalogue::EntreeDossier;

// The returned content still has its stream open, so the caller decides when to close it.
ContenuDossier Lister(const std::string& Chemin) {
    ContenuDossier Contenu = catalogue::OuvrirDossier(Chemin);
    catalogue::LireEntrees(Contenu);
    return Contenu;
}

// Par octets : le tri de la locale ferait partie de la mesure.
void TrierParNom(std::vector<EntreeDossier>& Liste) {
    std::sort(Liste.begin(), Liste.end(),
              [](const EntreeDossier& A, const EntreeDossier& B) { return A.Nom < B.Nom; });
}

// Les boucles de liens s'arrêtent comme dans un catalogue : un dossier déjà sur la
// descente n'est pas relu.
class Descente {
  public:
    // A linear search is enough here, because the list only ever holds the current path, one pair
    // per level.
    bool Contient(const ContenuDossier& Contenu) const {
        return std::find(Dossiers.begin(), Dossiers.end(),
                         std::pair(Contenu.Peripherique, Contenu.Inode)) != Dossiers.end();
    }
    void Entrer(const ContenuDossier& Contenu) {
        Dossiers.emplace_back(Contenu.Peripherique, Contenu.Inode);
    }
    void Sortir() { Dossiers.pop_back(); }

  private:
    std::vector<std::pair<dev_t, ino_t>> Dossiers;
};

// Returns the deepest level reached below Chemin, starting from Niveau. For example, a root with
// one subdirectory that itself holds one empty subdirectory gives 0, then 1, then 2, and the
// result is 2.
int Profondeur(const std::string& Chemin, int Niveau, Descente& Suivie) {
    ContenuDossier Contenu = Lister(Chemin);
    // Only the subdirectory list is needed, so the stream is closed before recursing.
    Contenu.Flux.reset();
    if (Contenu.SousDossiers.empty() || Suivie.Contient(Contenu)) return Niveau;
    int Resultat = Niveau;
    Suivie.Entrer(Contenu);
    for (const EntreeDossier& Sous : Contenu.SousDossiers)
        Resultat = std::max(Resultat,
                            Profondeur(catalogue::Joindre(Chemin, Sous.Nom), Niveau + 1, Suivie));
    Suivie.Sortir();
    return Resultat;
}

void Visiter(const std::string& Chemin, Descente& Suivie, const TraiterDossier& Traiter,
             BilanParcours& Bilan) {
    ContenuDossier Contenu = Lister(Chemin);
    ++Bilan.Dossiers;
    // An unreadable or looping directory still counts in Dossiers, but Traiter never sees it.
    if (!Contenu.Flux || Suivie.Contient(Contenu)) return;
    std::vector<EntreeDossier> Images;
    for (EntreeDossier& Fichier : Contenu.Fichiers)
        if (catalogue::EstImageJpeg(Fichier.Nom)) Images.push_back(std::move(Fichier));
    TrierParNom(Contenu.SousDossiers);
    TrierParNom(Images);
    Traiter(Contenu.Descripteur(), Chemin, Images);
    Bilan.Images += Images.size();
    // Fermé avant de descendre, pour qu'une arborescence profonde n'épuise pas les descripteurs.
    Contenu.Flux.reset();
    // Entered only after Traiter, so the current directory is on the path exactly while its
    // subdirectories are visited.
    Suivie.Entrer(Contenu);
    for (const EntreeDossier& Sous : Contenu.SousDossiers)
        Visiter(catalogue::Joindre(Chemin, Sous.Nom), Suivie, Traiter, Bilan);
    Suivie.Sortir();
}

}  // namespace

BilanParcours Parcourir(const std::string& Racine, const TraiterDossier& Traiter) {
    BilanParcours Bilan;
    Descente Suivie;
    // The depth pass runs first, so Profondeur is known before any image is processed.
    Bilan.Profondeur = Profondeur(Racine, 0, Suivie);
    Visiter(Racine, Suivie, Traiter, Bilan);
    return Bilan;
}

}  // namespace bancs
