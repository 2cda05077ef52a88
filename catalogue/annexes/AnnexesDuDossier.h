// Les fichiers d'un dossier qui peuvent être l'annexe d'une image (.xmp, .json), gardés au
// listage : chercher l'annexe d'une image ne coûte aucun appel système.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

struct AnnexeListee {
    std::string Nom;
    unsigned char Type = 0;  // d_type du listage, qui dit comment l'ouvrir
};

class AnnexesDuDossier {
  public:
    AnnexesDuDossier() = default;
    explicit AnnexesDuDossier(std::vector<AnnexeListee> Annexes);

    // Un nom qui finit par .xmp ou .json, en toute casse.
    static bool PeutEtreAnnexe(std::string_view Nom);

    bool Vide() const { return Annexes_.empty(); }
    // L'annexe de ce nom exact ; rien s'il n'y en a pas.
    const AnnexeListee* Trouver(std::string_view Nom) const;
    // L'annexe Debut + Extension, l'extension en toute casse (IMG.jpg.xmp, IMG.jpg.XMP...).
    const AnnexeListee* TrouverSansCasse(std::string_view Debut, std::string_view Extension) const;

  private:
    std::vector<AnnexeListee> Annexes_;  // triées par octets
};

}  // namespace catalogue
