// Ouverture d'une entrée d'un dossier pour en lire le début. Seul un fichier ordinaire est
// lu, même quand l'entrée est remplacée entre le listage et l'ouverture : un tube ou un
// périphérique bloquerait, ou changerait d'état à la lecture.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <optional>

#include "catalogue/systeme/Descripteur.h"

namespace catalogue {

// Pour une entrée listée comme fichier ordinaire : un lien mis à sa place échoue (ELOOP), un
// tube s'ouvre sans bloquer, un terminal ne devient pas celui du processus.
inline constexpr int DrapeauxOuvertureOrdinaire =
    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Ce que fstat a dit d'un fichier : de quoi borner sa lecture, le dater sans le redemander et
// le reconnaître d'un parcours à l'autre (l'index).
struct EtatFichier {
    mode_t Mode = 0;
    std::uint64_t Taille = 0;
    timespec Modification{};
    timespec Changement{};  // st_ctim : toute écriture ou tout changement d'état la refait
    std::uint64_t Inode = 0;
    std::uint64_t Peripherique = 0;

    bool Ordinaire() const { return S_ISREG(Mode); }
};

EtatFichier EtatDe(const struct stat& Etat);
// Rien quand fstat échoue.
std::optional<EtatFichier> EtatDe(int Fichier);

// Fichier valide : ordinaire, ouvert en lecture, Etat le décrit. Sinon rien n'est à lire, et
// Etat, quand il est là, est celui de ce que l'entrée désignait (un tube, un périphérique...).
struct FichierOuvert {
    Descripteur Fichier = Descripteur();
    std::optional<EtatFichier> Etat;
};

// Type : le d_type du listage (DT_UNKNOWN : celui de l'entrée, lu sans la suivre). Toute
// entrée qui n'est pas listée comme fichier ordinaire (un lien) est suivie sans être ouverte
// (O_PATH), puis rouverte en lecture seulement si elle mène à un fichier ordinaire ; errno
// dit pourquoi une ouverture a échoué.
FichierOuvert OuvrirPourLire(int Dossier, const char* Nom, unsigned char Type);

// Un descripteur ouvert ailleurs (par l'anneau) avec DrapeauxOuvertureOrdinaire : gardé s'il
// est celui d'un fichier ordinaire, fermé sinon.
FichierOuvert GarderSiOrdinaire(Descripteur Fichier);

}  // namespace catalogue
