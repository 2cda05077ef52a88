// Fabrication en mémoire de vidéos d'essai, boîte par boîte (QuickTime, MP4) ou bloc par bloc
// (AVI) : rien n'est validé, de quoi écrire aussi des fichiers hostiles.
//
//   auto Video = tests::Concatener({tests::Ftyp("qt  "), tests::Moov({tests::Mvhd(0, S)})});
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "outils/FabriqueIsobmff.h"
#include "outils/FabriqueJpeg.h"

namespace tests {

// moov et ses filles.
Octets Moov(const std::vector<Octets>& Filles);
// mvhd : creation_time sur 32 bits (version 0) ou 64 (version 1), le reste à zéro.
Octets Mvhd(std::uint8_t Version, std::uint64_t Creation);
// meta à la façon d'Apple (hdlr mdta, keys, ilst) avec la seule clé de la date de création.
Octets MetaApple(std::string_view Date);
// udta et ses filles.
Octets Udta(const std::vector<Octets>& Filles);
// ©day des données d'utilisateur : taille, langue, texte.
Octets JourUdta(std::string_view Texte);
// meta pleine (hdlr mdir) avec ilst/©day/data, comme iTunes l'écrit dans udta.
Octets MetaJourIlst(std::string_view Texte);
// Boîte uuid du XMP, et la boîte XMP_ de udta.
Octets UuidXmp(std::string_view Paquet);
Octets XmpUdta(std::string_view Paquet);

// AVI : "RIFF", taille, "AVI ", puis les blocs donnés ; un bloc et une liste LIST.
Octets Avi(const std::vector<Octets>& Blocs);
Octets BlocAvi(std::string_view Code, const Octets& Donnees);
Octets ListeAvi(std::string_view Type, const std::vector<Octets>& Blocs);

}  // namespace tests
