// Types que les parties du moteur et ses appelants partagent : progression, suivi, réglages
// et textes d'un parcours. Aucune partie n'inclut la porte d'entrée (Catalogue.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "catalogue/dates/ParametresFormat.h"

namespace catalogue {

// Deux passes : la première trouve et liste les dossiers (profondeur), la seconde lit les
// images.
struct Progression {
    enum class Passe { Profondeur, Lecture };
    Passe Etape = Passe::Profondeur;
    std::uint64_t DossiersTrouves = 0;
    std::uint64_t DossiersLus = 0;
    // Dossiers de l'arbre, connus à la fin de la passe de profondeur.
    std::uint64_t DossiersTotal = 0;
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
    // Format pris de la locale de l'utilisateur par le parcours même, pendant que l'arbre se
    // liste, et seulement s'il a du contenu : les motifs d'ICU coûtent quelques millisecondes.
    bool FormatDeLaLocale = false;
    // Fils qui lisent dossiers et images : 0, le moteur choisit ; 1, tout se fait sur le fil
    // appelant. Les textes sont les mêmes quel que soit leur nombre.
    std::size_t FilsDeLecture = 0;
    // Les images de tous les formats reconnus, et non seulement les JPEG.
    bool TousFormats = false;
    // Les vidéos aussi (MOV, MP4, AVI...), chacune à la place qu'aurait un JPEG du même nom.
    bool Videos = false;
    // Pour une image dont l'en-tête ne donne aucune date : une annexe XMP, un JSON de Google
    // Takeout, puis une date écrite dans son nom, avant la date du fichier.
    bool Annexes = false;
    // La liste et le CSV disent d'où vient chaque date (le JSON le dit toujours).
    bool Source = false;
    // Donner aussi l'entrée de chaque ligne de la liste (pour la fenêtre).
    bool EntreesDesLignes = false;
    // La base de l'index des dates lues (CheminIndexParDefaut) ; vide : aucun index, rien n'est
    // lu ni écrit. Un fichier inchangé depuis qu'il y est noté n'est pas ouvert ; les textes
    // sont ceux d'un parcours sans index.
    std::string CheminIndex;
    // Pour les essais : appelée avant la lecture de chaque image, sur le fil qui la lit.
    std::function<void()> AvantLectureImage;
    // Pour les essais : l'index lu avant que les dossiers sous la racine ne se listent ; chacun
    // y est alors daté dès son listage, sans attendre ses lots.
    bool IndexAvantLesDossiers = false;
};

// Ce que rend un parcours : la liste arborescente et le texte CSV, lignes finies par CR LF.
struct TextesCatalogue {
    std::string TXT;
    std::string CSV;
    // Avec OptionsCatalogue::EntreesDesLignes : l'entrée de chaque ligne de TXT (SortieEntrees).
    std::string Entrees;
};

}  // namespace catalogue
