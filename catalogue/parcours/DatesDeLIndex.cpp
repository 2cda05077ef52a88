/*
 * Decides which images of a folder the index already dates, using one stat per image and without
 * opening any file. DateDansLIndex matches one name against the folder's index entries by the key
 * built from fstatat. ConnuesDansLIndex runs it over a listed folder's images and stores the
 * results by position.
 */
#include "catalogue/parcours/DatesDeLIndex.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "catalogue/index/CleFichier.h"
#include "catalogue/lecture/DateImage.h"
#include "catalogue/systeme/OuvertureFichier.h"

namespace catalogue {

std::optional<std::optional<DateTrouvee>> DateDansLIndex(int Dossier, const char* Nom,
                                                         unsigned char Type,
                                                         const EntreesDuDossier& Connues,
                                                         const InstantaneIndex& Index,
                                                         bool& Revue) {
    const EntreeIndex* Entree = Connues.Chercher(Nom);
    if (Entree == nullptr) return std::nullopt;
    // Regular and unknown entries are stat'ed without following a link; other types, such as
    // symlinks, are followed.
    const int Suivre = Type == DT_REG || Type == DT_UNKNOWN ? AT_SYMLINK_NOFOLLOW : 0;
    struct stat Vu;
    if (fstatat(Dossier, Nom, &Vu, Suivre) != 0) return std::nullopt;
    const EtatFichier Etat = EtatDe(Vu);
    const std::optional<CleFichier> Cle = CleDe(Etat);
    // A missing or different key means the file changed, so it has to be read.
    if (!Cle || !(Entree->Cle == *Cle)) return std::nullopt;
    Revue = Index.ARevoir(*Entree);
    // The header date wins; without one, the modification date from this same stat is used.
    return Entree->DateEnTete ? Entree->DateEnTete : DateDeModification(Etat);
}

std::shared_ptr<const ConnuesDuDossier> ConnuesDansLIndex(int Dossier, const std::string& Chemin,
                                                          std::span<const ImageListee> Images,
                                                          const InstantaneIndex& Index,
                                                          NotesDuDossier& Notes) {
    // Skips the lookup when there are no images or the index announces no entries under this path.
    if (Images.empty() || Index.EntreesAnnoncees(Chemin) == 0) return nullptr;
    const EntreesDuDossier Connues = Index.DuDossier(Chemin);
    if (Connues.Entrees().empty()) return nullptr;
    auto Resultat = std::make_shared<ConnuesDuDossier>();
    // There is one slot per image, in the order of Images, so a batch finds its own images by
    // offset.
    Resultat->Dates.resize(Images.size());
    Resultat->Connues.resize(Images.size());
    for (std::size_t I = 0; I < Images.size(); ++I) {
        const EntreeDossier& Image = Images[I].Entree;
        bool Revue = false;
        auto Date = DateDansLIndex(Dossier, Image.Nom.c_str(), Image.Type, Connues, Index, Revue);
        if (!Date) continue;
        Resultat->Dates[I] = *Date;
        Resultat->Connues[I] = 1;
        ++Resultat->Nombre;
        if (Revue) Notes.Revues.push_back(Image.Nom);
    }
    // A null result tells callers that every image is to be read.
    if (Resultat->Nombre == 0) return nullptr;
    // The folder is named in Notes only when at least one image has a review to redo.
    if (!Notes.Revues.empty()) Notes.Dossier = Chemin;
    return Resultat;
}

}  // namespace catalogue
