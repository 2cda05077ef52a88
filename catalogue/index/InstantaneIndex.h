// Les entrées de l'index sous la racine d'un parcours, lues une fois avant ses images et
// partagées, en lecture seule, par les fils ; et ce que le parcours aura à y écrire.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/index/EntreeIndex.h"

namespace catalogue {

// Ce qu'un parcours apprend : les fichiers lus à noter, les fichiers servis dont la date de
// dernière vue est à refaire.
struct NotesIndex {
    struct Nouvelle {
        std::string Chemin;
        EntreeIndex Entree;
    };
    std::vector<Nouvelle> Nouvelles;
    std::vector<std::string> Revues;

    void Prendre(NotesIndex&& Autres);
    bool Vides() const { return Nouvelles.empty() && Revues.empty(); }
};

class InstantaneIndex {
  public:
    // Jour : celui du parcours, depuis 1970 ; Debut : son début en nanosecondes à l'horloge
    // grossière du noyau, celle des dates des fichiers.
    InstantaneIndex(std::int64_t Jour, std::int64_t Debut) : Jour_(Jour), Debut_(Debut) {}

    void Ajouter(std::string_view Chemin, const EntreeIndex& Entree);
    // Une fois toutes les entrées ajoutées, avant toute recherche.
    void Ranger();

    // L'entrée de ce chemin, quel que soit le fichier qu'elle a vu ; rien sans entrée. Sa clé
    // dit ensuite si elle est celle du fichier tel qu'il est.
    const EntreeIndex* Chercher(std::string_view Chemin) const;
    // Un fichier changé depuis le début du parcours peut l'être encore sans que sa date de
    // changement d'état ne bouge (elle suit l'horloge grossière) : il n'est pas noté.
    bool PeutNoter(const CleFichier& Cle) const { return Cle.Changement < Debut_; }
    // La date de dernière vue est refaite au plus une fois par jour.
    bool ARevoir(const EntreeIndex& Entree) const { return Entree.Vu != Jour_; }
    std::int64_t Jour() const { return Jour_; }
    std::size_t Taille() const { return Entrees_.size(); }

  private:
    struct Place {
        std::size_t Debut = 0;
        std::size_t Longueur = 0;
        EntreeIndex Entree;
    };
    std::string_view CheminDe(const Place& P) const {
        return {Chemins_.data() + P.Debut, P.Longueur};
    }

    std::int64_t Jour_;
    std::int64_t Debut_;
    std::string Chemins_;
    std::vector<Place> Entrees_;
};

}  // namespace catalogue
