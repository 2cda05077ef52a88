#include "catalogue/entetes/SignaturesContenu.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace catalogue {

namespace {

using Octets = std::span<const std::uint8_t>;

// Les octets [Place, Place + Texte.size()) sont ceux du texte.
bool Porte(Octets Debut, std::size_t Place, std::string_view Texte) {
    if (Place > Debut.size() || Texte.size() > Debut.size() - Place) return false;
    return std::equal(Texte.begin(), Texte.end(),
                      Debut.begin() + static_cast<std::ptrdiff_t>(Place),
                      [](char C, std::uint8_t O) { return static_cast<std::uint8_t>(C) == O; });
}

bool PorteLUn(Octets Debut, std::size_t Place, std::span<const std::string_view> Textes) {
    return std::any_of(Textes.begin(), Textes.end(),
                       [&](std::string_view Texte) { return Porte(Debut, Place, Texte); });
}

using namespace std::string_view_literals;

// Marques de boîte ftyp. Les génériques d'ISO (isom, iso2...) disent une vidéo : un HEIF
// qui les cite cite aussi une marque d'image, qui l'emporte.
constexpr std::array MarquesImage = {"heic"sv, "heix"sv, "heim"sv, "heis"sv, "hevc"sv, "hevx"sv,
                                     "hevm"sv, "hevs"sv, "mif1"sv, "mif2"sv, "msf1"sv, "miaf"sv,
                                     "avif"sv, "avis"sv, "avio"sv, "crx "sv};
constexpr std::array MarquesVideo = {"qt  "sv, "isom"sv, "iso2"sv, "iso3"sv, "iso4"sv, "iso5"sv,
                                     "iso6"sv, "mp41"sv, "mp42"sv, "avc1"sv, "3gp"sv,  "3g2"sv,
                                     "M4V "sv, "M4VH"sv, "M4VP"sv, "M4A "sv, "mmp4"sv, "MSNV"sv,
                                     "XAVC"sv, "f4v "sv, "dash"sv};
// Un MOV d'avant ftyp commence directement par l'une de ces boîtes.
constexpr std::array BoitesSansFtyp = {"moov"sv, "mdat"sv, "wide"sv, "free"sv, "skip"sv};

enum class Nature { Aucune, Image, Video };

constexpr std::size_t TailleFtypMax = 4096;

Nature NatureDeLaMarque(Octets Debut, std::size_t Place) {
    if (PorteLUn(Debut, Place, MarquesImage)) return Nature::Image;
    if (PorteLUn(Debut, Place, MarquesVideo)) return Nature::Video;
    return Nature::Aucune;
}

// La marque principale décide ; sinon une marque compatible d'image, sinon de vidéo. Seules
// les marques de la boîte, dans ce qui est lu, comptent.
Nature NatureIsobmff(Octets Debut) {
    if (Debut.size() < 8) return Nature::Aucune;
    const std::size_t TailleBoite = std::size_t{Debut[0]} << 24 | std::size_t{Debut[1]} << 16 |
                                    std::size_t{Debut[2]} << 8 | Debut[3];
    // La taille de la première boîte tient dans ses premiers octets : une boîte de moins de
    // 16 Mio commence par un zéro, ce qu'aucune autre signature (FF D8, II, MM, RIFF...) ne
    // fait ; ftyp, quelques marques, tient en 4 Kio.
    if (Debut[0] != 0) return Nature::Aucune;
    if (!Porte(Debut, 4, "ftyp"))
        return PorteLUn(Debut, 4, BoitesSansFtyp) ? Nature::Video : Nature::Aucune;
    if (TailleBoite != 0 && (TailleBoite < 12 || TailleBoite > TailleFtypMax))
        return Nature::Aucune;
    const Nature Principale = NatureDeLaMarque(Debut, 8);
    if (Principale != Nature::Aucune) return Principale;
    // Une taille nulle : la boîte va jusqu'à la fin du fichier.
    const std::size_t Fin = TailleBoite == 0 ? Debut.size() : std::min(TailleBoite, Debut.size());
    bool Video = false;
    for (std::size_t Place = 16; Place + 4 <= Fin; Place += 4) {
        const Nature Compatible = NatureDeLaMarque(Debut, Place);
        if (Compatible == Nature::Image) return Nature::Image;
        Video = Video || Compatible == Nature::Video;
    }
    return Video ? Nature::Video : Nature::Aucune;
}

}  // namespace

// Le marqueur de début d'image seul, comme le parcours JPEG l'a toujours demandé.
bool CommenceCommeJpeg(Octets Debut) { return Porte(Debut, 0, "\xFF\xD8"); }

bool CommenceCommeTiff(Octets Debut) {
    constexpr std::array Signatures = {"II*\0"sv, "MM\0*"sv, "II+\0"sv, "MM\0+"sv,
                                       "IIRO"sv,  "IIRS"sv,  "MMOR"sv,  "IIU\0"sv};
    return PorteLUn(Debut, 0, Signatures);
}

bool CommenceCommeRaf(Octets Debut) { return Porte(Debut, 0, "FUJIFILMCCD-RAW"); }

bool CommenceCommePng(Octets Debut) { return Porte(Debut, 0, "\x89PNG\r\n\x1A\n"); }

bool CommenceCommeWebP(Octets Debut) { return Porte(Debut, 0, "RIFF") && Porte(Debut, 8, "WEBP"); }

bool CommenceCommeAvi(Octets Debut) { return Porte(Debut, 0, "RIFF") && Porte(Debut, 8, "AVI "); }

// Le flux nu (FF 0A) ou le conteneur (boîte de signature "JXL ").
bool CommenceCommeJxl(Octets Debut) {
    return Porte(Debut, 0, "\xFF\x0A") || Porte(Debut, 0, "\0\0\0\x0CJXL \r\n\x87\n"sv);
}

bool CommenceCommeImageIsobmff(Octets Debut) { return NatureIsobmff(Debut) == Nature::Image; }

bool CommenceCommeVideoIsobmff(Octets Debut) { return NatureIsobmff(Debut) == Nature::Video; }

}  // namespace catalogue
