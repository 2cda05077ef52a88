// Parcours nu commun au plancher et au pair Exiv2 : chaque dossier est lu comme un
// catalogue le lit (passe de profondeur, puis parcours), pour que seules les images
// fassent la différence entre les mesures.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bancs {

struct EntreeBanc {
    std::string Nom;
    unsigned char Type = 0;  // d_type de readdir
};

// Appelée une fois par dossier lisible, son flux encore ouvert, avec ses images (*.jpg,
// *.jpeg, casse ignorée) triées par octets.
using TraiterDossier = std::function<void(int Descripteur, const std::string& Chemin,
                                          const std::vector<EntreeBanc>& Images)>;

struct BilanParcours {
    unsigned long long Dossiers = 0;
    unsigned long long Images = 0;
    int Profondeur = 0;
};

BilanParcours Parcourir(const std::string& Racine, const TraiterDossier& Traiter);

// Chemin d'une entrée sous un dossier, sans doubler "/".
std::string Joindre(const std::string& Dossier, const std::string& Nom);

}  // namespace bancs
