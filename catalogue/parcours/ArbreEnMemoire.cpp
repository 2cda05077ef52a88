/*
 * Builds the folder and image tree in memory as each listing is stored. Names and their display
 * texts are packed into 64 KiB blocks that never move, so the pointers in NomEnMemoire stay valid
 * as the tree grows. Folders live in one vector, with the root at index 0. Ranger fills a folder
 * that is already in that vector and appends its subfolders at the end with consecutive indices;
 * images go to a deque in listing order. Paths, ancestor chains and the walking order are rebuilt
 * from Parent links and those consecutive ranges.
 */
#include "catalogue/parcours/ArbreEnMemoire.h"

#include <algorithm>
#include <utility>

#include "catalogue/systeme/Chemins.h"

namespace catalogue {

ArbreEnMemoire::ArbreEnMemoire(std::string Racine) : Racine_(std::move(Racine)) {
    // The root takes index 0 with an empty name; Ascendance stops at index 0, so the root never
    // appears in an ancestor chain.
    Dossiers_.emplace_back();
}

NomEnMemoire ArbreEnMemoire::Garder(const EntreeDossier& Entree) {
    // Un nom et son texte tiennent en bien moins qu'un bloc (voir NomEnMemoire).
    const std::size_t Taille = Entree.Nom.size() + 1 + Entree.Texte.size();
    // When the space left is too short, a new block is started and the tail of the old one is
    // abandoned. Since LibreDansLeBloc_ starts at 0, the first call always allocates. Taille must
    // fit in one block, for example 255 + 1 + 799 = 1055 bytes at most.
    if (Taille > LibreDansLeBloc_) {
        Blocs_.push_back(std::make_unique_for_overwrite<BlocDeNoms>());
        LibreDansLeBloc_ = TailleDUnBloc;
        Fin_ = Blocs_.back()->data();
    }
    NomEnMemoire Nom;
    Nom.Debut = Fin_;
    // The uint16_t lengths hold because of the limits stated on NomEnMemoire.
    Nom.Longueur = static_cast<std::uint16_t>(Entree.Nom.size());
    Nom.LongueurTexte = static_cast<std::uint16_t>(Entree.Texte.size());
    Nom.Type = Entree.Type;
    // The layout is the name bytes, then a NUL, then the text; an empty text adds nothing after
    // the NUL.
    char* Suite = std::copy(Entree.Nom.begin(), Entree.Nom.end(), Fin_);
    *Suite++ = '\0';
    Fin_ = std::copy(Entree.Texte.begin(), Entree.Texte.end(), Suite);
    LibreDansLeBloc_ -= Taille;
    return Nom;
}

void ArbreEnMemoire::Ranger(std::uint32_t Dossier, const ContenuDossier& Contenu,
                            const std::vector<ImageListee>& Images,
                            std::shared_ptr<const AnnexesDuDossier> Annexes,
                            std::shared_ptr<const ConnuesDuDossier> Connues) {
    // The reference is only used before the push_back calls below, which may reallocate Dossiers_.
    DossierEnMemoire& Courant = Dossiers_[Dossier];
    Courant.Annexes = std::move(Annexes);
    Courant.Connues = std::move(Connues);
    Courant.Liste = Contenu.Lisible;
    Courant.Identite = {Contenu.Peripherique, Contenu.Inode, Contenu.DuNoyau};
    // This folder's images are contiguous from PremiereImage. Its subfolders start at the current
    // end of Dossiers_: with 5 folders stored and 3 subfolders, they get indices 5, 6 and 7.
    Courant.PremiereImage = Images_.size();
    Courant.NombreImages = Images.size();
    Courant.PremierSousDossier = static_cast<std::uint32_t>(Dossiers_.size());
    Courant.NombreSousDossiers = static_cast<std::uint32_t>(Contenu.SousDossiers.size());
    // Niveau is copied now because Courant may dangle once children are pushed.
    const std::uint32_t Niveau = Courant.Niveau + 1;
    for (const ImageListee& Image : Images) {
        Images_.push_back(Garder(Image.Entree));
        Images_.back().Format = Image.Format;
    }
    // The depth counts subfolders as soon as they are known, even if they are never listed.
    if (!Contenu.SousDossiers.empty()) ProfondeurMax_ = std::max(ProfondeurMax_, int(Niveau));
    // Courant n'est plus sûr : Dossiers_ grandit.
    for (const EntreeDossier& SousDossier : Contenu.SousDossiers) {
        DossierEnMemoire Enfant;
        Enfant.Nom = Garder(SousDossier);
        Enfant.Parent = Dossier;
        Enfant.Niveau = Niveau;
        Dossiers_.push_back(Enfant);
    }
}

std::string_view ArbreEnMemoire::Texte(const NomEnMemoire& Nom) const {
    // A zero text length means the text is the name itself.
    if (Nom.LongueurTexte == 0) return {Octets(Nom), Nom.Longueur};
    return {Octets(Nom) + Nom.Longueur + 1, Nom.LongueurTexte};
}

DossierCatalogue ArbreEnMemoire::VuDuDossier(std::uint32_t Dossier, const NomCatalogue& Racine,
                                             std::vector<NomCatalogue>& Dossiers) const {
    Dossiers.clear();
    // Dossiers stays empty for the root.
    for (const std::uint32_t I : Ascendance(Dossier)) Dossiers.push_back(Vu(Dossiers_[I].Nom));
    const DossierEnMemoire& Lui = Dossiers_[Dossier];
    return {static_cast<int>(Lui.Niveau), Dossier == 0 ? Racine : Vu(Lui.Nom), Dossiers};
}

std::vector<std::uint32_t> ArbreEnMemoire::Ascendance(std::uint32_t Dossier) const {
    std::vector<std::uint32_t> Chaine;
    // Climbs the Parent links up to, but not including, the root, then reverses: folder 7 with
    // parent 3 under the root gives {3, 7}.
    for (std::uint32_t I = Dossier; I != 0; I = Dossiers_[I].Parent) Chaine.push_back(I);
    std::reverse(Chaine.begin(), Chaine.end());
    return Chaine;
}

std::string ArbreEnMemoire::Chemin(std::uint32_t Dossier) const {
    std::string Resultat = Racine_;
    for (const std::uint32_t I : Ascendance(Dossier)) {
        const NomEnMemoire& Nom = Dossiers_[I].Nom;
        // Paths are joined from the raw name bytes, not from the texts.
        Resultat = Joindre(Resultat, {Octets(Nom), Nom.Longueur});
    }
    return Resultat;
}

CheminDeDescente ArbreEnMemoire::DescenteVers(std::uint32_t Dossier) const {
    if (Dossier == 0) return {};
    // The list holds the root's identity, then the ancestors down to the parent, without Dossier
    // itself. For a folder directly under the root, Ascendance(0) is empty, so the list holds the
    // root alone.
    std::vector<DossierDeDescente> Descente = {Dossiers_[0].Identite};
    for (const std::uint32_t I : Ascendance(Dossiers_[Dossier].Parent))
        Descente.push_back(Dossiers_[I].Identite);
    return CheminDeDescente(std::move(Descente));
}

std::vector<std::string> ArbreEnMemoire::NomsDepuisRacine(std::uint32_t Dossier) const {
    const std::vector<std::uint32_t> Chaine = Ascendance(Dossier);
    std::vector<std::string> Noms;
    Noms.reserve(Chaine.size());
    // Unlike Chemin, this uses each name's text.
    for (const std::uint32_t I : Chaine) Noms.emplace_back(Texte(Dossiers_[I].Nom));
    return Noms;
}

std::vector<std::uint32_t> ArbreEnMemoire::OrdreDuParcours() const {
    std::vector<std::uint32_t> Ordre;
    Ordre.reserve(Dossiers_.size());
    // Pile des dossiers à visiter, le prochain en haut : les sous-dossiers y vont à rebours.
    std::vector<std::uint32_t> Pile = {0};
    while (!Pile.empty()) {
        const std::uint32_t I = Pile.back();
        Pile.pop_back();
        Ordre.push_back(I);
        const DossierEnMemoire& D = Dossiers_[I];
        // Children are pushed last to first, so the first child is popped next. Children 5, 6 and
        // 7 are pushed as 7, 6, 5, which gives a preorder walk in sorted order.
        for (std::uint32_t K = D.NombreSousDossiers; K > 0; --K)
            Pile.push_back(D.PremierSousDossier + K - 1);
    }
    return Ordre;
}

}  // namespace catalogue
