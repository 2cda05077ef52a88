// Dossiers de la descente qui mène à un dossier, et ce qu'ils permettent d'en lister.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "catalogue/systeme/ListageDossier.h"

namespace catalogue {

// Un dossier listé, tel que ses sous-dossiers le voient au-dessus d'eux.
struct DossierDeDescente {
    dev_t Peripherique = 0;
    ino_t Inode = 0;
    bool DuNoyau = false;
};

// Dossiers de la descente en cours, de la racine au contenant : un dossier déjà présent
// n'est pas relu, ce qui arrête les boucles de liens.
class CheminDeDescente {
  public:
    CheminDeDescente() = default;
    explicit CheminDeDescente(std::vector<DossierDeDescente> Dossiers)
        : Dossiers_(std::move(Dossiers)) {}

    bool Contient(dev_t Peripherique, ino_t Inode) const;
    bool Vide() const { return Dossiers_.empty(); }
    // Le dossier qui contient celui qu'on va lister est-il sur un système du noyau ?
    bool DernierDuNoyau() const { return !Dossiers_.empty() && Dossiers_.back().DuNoyau; }
    // Le périphérique du contenant, rien pour la racine.
    std::optional<dev_t> PeripheriqueDuDernier() const {
        if (Dossiers_.empty()) return std::nullopt;
        return Dossiers_.back().Peripherique;
    }

  private:
    std::vector<DossierDeDescente> Dossiers_;
};

// Contenu d'un dossier, vide (sa ligne seule, comme un dossier illisible) quand il est
// illisible, déjà sur la descente, ou quand lui ou le dossier qui le contient est sur un
// système de fichiers du noyau. Le contenant compte aussi : /proc/self/root, lien vers un
// vrai système, ferait sinon parcourir tout le disque. La racine, seule sur une descente
// vide, est listée quel que soit son système. Rien n'est ouvert sous un dossier du noyau.
ContenuDossier ListerSelonLaDescente(const std::string& Dossier, const CheminDeDescente& Descente);

}  // namespace catalogue
