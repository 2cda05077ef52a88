#include "catalogue/entetes/FormatsImage.h"

#include <array>

#include "catalogue/entetes/ConteneurAvi.h"
#include "catalogue/entetes/ConteneurIsobmff.h"
#include "catalogue/entetes/ConteneurJxl.h"
#include "catalogue/entetes/ConteneurPng.h"
#include "catalogue/entetes/ConteneurQuickTime.h"
#include "catalogue/entetes/ConteneurRaf.h"
#include "catalogue/entetes/ConteneurTiff.h"
#include "catalogue/entetes/ConteneurWebP.h"
#include "catalogue/entetes/LecteurJpeg.h"
#include "catalogue/entetes/SignaturesContenu.h"
#include "catalogue/entetes/SourceOctets.h"

namespace catalogue {

namespace {

constexpr std::size_t Kio = 1024;

// Ces conteneurs se lisent de même pour la date et pour tous les champs.
template <EnTeteImage (*Parcours)(SourceOctets&)>
EnTeteImage QuelQueSoitLeBut(SourceOctets& Source, Lecture /*Mode*/) {
    return Parcours(Source);
}

// Premier read() : tout l'en-tête d'un JPEG ordinaire, dont les segments se suivent et se
// lisent d'un tenant jusqu'au budget ; pour les autres, assez pour les premières boîtes
// sans entrer dans les données de l'image. La meta d'un téléphone (12 Mpx en tuiles) fait
// moins de 4 Kio : 8 laissent de la marge sans lire loin dans mdat.
constexpr auto Familles = std::to_array<FamilleImage>({
    {FormatImage::Jpeg, "jpeg", "jpg jpeg", "JPEG", "", ParcourirSegmentsJpeg,
     SourceDescripteur::MorceauJpeg, BudgetLecture, Retenue::Toujours, CommenceCommeJpeg},
    {FormatImage::Isobmff, "isobmff", "heic heif hif avif cr3", "HEIC HEIF AVIF", "CR3",
     QuelQueSoitLeBut<ParcourirIsobmff>, 8 * Kio, 0, Retenue::TousFormats,
     CommenceCommeImageIsobmff},
    {FormatImage::Tiff, "tiff", "tif tiff dng cr2 nef nrw arw orf rw2 pef srw", "TIFF DNG",
     "CR2 NEF NRW ARW ORF RW2 PEF SRW", QuelQueSoitLeBut<ParcourirTiff>, 16 * Kio, 0,
     Retenue::TousFormats, CommenceCommeTiff},
    {FormatImage::Raf, "raf", "raf", "", "RAF", ParcourirRaf, 16 * Kio, 0, Retenue::TousFormats,
     CommenceCommeRaf},
    {FormatImage::Png, "png", "png", "PNG", "", ParcourirPng, 16 * Kio, 0, Retenue::TousFormats,
     CommenceCommePng},
    {FormatImage::WebP, "webp", "webp", "WebP", "", QuelQueSoitLeBut<ParcourirWebP>, 16 * Kio, 0,
     Retenue::TousFormats, CommenceCommeWebP},
    {FormatImage::QuickTime, "quicktime", "mov mp4 m4v 3gp 3g2", "MOV MP4 M4V 3GP 3G2", "",
     QuelQueSoitLeBut<ParcourirQuickTime>, 16 * Kio, 0, Retenue::Videos, CommenceCommeVideoIsobmff},
    {FormatImage::Avi, "avi", "avi", "AVI", "", QuelQueSoitLeBut<ParcourirAvi>, 16 * Kio, 0,
     Retenue::Videos, CommenceCommeAvi},
    {FormatImage::Jxl, "jxl", "jxl", "JXL", "", QuelQueSoitLeBut<ParcourirJxl>, 16 * Kio, 0,
     Retenue::TousFormats, CommenceCommeJxl},
});

constexpr bool DansLOrdreDeLEnumeration() {
    for (std::size_t I = 0; I < Familles.size(); ++I)
        if (static_cast<std::size_t>(Familles[I].Format) != I) return false;
    return true;
}
static_assert(DansLOrdreDeLEnumeration(), "une ligne par famille, dans l'ordre de FormatImage");

char EnMinuscule(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

bool MemeTexteSansCasse(std::string_view Minuscules, std::string_view Texte) {
    if (Minuscules.size() != Texte.size()) return false;
    for (std::size_t I = 0; I < Texte.size(); ++I)
        if (EnMinuscule(Texte[I]) != Minuscules[I]) return false;
    return true;
}

bool ParmiLesExtensions(std::string_view Extensions, std::string_view Suite) {
    while (!Extensions.empty()) {
        const std::size_t Espace = Extensions.find(' ');
        if (MemeTexteSansCasse(Extensions.substr(0, Espace), Suite)) return true;
        if (Espace == std::string_view::npos) break;
        Extensions.remove_prefix(Espace + 1);
    }
    return false;
}

}  // namespace

std::span<const FamilleImage> FamillesImage() { return Familles; }

const FamilleImage& FamilleDe(FormatImage Format) {
    const auto I = static_cast<std::size_t>(Format);
    return I < Familles.size() ? Familles[I] : Familles[0];
}

std::optional<FormatImage> FormatSelonNom(std::string_view Nom, bool Tous) {
    return FormatSelonNom(Nom, FormatsRetenus{Tous, Tous});
}

std::optional<FormatImage> FormatSelonNom(std::string_view Nom, FormatsRetenus Retenus) {
    // L'extension suit le dernier point du dernier élément du chemin.
    const std::size_t Point = Nom.rfind('.');
    const std::size_t Barre = Nom.rfind('/');
    if (Point == std::string_view::npos || (Barre != std::string_view::npos && Point < Barre))
        return std::nullopt;
    const std::string_view Suite = Nom.substr(Point + 1);
    if (Suite.empty()) return std::nullopt;
    for (const FamilleImage& Famille : Familles)
        if (ParmiLesExtensions(Famille.Extensions, Suite)) {
            if (!Retenus.Retient(Famille.RetenuePar)) return std::nullopt;
            return Famille.Format;
        }
    return std::nullopt;
}

std::optional<FormatImage> FormatSelonContenu(std::span<const std::uint8_t> Debut,
                                              FormatsRetenus Retenus, FormatImage SelonNom) {
    // Le plus souvent, le contenu est celui que le nom annonce : un seul essai.
    if (FamilleDe(SelonNom).Reconnaitre(Debut)) return SelonNom;
    for (const FamilleImage& Famille : Familles)
        if (Famille.Format != SelonNom && Retenus.Retient(Famille.RetenuePar) &&
            Famille.Reconnaitre(Debut))
            return Famille.Format;
    return std::nullopt;
}

}  // namespace catalogue
