/*
 * Lists a directory only when the descent leading to it allows this, and finds whether a directory
 * already lies on that descent by comparing device and inode.
 */
#include "catalogue/parcours/Descente.h"

#include <algorithm>

namespace catalogue {

bool CheminDeDescente::Contient(dev_t Peripherique, ino_t Inode) const {
    return std::any_of(Dossiers_.begin(), Dossiers_.end(), [&](const DossierDeDescente& D) {
        return D.Peripherique == Peripherique && D.Inode == Inode;
    });
}

ContenuDossier ListerSelonLaDescente(const std::string& Dossier, const CheminDeDescente& Descente) {
    // The container is on a kernel file system, so nothing is opened and the directory gets an
    // empty listing.
    if (Descente.DernierDuNoyau()) return {};
    // Le contenant n'est pas du noyau (sinon, rien n'est ouvert) : son périphérique suffit.
    ContenuDossier Contenu = OuvrirDossier(Dossier, Descente.PeripheriqueDuDernier());
    if (!Contenu.Lisible) return Contenu;
    // A directory already on the descent, reached again through a link, is returned empty, which
    // ends the loop.
    if (Descente.Contient(Contenu.Peripherique, Contenu.Inode)) return {};
    // A kernel file system directory is read only as the root, that is, on an empty descent.
    if (Contenu.DuNoyau && !Descente.Vide()) return {};
    LireEntrees(Contenu);
    return Contenu;
}

}  // namespace catalogue
