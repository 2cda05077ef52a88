// Fabrication en mémoire de fichiers ISOBMFF d'essai (HEIF, CR3) : boîtes et éléments choisis,
// rien n'est validé, de quoi écrire aussi des fichiers hostiles.
//
//   auto Image = tests::ImageHeif({{"Exif", tests::DonneesExif(tests::BlocTiff(Etiquettes))}});
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "outils/FabriqueJpeg.h"

namespace tests {

// Taille sur 32 bits, type, contenu.
Octets Boite(std::string_view Type, const Octets& Contenu);
// Taille annoncée écrite telle quelle (0 : jusqu'à la fin).
Octets BoiteAnnoncee(std::uint32_t Taille, std::string_view Type, const Octets& Contenu);
// Taille 1 suivie de la taille sur 64 bits annoncée.
Octets BoiteGrande(std::uint64_t Taille, std::string_view Type, const Octets& Contenu);
// Boîte pleine : version et drapeaux avant le contenu.
Octets BoitePleine(std::string_view Type, std::uint8_t Version, const Octets& Contenu);
Octets Entier64(std::uint64_t Valeur);
Octets Ftyp(std::string_view Marque = "heic");

// Données d'un élément Exif : décalage sur 4 octets, "Exif\0\0", bloc TIFF.
Octets DonneesExif(const Octets& BlocTiff);

struct ElementHeif {
    std::string Type;            // "Exif", "mime", "hvc1"
    Octets Donnees;              // dans mdat, ou dans idat
    std::string TypeContenu;     // d'un élément mime
    bool DansIdat = false;       // méthode de construction 1
    std::uint32_t Morceaux = 1;  // étendues où les données sont coupées
};

// Les boîtes d'une meta, mdat commençant à DebutMdat, pour les cas qui la défont.
struct PiecesHeif {
    Octets Iinf;
    Octets Iloc;
    Octets Idat;  // contenu de idat
    Octets Mdat;  // contenu de mdat
};
PiecesHeif PiecesMeta(const std::vector<ElementHeif>& Elements, std::size_t DebutMdat,
                      std::uint32_t VersionIloc = 1);

// meta : hdlr, les boîtes données, idat s'il a un contenu.
Octets MetaHeif(const PiecesHeif& Pieces);

// ftyp, meta (hdlr, iinf en infe version 2, iloc, idat), mdat avec les données des éléments ;
// identifiants 1, 2...
Octets ImageHeif(const std::vector<ElementHeif>& Elements, std::uint32_t VersionIloc = 1);

// Bloc TIFF dont le premier IFD est l'IFD Exif, comme le CMT2 d'un CR3 : DateTimeOriginal
// après l'IFD, SubSecTimeOriginal (3 caractères au plus) en place.
Octets BlocCmt2(std::string_view Date, std::string_view FractionSecondes);

// ftyp "crx ", moov avec la boîte uuid de Canon (CMT1 vide, CMT2), uuid du XMP, mdat.
Octets ImageCr3(const Octets& Cmt2, std::string_view Xmp);

}  // namespace tests
