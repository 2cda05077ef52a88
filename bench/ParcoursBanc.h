// Parcours nu commun au plancher et au pair Exiv2 : chaque dossier est lu comme un
// catalogue le lit (passe de profondeur, puis parcours, avec le listage du moteur), pour
// que seules les images fassent la différence entre les mesures.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "catalogue/systeme/ListageDossier.h"

namespace bancs {

// Appelée une fois par dossier lisible, son flux encore ouvert, avec ses images (*.jpg,
// *.jpeg, casse ignorée) triées par octets.
using TraiterDossier = std::function<void(int Descripteur, const std::string& Chemin,
                                          const std::vector<catalogue::EntreeDossier>& Images)>;

struct BilanParcours {
    unsigned long long Dossiers = 0;
    unsigned long long Images = 0;
    int Profondeur = 0;
};

BilanParcours Parcourir(const std::string& Racine, const TraiterDossier& Traiter);

}  // namespace bancs
