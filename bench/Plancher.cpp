// Plancher des mesures : le parcours d'un catalogue réduit à lister chaque dossier et à
// lire les 64 premiers Kio de chaque image ; rien n'est analysé, aucun texte n'est fait.
// --fadvise [--fenetre N] : avant de lire les images d'un dossier dans l'ordre, les N
// suivantes sont ouvertes et annoncées au noyau (POSIX_FADV_WILLNEED), pour que le
// disque travaille d'avance : le plancher avec lecture anticipée.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "ParcoursBanc.h"
#include "TailleLue.h"
#include "catalogue/systeme/Descripteur.h"

namespace {

using bancs::TailleLue;
using catalogue::Descripteur;

// Comme un catalogue : ce que readdir dit ordinaire est ouvert sans stat, le reste
// seulement s'il est un fichier ordinaire.
Descripteur Ouvrir(int Dossier, const catalogue::EntreeDossier& Image) {
    if (Image.Type != DT_REG) {
        struct stat Etat;
        if (fstatat(Dossier, Image.Nom.c_str(), &Etat, 0) != 0 || !S_ISREG(Etat.st_mode))
            return Descripteur(-1);
    }
    return Descripteur(
        openat(Dossier, Image.Nom.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
}

struct Lecture {
    std::vector<char> Tampon = std::vector<char>(TailleLue);
    unsigned long long Octets = 0;

    void Lire(const Descripteur& Fichier) {
        if (Fichier.Valeur() < 0) return;
        const ssize_t Lu = read(Fichier.Valeur(), Tampon.data(), Tampon.size());
        if (Lu > 0) Octets += static_cast<unsigned long long>(Lu);
    }
};

void LireSimplement(int Dossier, const std::vector<catalogue::EntreeDossier>& Images, Lecture& L) {
    for (const catalogue::EntreeDossier& Image : Images) L.Lire(Ouvrir(Dossier, Image));
}

// Fenêtre bornée de fichiers ouverts d'avance : le nombre de descripteurs reste petit
// quel que soit le dossier.
void LireAvecAvance(int Dossier, const std::vector<catalogue::EntreeDossier>& Images, Lecture& L,
                    std::size_t Fenetre) {
    std::deque<Descripteur> Ouverts;
    std::size_t Suivante = 0;
    for (std::size_t I = 0; I < Images.size(); ++I) {
        while (Suivante < Images.size() && Ouverts.size() < Fenetre) {
            Descripteur Fichier = Ouvrir(Dossier, Images[Suivante++]);
            if (Fichier.Valeur() >= 0)
                posix_fadvise(Fichier.Valeur(), 0, static_cast<off_t>(TailleLue),
                              POSIX_FADV_WILLNEED);
            Ouverts.push_back(std::move(Fichier));
        }
        L.Lire(Ouverts.front());
        Ouverts.pop_front();
    }
}

int Usage() {
    std::fputs("usage : plancher DOSSIER [--fadvise] [--fenetre N]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string Racine;
    bool Avance = false;
    std::size_t Fenetre = 32;
    for (int I = 1; I < argc; ++I) {
        if (std::strcmp(argv[I], "--fadvise") == 0) {
            Avance = true;
        } else if (std::strcmp(argv[I], "--fenetre") == 0 && I + 1 < argc) {
            Fenetre = std::strtoul(argv[++I], nullptr, 10);
            if (Fenetre == 0) return Usage();
        } else if (Racine.empty()) {
            Racine = argv[I];
        } else {
            return Usage();
        }
    }
    if (Racine.empty()) return Usage();

    Lecture L;
    const bancs::BilanParcours Bilan = bancs::Parcourir(
        Racine,
        [&](int Dossier, const std::string&, const std::vector<catalogue::EntreeDossier>& Images) {
            if (Avance)
                LireAvecAvance(Dossier, Images, L, Fenetre);
            else
                LireSimplement(Dossier, Images, L);
        });
    std::printf("%llu dossiers, %llu images, profondeur %d, %llu octets lus\n", Bilan.Dossiers,
                Bilan.Images, Bilan.Profondeur, L.Octets);
    return 0;
}
