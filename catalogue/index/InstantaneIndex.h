// Les lignes de l'index sous la racine d'un parcours, une par dossier, lues une fois avant ses
// images et partagées, en lecture seule, par les fils, qui lisent chacun celles de leur
// dossier ; et ce que le parcours aura à y écrire.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/index/DossierIndex.h"
#include "catalogue/index/EntreeIndex.h"

namespace catalogue {

// Ce qu'un parcours apprend d'un dossier : les fichiers lus à noter, les fichiers servis dont
// la date de dernière vue est à refaire.
struct NotesDuDossier {
    struct Nouvelle {
        std::string Nom;
        EntreeIndex Entree;
    };
    std::string Dossier;
    std::vector<Nouvelle> Nouvelles;
    std::vector<std::string> Revues;

    bool Vides() const { return Nouvelles.empty() && Revues.empty(); }
};

// Les notes de chaque dossier, dans l'ordre du parcours, un dossier une seule fois.
struct NotesIndex {
    std::vector<NotesDuDossier> Dossiers;

    // Celles d'un lot : celles de son dossier, s'il vient juste avant, les reçoivent.
    void Prendre(NotesDuDossier&& DuLot);
    bool Vides() const;
};

class InstantaneIndex {
  public:
    // Jour : celui du parcours, depuis 1970 ; Debut : son début en nanosecondes à l'horloge
    // grossière du noyau, celle des dates des fichiers ; Revision : celle du lecteur.
    InstantaneIndex(std::int64_t Jour, std::int64_t Debut, std::int64_t Revision)
        : Jour_(Jour), Debut_(Debut), Revision_(Revision) {}

    void Ajouter(std::string_view Dossier, std::string_view Valeur, std::int64_t Controle);
    // Une fois toutes les lignes ajoutées, avant toute recherche : chaque ligne est vérifiée et
    // lue ici, une fois, sur le fil de l'index, pendant que l'arbre se liste.
    void Ranger();

    // Les entrées de ce dossier, quel que soit le fichier que chacune a vu (aucune : pas de
    // ligne, ou une ligne abîmée). Leurs noms pointent dans l'instantané.
    const EntreesDuDossier& DuDossier(std::string_view Dossier) const;
    // Un fichier changé depuis le début du parcours peut l'être encore sans que sa date de
    // changement d'état ne bouge (elle suit l'horloge grossière) : il n'est pas noté.
    bool PeutNoter(const CleFichier& Cle) const { return Cle.Changement < Debut_; }
    // La date de dernière vue est refaite au plus une fois par jour.
    bool ARevoir(const EntreeIndex& Entree) const { return Entree.Vu != Jour_; }
    std::int64_t Jour() const { return Jour_; }
    std::size_t Taille() const { return Dossiers_.size(); }

  private:
    struct Ligne {
        std::size_t Debut = 0;  // le dossier, puis sa valeur
        std::size_t LongueurDossier = 0;
        std::size_t LongueurValeur = 0;
        std::int64_t Controle = 0;
    };
    std::string_view DossierDe(const Ligne& L) const {
        return {Octets_.data() + L.Debut, L.LongueurDossier};
    }
    std::string_view ValeurDe(const Ligne& L) const {
        return {Octets_.data() + L.Debut + L.LongueurDossier, L.LongueurValeur};
    }

    std::int64_t Jour_;
    std::int64_t Debut_;
    std::int64_t Revision_;
    std::string Octets_;
    std::vector<Ligne> Lignes_;
    struct DossierLu {
        std::string_view Dossier;
        EntreesDuDossier Entrees;
    };
    std::vector<DossierLu> Dossiers_;  // rangés par chemin
};

}  // namespace catalogue
