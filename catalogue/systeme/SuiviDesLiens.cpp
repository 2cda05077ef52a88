#include "catalogue/systeme/SuiviDesLiens.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/systeme/Descripteur.h"

namespace catalogue {

namespace {

// Même borne que le noyau avant ELOOP.
constexpr int LiensMaximum = 40;

// Noms à parcourir, le prochain à la fin. Un "/" final exige un dossier : "." le garde.
void Empiler(std::string_view Chemin, std::vector<std::string>& Pile) {
    std::vector<std::string> Noms;
    std::size_t Debut = 0;
    while (Debut <= Chemin.size()) {
        std::size_t Fin = Chemin.find('/', Debut);
        if (Fin == std::string_view::npos) Fin = Chemin.size();
        if (Fin > Debut) Noms.emplace_back(Chemin.substr(Debut, Fin - Debut));
        Debut = Fin + 1;
    }
    if (Noms.empty() || Chemin.back() == '/') Noms.emplace_back(".");
    Pile.insert(Pile.end(), std::make_move_iterator(Noms.rbegin()),
                std::make_move_iterator(Noms.rend()));
}

Descripteur OuvrirDepart(std::string_view Chemin) {
    return Descripteur(::open(Chemin.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// La règle de fs.protected_symlinks : dans un dossier collant modifiable par tous,
// seul un lien de l'utilisateur ou du propriétaire du dossier se suit.
bool LienPermis(int Dossier, const struct stat& Lien) {
    struct stat Etat {};
    if (::fstat(Dossier, &Etat) != 0) return false;
    const bool Protege = (Etat.st_mode & S_ISVTX) != 0 && (Etat.st_mode & S_IWOTH) != 0;
    return !Protege || Lien.st_uid == ::geteuid() || Lien.st_uid == Etat.st_uid;
}

// Cible d'un lien ouvert en O_PATH | O_NOFOLLOW ; vide en cas d'échec, errno posé.
std::string LireLien(int Lien) {
    std::string Cible(PATH_MAX, '\0');
    const ssize_t Longueur = ::readlinkat(Lien, "", Cible.data(), Cible.size());
    if (Longueur < 0) return {};
    if (Longueur == 0 || static_cast<std::size_t>(Longueur) >= Cible.size()) {
        errno = Longueur == 0 ? ENOENT : ENAMETOOLONG;
        return {};
    }
    Cible.resize(static_cast<std::size_t>(Longueur));
    return Cible;
}

// Un nom du milieu s'ouvre d'abord comme dossier : O_DIRECTORY déclenche un montage
// automatique (autofs), que O_PATH seul ne fait pas. Refusé (ENOTDIR) : peut-être un lien.
Descripteur OuvrirNom(int Dossier, const std::string& Nom, bool Dernier) {
    if (!Dernier) {
        Descripteur Sousdossier(
            ::openat(Dossier, Nom.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (Sousdossier.Valide() || errno != ENOTDIR) return Sousdossier;
    }
    return Descripteur(::openat(Dossier, Nom.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
}

EntreeResolue Echec(int Code) { return {Descripteur(), {}, Code}; }

}  // namespace

EntreeResolue ResoudreChemin(std::string_view Chemin) {
    if (Chemin.empty()) return Echec(ENOENT);
    if (Chemin.size() >= PATH_MAX) return Echec(ENAMETOOLONG);
    Descripteur Depart = OuvrirDepart(Chemin);
    if (!Depart.Valide()) return Echec(errno);
    std::optional<Descripteur> Dossier;
    Dossier.emplace(std::move(Depart));
    std::vector<std::string> Pile;
    Empiler(Chemin, Pile);
    int Sauts = 0;
    while (!Pile.empty()) {
        std::string Nom = std::move(Pile.back());
        Pile.pop_back();
        const bool Dernier = Pile.empty();
        Descripteur Entree = OuvrirNom(Dossier->Valeur(), Nom, Dernier);
        if (!Entree.Valide()) {
            // Le dernier nom peut manquer : c'est le fichier à créer.
            if (Dernier && errno == ENOENT) return {std::move(*Dossier), std::move(Nom), 0};
            return Echec(errno);
        }
        struct stat Etat {};
        if (::fstat(Entree.Valeur(), &Etat) != 0) return Echec(errno);
        if (S_ISLNK(Etat.st_mode)) {
            if (++Sauts > LiensMaximum) return Echec(ELOOP);
            if (!LienPermis(Dossier->Valeur(), Etat)) return Echec(EACCES);
            const std::string Cible = LireLien(Entree.Valeur());
            if (Cible.empty()) return Echec(errno);
            if (Cible.front() == '/') {
                Descripteur Racine = OuvrirDepart(Cible);
                if (!Racine.Valide()) return Echec(errno);
                Dossier.emplace(std::move(Racine));
            }
            Empiler(Cible, Pile);
            continue;
        }
        if (Dernier) return {std::move(*Dossier), std::move(Nom), 0};
        if (!S_ISDIR(Etat.st_mode)) return Echec(ENOTDIR);
        Dossier.emplace(std::move(Entree));
    }
    return Echec(ENOENT);  // inatteignable : la pile finit toujours par un dernier nom
}

}  // namespace catalogue
