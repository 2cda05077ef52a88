// Fabrication en mémoire de fichiers JPEG d'essai : segments EXIF, IPTC et XMP choisis,
// puis début de l'image compressée. Rien n'est validé : de quoi écrire aussi des fichiers
// hostiles, pièce par pièce.
//
//   auto Image = tests::ImageJpeg({
//       tests::SegmentExif({tests::Ascii(36867, "2008:05:30 15:56:01")}),
//       tests::SegmentIptc({{55, "20080530"}, {60, "155601+0200"}}),
//       tests::SegmentXmp(tests::PaquetXmp({{"xmp:CreateDate", "2008-05-30T15:56:01"}})),
//   });
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tests {

using Octets = std::vector<std::uint8_t>;

// Conversions pour écrire un fichier (DossierTemporaire::CreerFichier prend un texte).
Octets OctetsDe(std::string_view Texte);
std::string TexteDe(const Octets& Donnees);
Octets Concatener(std::initializer_list<Octets> Morceaux);

// ---- Segments ----
// FF Marqueur, longueur sur 2 octets (elle-même comprise), Contenu. Longueur fausse
// possible avec SegmentBrut, qui écrit LongueurAnnoncee telle quelle.
Octets Segment(std::uint8_t Marqueur, const Octets& Contenu);
Octets SegmentBrut(std::uint8_t Marqueur, std::uint16_t LongueurAnnoncee, const Octets& Contenu);

// APP2 de Taille octets de remplissage, comme un profil ICC.
Octets SegmentRemplissage(std::size_t Taille);

Octets DebutImage();  // SOI : FF D8
// SOS minimal, quelques octets d'image compressée (aucun FF), EOI.
Octets FinImage();
// SOI, les segments dans l'ordre, FinImage().
Octets ImageJpeg(std::initializer_list<Octets> Segments);
Octets ImageJpeg(const std::vector<Octets>& Segments);

// ---- EXIF ----
enum class OrdreOctets { PetitBoutiste /* "II" */, GrandBoutiste /* "MM" */ };

// Entrée de l'IFD Exif ; Valeur est écrite octet pour octet (Nombre = sa taille).
struct EtiquetteExif {
    std::uint16_t Numero;
    std::string Valeur;
    std::uint16_t Type = 2;  // ASCII
};
// Texte ASCII terminé par son NUL, comme l'écrivent les appareils.
EtiquetteExif Ascii(std::uint16_t Numero, std::string_view Texte);

// Bloc TIFF : en-tête, IFD0 avec le seul pointeur 34665, IFD Exif avec les étiquettes
// dans l'ordre donné ; les valeurs de plus de 4 octets suivent l'IFD Exif.
Octets BlocTiff(const std::vector<EtiquetteExif>& Etiquettes,
                OrdreOctets Ordre = OrdreOctets::PetitBoutiste);
// APP1 "Exif\0\0" suivi du bloc.
Octets SegmentExif(const Octets& Bloc);
Octets SegmentExif(const std::vector<EtiquetteExif>& Etiquettes,
                   OrdreOctets Ordre = OrdreOctets::PetitBoutiste);

// Pièces d'un bloc TIFF fait à la main.
Octets Entier16(std::uint16_t Valeur, OrdreOctets Ordre);
Octets Entier32(std::uint32_t Valeur, OrdreOctets Ordre);
// "II*\0" ou "MM\0*" et le décalage de l'IFD0.
Octets EnTeteTiff(OrdreOctets Ordre, std::uint32_t DecalageIfd0 = 8);
struct EntreeIfd {
    std::uint16_t Etiquette;
    std::uint16_t Type;
    std::uint32_t Nombre;
    std::uint32_t Valeur;  // valeur en place ou décalage
};
// Nombre d'entrées (NombreAnnonce, par défaut leur nombre réel), entrées, IFD suivant.
Octets Ifd(const std::vector<EntreeIfd>& Entrees, OrdreOctets Ordre, std::uint32_t Suivant = 0,
           int NombreAnnonce = -1);

// ---- IPTC ----
struct JeuIptc {
    std::uint8_t Numero;  // 55 : date, 60 : heure
    std::string Valeur;
    std::uint8_t Enregistrement = 2;
};
// Jeux 0x1C, enregistrement, numéro, longueur, valeur.
Octets BlocIptc(const std::vector<JeuIptc>& Jeux);
// Ressource "8BIM", nom vide, taille, données complétées à une taille paire.
Octets RessourcePhotoshop(std::uint16_t Identifiant, const Octets& Donnees);
// APP13 "Photoshop 3.0\0" suivi des ressources.
Octets SegmentPhotoshop(const Octets& Ressources);
// APP13 avec une seule ressource 0x0404 portant ces jeux.
Octets SegmentIptc(const std::vector<JeuIptc>& Jeux);

// ---- XMP ----
enum class FormeXmp { Attribut, Element };
// Nom préfixé "xmp:" (http://ns.adobe.com/xap/1.0/) ou "exif:" (http://ns.adobe.com/exif/1.0/) ;
// Valeur insérée telle quelle dans le XML.
struct ProprieteXmp {
    std::string Nom;
    std::string Valeur;
};
// Paquet complet (xpacket, x:xmpmeta, rdf:RDF, un rdf:Description).
std::string PaquetXmp(const std::vector<ProprieteXmp>& Proprietes,
                      FormeXmp Forme = FormeXmp::Attribut);
// APP1 "http://ns.adobe.com/xap/1.0/\0" suivi du paquet.
Octets SegmentXmp(std::string_view Paquet);
// APP1 d'XMP étendu : signature, GUID de 32 caractères, taille totale, décalage, morceau.
Octets SegmentXmpEtendu(std::string_view Morceau, std::uint32_t TailleTotale,
                        std::uint32_t Decalage);

}  // namespace tests
