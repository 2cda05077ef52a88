// Lecture d'un niveau de dossier : sous-dossiers (liens vers un dossier compris) et fichiers.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

struct EntreeDossier {
    std::string Nom;
    unsigned char Type = 0;  // d_type de readdir : DT_REG évite un stat avant l'ouverture
    // Forme UTF-8 du nom quand elle diffère de ses octets (locale qui n'est pas en UTF-8).
    std::string Texte;

    std::string_view TexteDuNom() const { return Texte.empty() ? Nom : Texte; }
};

struct FermerFluxDossier {
    void operator()(DIR* Flux) const;
};
using FluxDossier = std::unique_ptr<DIR, FermerFluxDossier>;

struct ContenuDossier {
    bool Lisible = false;  // faux : dossier impossible à ouvrir, aucune entrée
    dev_t Peripherique = 0;
    ino_t Inode = 0;
    // Sur un système de fichiers du noyau (proc, sysfs, cgroup...) : aucune photo, et des
    // liens (/proc/*/cwd, /proc/*/fd, /sys) qui rendraient un parcours de "/" sans fin.
    bool DuNoyau = false;
    // Reste ouvert pour lire les fichiers par leur nom ; à fermer (reset) avant de
    // descendre, pour qu'une arborescence profonde n'épuise pas les descripteurs.
    FluxDossier Flux;
    int Descripteur() const;
    std::vector<EntreeDossier> SousDossiers;
    std::vector<EntreeDossier> Fichiers;
};

// Ouvre et identifie le dossier sans lire ses entrées, pour que l'appelant puisse
// encore y renoncer. Ne lève rien : un dossier illisible donne un contenu vide.
// PeripheriqueHorsNoyau : celui du dossier qui le contient, quand ce dernier n'est pas sur
// un système du noyau. Un dossier sur le même périphérique est sur le même système : son
// type n'est pas redemandé (statfs, un aller-retour de plus par dossier sur un partage).
ContenuDossier OuvrirDossier(const std::string& Dossier,
                             std::optional<dev_t> PeripheriqueHorsNoyau = std::nullopt);

// Entrées d'un dossier ouvert : "." et ".." omis, entrées cachées gardées, dans l'ordre
// du système de fichiers.
void LireEntrees(ContenuDossier& Contenu);

}  // namespace catalogue
