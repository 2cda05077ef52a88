#include "catalogue/entetes/FormatsImage.h"

#include <array>
#include <cstddef>

namespace catalogue {

namespace {

struct Extension {
    std::string_view Texte;  // en minuscules, sans le point
    FormatImage Format;
};

constexpr std::array<Extension, 21> Extensions = {{
    {"jpg", FormatImage::Jpeg},     {"jpeg", FormatImage::Jpeg},   {"heic", FormatImage::Isobmff},
    {"heif", FormatImage::Isobmff}, {"hif", FormatImage::Isobmff}, {"avif", FormatImage::Isobmff},
    {"cr3", FormatImage::Isobmff},  {"tif", FormatImage::Tiff},    {"tiff", FormatImage::Tiff},
    {"dng", FormatImage::Tiff},     {"cr2", FormatImage::Tiff},    {"nef", FormatImage::Tiff},
    {"nrw", FormatImage::Tiff},     {"arw", FormatImage::Tiff},    {"orf", FormatImage::Tiff},
    {"rw2", FormatImage::Tiff},     {"pef", FormatImage::Tiff},    {"srw", FormatImage::Tiff},
    {"raf", FormatImage::Raf},      {"png", FormatImage::Png},     {"webp", FormatImage::WebP},
}};

// Plus longue extension du tableau : une plus longue n'y est pas.
constexpr std::size_t ExtensionMax = 4;

char EnMinuscule(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

}  // namespace

std::optional<FormatImage> FormatSelonNom(std::string_view Nom, bool TousFormats) {
    // L'extension suit le dernier point du dernier élément du chemin.
    const std::size_t Point = Nom.rfind('.');
    const std::size_t Barre = Nom.rfind('/');
    if (Point == std::string_view::npos || (Barre != std::string_view::npos && Point < Barre))
        return std::nullopt;
    const std::string_view Suite = Nom.substr(Point + 1);
    if (Suite.size() > ExtensionMax) return std::nullopt;
    std::array<char, ExtensionMax> Minuscules{};
    for (std::size_t I = 0; I < Suite.size(); ++I) Minuscules[I] = EnMinuscule(Suite[I]);
    const std::string_view Texte(Minuscules.data(), Suite.size());
    for (const Extension& E : Extensions)
        if (E.Texte == Texte) {
            if (!TousFormats && E.Format != FormatImage::Jpeg) return std::nullopt;
            return E.Format;
        }
    return std::nullopt;
}

}  // namespace catalogue
