#include "ParcoursBanc.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace bancs {

namespace {

struct FermerFlux {
    void operator()(DIR* Flux) const { closedir(Flux); }
};
using Flux = std::unique_ptr<DIR, FermerFlux>;

struct ContenuBanc {
    Flux Ouvert;
    dev_t Peripherique = 0;
    ino_t Inode = 0;
    std::vector<EntreeBanc> SousDossiers;
    std::vector<EntreeBanc> Fichiers;
};

bool EstPointOuPointPoint(const char* Nom) {
    return Nom[0] == '.' && (Nom[1] == '\0' || (Nom[1] == '.' && Nom[2] == '\0'));
}

// Même partage que le catalogue : d_type d'abord, stat seulement pour un lien ou un inconnu.
bool EstSousDossier(int Descripteur, const dirent& Entree) {
    if (Entree.d_type == DT_DIR) return true;
    if (Entree.d_type != DT_LNK && Entree.d_type != DT_UNKNOWN) return false;
    struct stat Etat;
    return fstatat(Descripteur, Entree.d_name, &Etat, 0) == 0 && S_ISDIR(Etat.st_mode);
}

ContenuBanc Lister(const std::string& Chemin) {
    ContenuBanc Contenu;
    Flux Ouvert(opendir(Chemin.c_str()));
    if (!Ouvert) return Contenu;
    const int Descripteur = dirfd(Ouvert.get());
    struct stat Etat;
    if (fstat(Descripteur, &Etat) != 0) return Contenu;
    Contenu.Peripherique = Etat.st_dev;
    Contenu.Inode = Etat.st_ino;
    while (const dirent* Entree = readdir(Ouvert.get())) {
        if (EstPointOuPointPoint(Entree->d_name)) continue;
        auto& Liste =
            EstSousDossier(Descripteur, *Entree) ? Contenu.SousDossiers : Contenu.Fichiers;
        Liste.push_back({Entree->d_name, Entree->d_type});
    }
    Contenu.Ouvert = std::move(Ouvert);
    return Contenu;
}

bool EstJpeg(const std::string& Nom) {
    const std::size_t Point = Nom.rfind('.');
    if (Point == std::string::npos) return false;
    std::string Extension = Nom.substr(Point);
    for (char& C : Extension)
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    return Extension == ".jpg" || Extension == ".jpeg";
}

void TrierParNom(std::vector<EntreeBanc>& Liste) {
    std::sort(Liste.begin(), Liste.end(),
              [](const EntreeBanc& A, const EntreeBanc& B) { return A.Nom < B.Nom; });
}

// Les boucles de liens s'arrêtent comme dans un catalogue : un dossier déjà sur la
// descente n'est pas relu.
class Descente {
  public:
    bool Contient(const ContenuBanc& Contenu) const {
        return std::find(Dossiers.begin(), Dossiers.end(),
                         std::pair(Contenu.Peripherique, Contenu.Inode)) != Dossiers.end();
    }
    void Entrer(const ContenuBanc& Contenu) {
        Dossiers.emplace_back(Contenu.Peripherique, Contenu.Inode);
    }
    void Sortir() { Dossiers.pop_back(); }

  private:
    std::vector<std::pair<dev_t, ino_t>> Dossiers;
};

int Profondeur(const std::string& Chemin, int Niveau, Descente& Suivie) {
    ContenuBanc Contenu = Lister(Chemin);
    Contenu.Ouvert.reset();
    if (Contenu.SousDossiers.empty() || Suivie.Contient(Contenu)) return Niveau;
    int Resultat = Niveau;
    Suivie.Entrer(Contenu);
    for (const EntreeBanc& Sous : Contenu.SousDossiers)
        Resultat = std::max(Resultat, Profondeur(Joindre(Chemin, Sous.Nom), Niveau + 1, Suivie));
    Suivie.Sortir();
    return Resultat;
}

void Visiter(const std::string& Chemin, Descente& Suivie, const TraiterDossier& Traiter,
             BilanParcours& Bilan) {
    ContenuBanc Contenu = Lister(Chemin);
    ++Bilan.Dossiers;
    if (!Contenu.Ouvert || Suivie.Contient(Contenu)) return;
    std::vector<EntreeBanc> Images;
    for (EntreeBanc& Fichier : Contenu.Fichiers)
        if (EstJpeg(Fichier.Nom)) Images.push_back(std::move(Fichier));
    TrierParNom(Contenu.SousDossiers);
    TrierParNom(Images);
    Traiter(dirfd(Contenu.Ouvert.get()), Chemin, Images);
    Bilan.Images += Images.size();
    // Fermé avant de descendre, pour qu'une arborescence profonde n'épuise pas les descripteurs.
    Contenu.Ouvert.reset();
    Suivie.Entrer(Contenu);
    for (const EntreeBanc& Sous : Contenu.SousDossiers)
        Visiter(Joindre(Chemin, Sous.Nom), Suivie, Traiter, Bilan);
    Suivie.Sortir();
}

}  // namespace

std::string Joindre(const std::string& Dossier, const std::string& Nom) {
    std::string Chemin = Dossier;
    if (Chemin.empty() || Chemin.back() != '/') Chemin += '/';
    Chemin += Nom;
    return Chemin;
}

BilanParcours Parcourir(const std::string& Racine, const TraiterDossier& Traiter) {
    BilanParcours Bilan;
    Descente Suivie;
    Bilan.Profondeur = Profondeur(Racine, 0, Suivie);
    Visiter(Racine, Suivie, Traiter, Bilan);
    return Bilan;
}

}  // namespace bancs
