// Arborescences hostiles, construites ici pour le moteur (tests/catalogue) comme pour
// clicharbre-cli (tests/cli) : chaque niveau y vérifie ce que lui seul peut montrer.
// Chaque fonction construit son arbre dans le dossier temporaire et rend la racine à parcourir.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "outils/DossierTemporaire.h"

namespace tests {

// Date de modification de chaque image : 01/01/2020 00:00:00 UTC.
inline constexpr std::time_t DateDesImages = 1577836800;

// Un fichier daté de DateDesImages.
std::string CreerImage(const DossierTemporaire& Temp, const std::string& Relatif,
                       const std::string& Contenu = {});

// R/ici -> . ; R/lien -> vrai ; R/vrai/x.jpg ; R/vrai/ici -> . ; R/vrai/retour -> .. :
// un lien vers un dossier ordinaire et des liens vers des dossiers déjà sur la descente.
std::string ArbreLiensEnBoucle(const DossierTemporaire& Temp);

// haut/voisin.jpg ; haut/R/x.jpg ; haut/R/parent -> .. ; haut/R/absolu -> (chemin absolu de
// haut) : le parent de la racine, parcouru jusqu'au retour à la racine. Rend haut/R.
std::string ArbreLienVersLeParent(const DossierTemporaire& Temp);

// R/x.jpg ; R/noyau -> /sys ; R/sous/processus -> /proc ; R/sous/soi -> /proc/self.
std::string ArbreLiensVersLeNoyau(const DossierTemporaire& Temp);

// R/a.jpg ; R/ferme, sans aucun droit, qui contient cache.jpg et sous/plus. Le dossier
// temporaire et R sont ouverts à tous : le parcours tourne sous nobody, que root ne serait pas.
std::string ArbreDossierIllisible(const DossierTemporaire& Temp);

// Noms d'images hostiles : caractères de commande, séquences du terminal, octets hors UTF-8.
inline const std::string NomCommandes = "a\rb\nc\td\x1b[31m.jpg";
inline const std::string NomSequencesTerminal = "a\r\nb\tc\x1b[2J\x1b]0;titre\x07.jpg";
inline const std::string NomOctetsInvalides = "\xff\xfe.jpg";
inline const std::string NomUtf8Tronque = "\xc3\x28\xff.jpg";
inline const std::vector<std::string> NomsHostiles = {NomCommandes, NomSequencesTerminal,
                                                      NomOctetsInvalides, NomUtf8Tronque};

// R/ avec une image de chacun des NomsHostiles et R/normal.jpg.
std::string ArbreNomsHostiles(const DossierTemporaire& Temp);

// R/tube.jpg, un tube nommé ; R/zero.jpg, le périphérique /dev/zero (créé par root, sinon un
// lien vers lui, daté alors comme lui).
std::string ArbreTubeEtPeripherique(const DossierTemporaire& Temp);

// R/a.jpg ; R/parti.jpg, un lien sans cible : comme un fichier disparu entre le listage et
// la lecture de sa date.
std::string ArbreFichierDisparu(const DossierTemporaire& Temp);

// R/d/d/.../d (Niveaux dossiers d) puis fond.jpg au bout.
std::string ArbreProfond(const DossierTemporaire& Temp, int Niveaux);

// R/ avec des en-têtes hostiles : tronqué, APP1 plus long que le fichier, pas un JPEG, vide,
// IFD qui se désigne lui-même.
std::string ArbreEnTetesHostiles(const DossierTemporaire& Temp);

}  // namespace tests
