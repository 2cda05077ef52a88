// La table des formats d'image : pour chaque famille de conteneurs, ses extensions, son
// parcours d'en-tête, son premier read(), sa cible de fuzz. Tout ce qui dépend de la
// famille la lit ici.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "catalogue/entetes/EnTeteImage.h"

namespace catalogue {

class SourceOctets;

// Une famille de conteneurs, un parcours d'en-tête par famille. Un octet : l'arbre en
// mémoire le garde pour chaque image.
enum class FormatImage : std::uint8_t {
    Jpeg,
    Isobmff,  // HEIC, HEIF, AVIF, CR3
    Tiff,     // TIFF, DNG et les bruts qui en dérivent
    Raf,      // Fujifilm : un JPEG inclus porte les métadonnées
    Png,
    WebP,
    QuickTime,  // MOV, MP4, M4V, 3GP, 3G2 : les vidéos de la famille ISOBMFF
    Avi,
    Jxl,  // JPEG XL
};

// Ce qui fait cataloguer une famille : rien (le JPEG), --tous-formats, ou --videos.
enum class Retenue { Toujours, TousFormats, Videos };

// Les familles qu'un parcours catalogue, selon ses options.
struct FormatsRetenus {
    bool TousFormats = false;
    bool Videos = false;

    bool Retient(Retenue R) const {
        return R == Retenue::Toujours || (R == Retenue::TousFormats && TousFormats) ||
               (R == Retenue::Videos && Videos);
    }
};

struct FamilleImage {
    FormatImage Format;
    // En minuscules : la cible de fuzz, le dossier de ses régressions (Familles.cmake).
    std::string_view Nom;
    // En minuscules, sans le point, séparées par une espace ; reconnues en toute casse.
    std::string_view Extensions;
    // Les noms que l'aide, le README, les manuels et la description du paquet en donnent,
    // séparés par une espace : ses images, puis ses fichiers bruts d'appareil photo.
    std::string_view Appellations;
    std::string_view Bruts;
    EnTeteImage (*Parcourir)(SourceOctets&, Lecture);
    // Premier read() d'un fichier de la famille.
    std::size_t Morceau;
    // Au-delà, une lecture se fait à part (SourceDescripteur) ; 0 : un Morceau.
    std::size_t Saut;
    Retenue RetenuePar;
    // Vrai quand les premiers octets d'un fichier sont ceux de la famille.
    bool (*Reconnaitre)(std::span<const std::uint8_t> Debut);
};

// Toutes les familles, dans l'ordre de l'énumération.
std::span<const FamilleImage> FamillesImage();
const FamilleImage& FamilleDe(FormatImage Format);

// Le format d'un nom selon son extension, toute casse ; rien pour un nom qui n'est pas
// celui d'une famille retenue.
std::optional<FormatImage> FormatSelonNom(std::string_view Nom, FormatsRetenus Retenus);
// Tous : toutes les familles (images et vidéos) ; sinon, le JPEG seul.
std::optional<FormatImage> FormatSelonNom(std::string_view Nom, bool Tous);

// La famille que les premiers octets d'un fichier reconnaissent, parmi celles que le parcours
// retient et celle de son nom ; rien quand aucune ne les reconnaît.
std::optional<FormatImage> FormatSelonContenu(std::span<const std::uint8_t> Debut,
                                              FormatsRetenus Retenus, FormatImage SelonNom);

}  // namespace catalogue
