// Formats d'image reconnus à l'extension du nom, et le conteneur qui porte leurs en-têtes.
#pragma once

#include <optional>
#include <string_view>

namespace catalogue {

// Une famille de conteneurs, un parcours d'en-tête par famille.
enum class FormatImage {
    Jpeg,     // .jpg .jpeg
    Isobmff,  // HEIC, HEIF, AVIF, CR3
    Tiff,     // TIFF, DNG et les bruts qui en dérivent
    Raf,      // Fujifilm : un JPEG inclus porte les métadonnées
    Png,
    WebP,
};

// Le format d'un nom selon son extension, toute casse ; rien pour un nom qui n'est pas
// celui d'une image retenue. Sans TousFormats, seul le JPEG l'est.
std::optional<FormatImage> FormatSelonNom(std::string_view Nom, bool TousFormats);

}  // namespace catalogue
