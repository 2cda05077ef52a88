// Où vit l'index : un dossier du cache de l'utilisateur, ouvert et vérifié avant que la base
// n'y soit ouverte, pour ne jamais suivre un lien qui mènerait ailleurs.
#pragma once

#include <optional>
#include <string>

#include "catalogue/systeme/Descripteur.h"

namespace catalogue {

// Le fichier de l'index sous $XDG_CACHE_HOME/clicharbre/ (un chemin absolu), sinon sous
// ~/.cache/clicharbre/ ; vide quand aucun des deux n'est connu.
std::string CheminDeLIndexParDefaut();

// Le dossier de la base, ouvert sans suivre de lien : il appartient à l'utilisateur effectif,
// et nul autre ne peut y écrire.
class DossierDeLIndex {
  public:
    // Rien quand le dossier ne peut servir. Creer : le dossier (et ceux qui le contiennent)
    // est créé s'il manque.
    static std::optional<DossierDeLIndex> Ouvrir(const std::string& CheminBase, bool Creer);

    int Descripteur() const { return Dossier_.Valeur(); }
    const std::string& NomDeLaBase() const { return Nom_; }
    // Sur un partage réseau, qui ne partage pas la mémoire que le mode WAL demande.
    bool SurUnPartage() const { return SurUnPartage_; }
    // La base est absente, ou un fichier ordinaire de l'utilisateur (ni lien, ni dossier).
    bool BaseAcceptable() const;
    // Retire la base et ses journaux ; ne lève rien.
    void SupprimerLaBase() const;
    // Le chemin désigne toujours le dossier vérifié.
    bool ToujoursLeMeme(const std::string& CheminBase) const;

  private:
    DossierDeLIndex(catalogue::Descripteur Dossier, std::string Nom, bool SurUnPartage)
        : Dossier_(std::move(Dossier)), Nom_(std::move(Nom)), SurUnPartage_(SurUnPartage) {}

    catalogue::Descripteur Dossier_;
    std::string Nom_;
    bool SurUnPartage_;
};

}  // namespace catalogue
