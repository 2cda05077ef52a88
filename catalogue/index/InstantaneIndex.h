// Les lignes de l'index sous la racine d'un parcours, une par dossier, lues une fois avant ses
// images et partagées, en lecture seule, par les fils, qui lisent chacun celles de leur
// dossier ; et ce que le parcours aura à y écrire.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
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

// Les notes de chaque dossier, dans l'ordre du parcours : un dossier y est une fois par lot.
struct NotesIndex {
    std::vector<NotesDuDossier> Dossiers;

    // Celles d'un lot, mises au bout telles quelles : le fil appelant n'y passe rien en revue.
    void Prendre(NotesDuDossier&& DuLot);
    // Les suites de notes d'un même dossier, venues de lots qui se suivent, dans l'ordre. Le
    // fil de l'index les lit en place : les regrouper déplacerait toutes les notes dans de la
    // mémoire neuve, pendant que les fils lisent les images.
    std::vector<std::span<const NotesDuDossier>> ParDossier() const;
    bool Vides() const;
};

class InstantaneIndex {
  public:
    // Jour : celui du parcours, depuis 1970 ; Debut : son début en nanosecondes à l'horloge
    // grossière du noyau, celle des dates des fichiers ; Revision : celle du lecteur.
    InstantaneIndex(std::int64_t Jour, std::int64_t Debut, std::int64_t Revision)
        : Jour_(Jour), Debut_(Debut), Revision_(Revision) {}

    void Ajouter(std::string_view Dossier, std::string_view Valeur, std::int64_t Controle);
    // Une fois toutes les lignes ajoutées, avant toute recherche.
    void Ranger();

    // Les entrées de ce dossier, quel que soit le fichier que chacune a vu (aucune : pas de
    // ligne, ou une ligne abîmée), vérifiées et lues sur le fil qui les demande. Leurs noms
    // pointent dans l'instantané.
    EntreesDuDossier DuDossier(std::string_view Dossier) const;
    // Combien la ligne de ce dossier dit avoir d'entrées, sans la vérifier : de quoi tailler
    // les lots, rien de plus.
    std::size_t EntreesAnnoncees(std::string_view Dossier) const;
    // Un fichier changé depuis le début du parcours peut l'être encore sans que sa date de
    // changement d'état ne bouge (elle suit l'horloge grossière) : il n'est pas noté.
    bool PeutNoter(const CleFichier& Cle) const { return Cle.Changement < Debut_; }
    // La date de dernière vue est refaite au plus une fois par jour.
    bool ARevoir(const EntreeIndex& Entree) const { return Entree.Vu != Jour_; }
    std::int64_t Jour() const { return Jour_; }
    std::size_t Taille() const { return Lignes_.size(); }

  private:
    struct Ligne {
        std::string Dossier;
        std::string Valeur;  // chacune à part : pas de grand tampon recopié à chaque doublement
        std::int64_t Controle = 0;
    };
    const Ligne* Trouver(std::string_view Dossier) const;

    std::int64_t Jour_;
    std::int64_t Debut_;
    std::int64_t Revision_;
    std::vector<Ligne> Lignes_;  // rangées par dossier
};

}  // namespace catalogue
