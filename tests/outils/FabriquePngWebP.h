// Fabrication en mémoire de fichiers PNG et WebP d'essai, morceau par morceau, et lecture
// de la suite de leurs morceaux (pour vérifier ce qu'un outil a écrit). Rien n'est validé :
// de quoi écrire aussi des fichiers hostiles.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "outils/FabriqueJpeg.h"

namespace tests {

// ---- PNG ----
// Longueur (4, grand-boutiste), type, données, CRC.
Octets MorceauPng(std::string_view Type, const Octets& Donnees);
// La même, avec une longueur annoncée quelconque.
Octets MorceauPngBrut(std::uint32_t LongueurAnnoncee, std::string_view Type, const Octets& Donnees);
// Données d'un iTXt XMP ; compressé par zlib si demandé.
Octets TexteXmpPng(std::string_view Paquet, bool Compresse = false);
// Texte d'un profil écrit par ImageMagick : "\n", Nom, "\n", longueur en décimal (celle
// annoncée, ou la vraie), "\n", Bloc en hexadécimal, 72 chiffres par ligne.
std::string TexteProfil(std::string_view Nom, const Octets& Bloc,
                        std::int64_t LongueurAnnoncee = -1);
// Données d'un tEXt (ou d'un zTXt, le texte compressé) de mot-clé « Raw profile type Nom ».
Octets ProfilPng(std::string_view Nom, std::string_view Texte, bool Compresse);
// Flux zlib des octets.
Octets Compresser(const Octets& Donnees);
// Signature, IHDR d'une image 1×1, Avant, un IDAT de TailleIdat octets, Apres, IEND.
Octets ImagePng(const std::vector<Octets>& Avant, const std::vector<Octets>& Apres = {},
                std::size_t TailleIdat = 12);

// ---- WebP ----
// Code, taille (4, petit-boutiste), données, un octet nul après une taille impaire.
Octets MorceauRiff(std::string_view Code, const Octets& Donnees);
// "RIFF", taille du reste (la vraie, ou celle annoncée), "WEBP", morceaux.
Octets ImageWebP(const std::vector<Octets>& Morceaux, std::int64_t TailleAnnoncee = -1);
// Morceau "VP8 " de Taille octets quelconques.
Octets ImageVp8(std::size_t Taille = 10);

// ---- Lecture ----
struct MorceauLu {
    std::string Type;
    Octets Donnees;
};
// Morceaux d'un PNG (après la signature) ou d'un WebP (après l'en-tête RIFF), dans l'ordre,
// tant qu'ils tiennent dans le fichier.
std::vector<MorceauLu> MorceauxPng(const Octets& Fichier);
std::vector<MorceauLu> MorceauxWebP(const Octets& Fichier);
// Types dans l'ordre, séparés par des espaces : « IHDR iTXt eXIf IDAT IEND ».
std::string Types(const std::vector<MorceauLu>& Morceaux);

}  // namespace tests
