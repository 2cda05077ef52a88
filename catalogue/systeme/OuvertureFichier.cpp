#include "catalogue/systeme/OuvertureFichier.h"

#include <dirent.h>

#include <string>

namespace catalogue {

namespace {

// Rouverture en lecture d'un descripteur O_PATH, par son lien de /proc : elle mène au fichier
// même qu'il désigne, quoi que devienne l'entrée. Sans /proc, l'entrée reste non lue.
constexpr int DrapeauxRouverture = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Meme : l'état qu'avait le fichier avant d'être rouvert ; un autre fichier n'est pas lu.
FichierOuvert Verifier(Descripteur Fichier, const struct stat* Meme) {
    if (!Fichier.Valide()) return {};
    struct stat Etat;
    if (fstat(Fichier.Valeur(), &Etat) != 0) return {};
    const bool Autre = Meme && (Etat.st_dev != Meme->st_dev || Etat.st_ino != Meme->st_ino);
    if (!S_ISREG(Etat.st_mode) || Autre) return {Descripteur(), EtatDe(Etat)};
    return {std::move(Fichier), EtatDe(Etat)};
}

FichierOuvert SuivreSansOuvrir(int Dossier, const char* Nom) {
    const Descripteur Chemin(openat(Dossier, Nom, O_PATH | O_CLOEXEC));
    if (!Chemin.Valide()) return {};
    struct stat Vu;
    if (fstat(Chemin.Valeur(), &Vu) != 0) return {};
    if (!S_ISREG(Vu.st_mode)) return {Descripteur(), EtatDe(Vu)};
    const std::string Lien = "/proc/self/fd/" + std::to_string(Chemin.Valeur());
    FichierOuvert Ouvert = Verifier(Descripteur(open(Lien.c_str(), DrapeauxRouverture)), &Vu);
    if (!Ouvert.Etat) Ouvert.Etat = EtatDe(Vu);  // illisible : daté par ce que l'entrée désignait
    return Ouvert;
}

}  // namespace

EtatFichier EtatDe(const struct stat& Etat) {
    return {Etat.st_mode,
            static_cast<std::uint64_t>(Etat.st_size),
            Etat.st_mtim,
            Etat.st_ctim,
            static_cast<std::uint64_t>(Etat.st_ino),
            static_cast<std::uint64_t>(Etat.st_dev)};
}

std::optional<EtatFichier> EtatDe(int Fichier) {
    struct stat Etat;
    if (fstat(Fichier, &Etat) != 0) return std::nullopt;
    return EtatDe(Etat);
}

FichierOuvert OuvrirPourLire(int Dossier, const char* Nom, unsigned char Type) {
    // Un système qui ne donne pas les types : celui de l'entrée elle-même, sans la suivre.
    struct stat Entree;
    if (Type == DT_UNKNOWN && fstatat(Dossier, Nom, &Entree, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(Entree.st_mode))
        Type = DT_REG;
    if (Type != DT_REG) return SuivreSansOuvrir(Dossier, Nom);
    return Verifier(Descripteur(openat(Dossier, Nom, DrapeauxOuvertureOrdinaire)), nullptr);
}

FichierOuvert GarderSiOrdinaire(Descripteur Fichier) {
    return Verifier(std::move(Fichier), nullptr);
}

}  // namespace catalogue
