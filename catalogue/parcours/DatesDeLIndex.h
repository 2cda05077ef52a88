// Les images qu'un index connaît telles qu'elles sont : un stat chacune, sans les ouvrir. Le
// listage d'un dossier s'en sert quand l'index est déjà lu, sinon le lot qui lit ses images.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "catalogue/dates/DateTrouvee.h"
#include "catalogue/index/InstantaneIndex.h"
#include "catalogue/parcours/ArbreEnMemoire.h"

namespace catalogue {

// La date de l'image Nom quand le fichier est celui que l'index a vu (un lien suivi comme
// l'ouverture le suivrait) : celle de son en-tête, ou celle du fichier quand l'en-tête n'en a
// pas. Rien : elle est à lire. Revue devient vrai quand sa date de dernière vue est à refaire.
std::optional<std::optional<DateTrouvee>> DateDansLIndex(int Dossier, const char* Nom,
                                                         unsigned char Type,
                                                         const EntreesDuDossier& Connues,
                                                         const InstantaneIndex& Index, bool& Revue);

// Ce que l'index a donné des images d'un dossier dès son listage, une place par image dans
// l'ordre de l'arbre ; les autres sont à lire.
struct ConnuesDuDossier {
    std::vector<std::optional<DateTrouvee>> Dates;
    std::vector<unsigned char> Connues;  // 1 : datée par l'index
    std::size_t Nombre = 0;              // de 1
};

// Les images (triées) d'un dossier ouvert que l'index connaît ; rien quand il n'en connaît
// aucune. Notes reçoit le dossier et les images dont la dernière vue est à refaire.
std::shared_ptr<const ConnuesDuDossier> ConnuesDansLIndex(int Dossier, const std::string& Chemin,
                                                          std::span<const ImageListee> Images,
                                                          const InstantaneIndex& Index,
                                                          NotesDuDossier& Notes);

}  // namespace catalogue
