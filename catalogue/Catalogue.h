// Le catalogue : un dossier racine donne la liste arborescente et le texte CSV.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/ParametresFormat.h"

namespace catalogue {

// Deux passes : la première trouve et liste les dossiers (profondeur), la seconde lit les
// images.
struct Progression {
    enum class Passe { Profondeur, Lecture };
    Passe Etape = Passe::Profondeur;
    std::uint64_t DossiersTrouves = 0;
    std::uint64_t DossiersLus = 0;
    std::uint64_t ImagesLues = 0;
};

// Suivi facultatif d'un parcours : compte rendu et demande d'arrêt.
struct SuiviCatalogue {
    // Appelée après chaque dossier trouvé puis après chaque dossier lu, sur le fil qui appelle
    // le parcours, dans l'ordre des comptes.
    std::function<void(const Progression&)> SurProgression;
    // Quand elle passe à vrai, le parcours lève EArretDemande.
    const std::atomic<bool>* ArretDemande = nullptr;
};

// Réglages d'un parcours, pris une fois à son début : un changement de locale pendant
// le parcours ne mêle pas deux formes de dates dans ses textes.
struct OptionsCatalogue {
    ParametresFormat Format = LireParametresFormat();
    // Fils qui lisent dossiers et images : 0, le moteur choisit ; 1, tout se fait sur le fil
    // appelant. Les textes sont les mêmes quel que soit leur nombre.
    std::size_t FilsDeLecture = 0;
    // Les images de tous les formats reconnus, et non seulement les JPEG.
    bool TousFormats = false;
    // Pour les essais : appelée avant la lecture de chaque image, sur le fil qui la lit.
    std::function<void()> AvantLectureImage;
};

// Fils de lecture que le moteur prend quand on le laisse choisir, selon que chaque fil a
// l'anneau du noyau ou non.
std::size_t FilsDeLectureParDefaut(bool AvecAnneau);

// Ce que rend un parcours : la liste arborescente et le texte CSV, lignes finies par CR LF.
struct TextesCatalogue {
    std::string TXT;
    std::string CSV;
};

// Vérifie la racine puis la parcourt. Lève sur une racine vide, invalide ou introuvable,
// et EArretDemande quand le suivi demande l'arrêt.
TextesCatalogue ListerImagesJpeg(const std::string& DossierRacine,
                                 const OptionsCatalogue& Options = {},
                                 const SuiviCatalogue* Suivi = nullptr);

// Profondeur la plus grande trouvée à partir d'un dossier (niveau de la passe : 0 pour la racine).
int CalculerProfondeurMax(const std::string& DossierCourant, int NiveauCourant);

bool EstImageJpeg(const std::string& NomFichier);

// Tri dans l'ordre de la locale de l'utilisateur, casse ignorée, par nom d'entrée.
void TrierListe(std::vector<std::string>& Liste);

}  // namespace catalogue
