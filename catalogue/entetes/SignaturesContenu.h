// Les premiers octets de chaque famille de conteneurs : c'est le contenu d'un fichier, non
// son extension, qui choisit le parcours qui le lit.
#pragma once

#include <cstdint>
#include <span>

namespace catalogue {

// Chacune reconnaît sa famille sur le début du fichier, quelle que soit sa longueur : un
// début trop court pour la signature n'est pas reconnu.
bool CommenceCommeJpeg(std::span<const std::uint8_t> Debut);
// TIFF, BigTIFF et les bruts qui en dérivent (ORF, RW2).
bool CommenceCommeTiff(std::span<const std::uint8_t> Debut);
bool CommenceCommeRaf(std::span<const std::uint8_t> Debut);
bool CommenceCommePng(std::span<const std::uint8_t> Debut);
bool CommenceCommeWebP(std::span<const std::uint8_t> Debut);
bool CommenceCommeAvi(std::span<const std::uint8_t> Debut);
// JPEG XL : flux nu ou conteneur.
bool CommenceCommeJxl(std::span<const std::uint8_t> Debut);
// Une boîte ftyp dont les marques disent une image (HEIF, AVIF, CR3)...
bool CommenceCommeImageIsobmff(std::span<const std::uint8_t> Debut);
// ... ou une vidéo (MP4, MOV, 3GP), y compris un vieux MOV sans ftyp.
bool CommenceCommeVideoIsobmff(std::span<const std::uint8_t> Debut);

}  // namespace catalogue
