// Paquet XMP, lu avec expat.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "catalogue/entetes/ChampsDates.h"

namespace catalogue {

// Vrai quand les champs lus suffisent à la date que l'on cherche : le reste du paquet ne la
// changerait pas.
using ArretSurChamps = std::function<bool(const ChampsDates& Champs)>;

// Paquet XMP : ajoute à Champs le xmp:CreateDate et l'exif:DateTimeOriginal qui y manquent,
// rien si le paquet est refusé. Avec ArretSur, la lecture s'arrête dès que cette lecture
// donne une date des valeurs du paquet ; vrai quand elle s'est arrêtée ainsi, avant la fin :
// une lecture entière peut ensuite compléter les champs.
bool LirePaquetXmp(std::span<const std::uint8_t> Paquet, ChampsDates& Champs,
                   const ArretSurChamps& ArretSur = nullptr);

// Fichier XMP à part (NOM.xmp à côté d'une image) : les mêmes champs, et photoshop:DateCreated ;
// rien quand sa racine n'est pas x:xmpmeta ou rdf:RDF, ou qu'il est refusé comme un paquet.
void LireAnnexeXmp(std::span<const std::uint8_t> Fichier, ChampsDates& Champs);

}  // namespace catalogue
