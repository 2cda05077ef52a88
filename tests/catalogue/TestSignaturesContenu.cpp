// Les signatures de la table des formats : chaque famille se reconnaît à ses premiers
// octets, une seule à la fois, et un début trop court n'est celui d'aucune.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/entetes/FormatsImage.h"
#include "outils/FabriqueJpeg.h"
#include "outils/Photos.h"

namespace {

using catalogue::FamillesImage;
using catalogue::FormatImage;
using catalogue::FormatSelonContenu;
using catalogue::FormatsRetenus;
using tests::Octets;
using tests::OctetsDe;
namespace fs = std::filesystem;

// Le premier read() d'un fichier, au plus.
Octets DebutDuFichier(const fs::path& Chemin, std::size_t Taille = 16 * 1024) {
    std::ifstream Flux(Chemin, std::ios::binary);
    Octets Lus(Taille);
    Flux.read(reinterpret_cast<char*>(Lus.data()), static_cast<std::streamsize>(Taille));
    Lus.resize(static_cast<std::size_t>(Flux.gcount()));
    return Lus;
}

// Les familles qui reconnaissent ces octets.
std::vector<FormatImage> Reconnues(const Octets& Debut) {
    std::vector<FormatImage> Familles;
    for (const auto& Famille : FamillesImage())
        if (Famille.Reconnaitre(Debut)) Familles.push_back(Famille.Format);
    return Familles;
}

std::vector<FormatImage> Seule(std::optional<FormatImage> Format) {
    return Format ? std::vector<FormatImage>{*Format} : std::vector<FormatImage>{};
}

// Chaque fichier d'essai est reconnu par la famille de son extension, et par elle seule ;
// le NEF qui est un JPEG, par le JPEG.
TEST(SignaturesContenu, FichiersReelsReconnusParLeurSeuleFamille) {
    SAUTER_SANS_FORMATS();
    SAUTER_SANS_PHOTOS();
    const std::map<std::string, FormatImage> Deguises = {
        {"mei_nef_Issue_247-1.nef", FormatImage::Jpeg}};
    int Vus = 0;
    for (const char* Racine : {CLICHARBRE_FORMATS, CLICHARBRE_PHOTOS})
        for (const auto& Entree : fs::recursive_directory_iterator(Racine)) {
            if (!Entree.is_regular_file()) continue;
            const std::string Nom = Entree.path().filename().string();
            auto Attendue = catalogue::FormatSelonNom(Nom, true);
            if (!Attendue) continue;
            if (const auto Deguise = Deguises.find(Nom); Deguise != Deguises.end())
                Attendue = Deguise->second;
            EXPECT_EQ(Reconnues(DebutDuFichier(Entree.path())), Seule(Attendue)) << Entree.path();
            ++Vus;
        }
    EXPECT_GT(Vus, 0);
}

Octets Ftyp(std::string_view Principale, const std::vector<std::string_view>& Compatibles = {},
            std::optional<std::uint32_t> TailleAnnoncee = std::nullopt) {
    Octets Marques = OctetsDe(Principale);
    const Octets Version(4, 0);
    Marques.insert(Marques.end(), Version.begin(), Version.end());
    for (std::string_view M : Compatibles) {
        const Octets Marque = OctetsDe(M);
        Marques.insert(Marques.end(), Marque.begin(), Marque.end());
    }
    // La marque principale seule : la boîte s'arrête après elle.
    if (Compatibles.empty()) Marques.resize(4);
    const auto Taille = TailleAnnoncee.value_or(static_cast<std::uint32_t>(Marques.size() + 8));
    return tests::Concatener(
        {tests::Entier32(Taille, tests::OrdreOctets::GrandBoutiste), OctetsDe("ftyp"), Marques});
}

struct CasDebut {
    const char* Quoi;
    Octets Debut;
    std::optional<FormatImage> Famille;
    // Octets de tête qui décident ; 0 : tous. Moins, et aucune famille ne se reconnaît.
    std::size_t Signature = 0;
};

std::vector<CasDebut> CasFabriques() {
    using std::string_view_literals::operator""sv;
    return {
        {"JPEG", OctetsDe("\xFF\xD8"), FormatImage::Jpeg},
        // Le parcours JPEG décide de ce qui suit le marqueur de début, comme avant.
        {"SOI sans marqueur derrière", OctetsDe("\xFF\xD8\x00\xFF\xE1"sv), FormatImage::Jpeg, 2},
        {"TIFF petit-boutiste", OctetsDe("II*\0"sv), FormatImage::Tiff},
        {"TIFF grand-boutiste", OctetsDe("MM\0*"sv), FormatImage::Tiff},
        {"BigTIFF petit-boutiste", OctetsDe("II+\0"sv), FormatImage::Tiff},
        {"BigTIFF grand-boutiste", OctetsDe("MM\0+"sv), FormatImage::Tiff},
        {"ORF", OctetsDe("IIRO"), FormatImage::Tiff},
        {"ORF (SP-350)", OctetsDe("IIRS"), FormatImage::Tiff},
        {"ORF grand-boutiste", OctetsDe("MMOR"), FormatImage::Tiff},
        {"RW2", OctetsDe("IIU\0"sv), FormatImage::Tiff},
        {"TIFF de nombre magique faux", OctetsDe("II*\1"sv), std::nullopt},
        {"RAF", OctetsDe("FUJIFILMCCD-RAW"), FormatImage::Raf},
        {"PNG", OctetsDe("\x89PNG\r\n\x1A\n"), FormatImage::Png},
        {"WebP", OctetsDe("RIFF\x10\0\0\0WEBP"sv), FormatImage::WebP},
        {"AVI", OctetsDe("RIFF\x10\0\0\0AVI "sv), FormatImage::Avi},
        {"RIFF d'un son", OctetsDe("RIFF\x10\0\0\0WAVE"sv), std::nullopt},
        {"HEIC", Ftyp("heic"), FormatImage::Isobmff},
        {"AVIF", Ftyp("avif"), FormatImage::Isobmff},
        {"CR3", Ftyp("crx "), FormatImage::Isobmff},
        {"séquence HEIF", Ftyp("msf1"), FormatImage::Isobmff},
        {"MP4", Ftyp("mp42"), FormatImage::QuickTime},
        {"MOV", Ftyp("qt  "), FormatImage::QuickTime},
        {"3GP", Ftyp("3gp5"), FormatImage::QuickTime, 11},
        {"3G2", Ftyp("3g2a"), FormatImage::QuickTime, 11},
        {"M4V", Ftyp("M4V "), FormatImage::QuickTime},
        {"marque inconnue", Ftyp("zzzz"), std::nullopt},
        // La principale décide, dans les deux sens.
        {"MP4 qui cite une image", Ftyp("isom", {"isom", "heic"}), FormatImage::QuickTime, 12},
        {"HEIC qui cite ISO", Ftyp("heic", {"mif1", "isom"}), FormatImage::Isobmff, 12},
        // Sinon, une image citée l'emporte sur les marques génériques.
        {"inconnue, image citée", Ftyp("zzzz", {"isom", "mif1"}), FormatImage::Isobmff, 20},
        {"inconnue, vidéo citée", Ftyp("zzzz", {"yyyy", "mp41"}), FormatImage::QuickTime},
        {"inconnue, rien de connu", Ftyp("zzzz", {"yyyy"}), std::nullopt},
        // Une marque au-delà de la boîte n'en est pas une.
        {"marque hors de la boîte", Ftyp("zzzz", {"yyyy", "heic"}, 20), std::nullopt},
        // Taille nulle : la boîte va jusqu'à la fin du fichier.
        {"boîte jusqu'à la fin", Ftyp("zzzz", {"heic"}, 0), FormatImage::Isobmff},
        {"MOV sans ftyp (moov)", OctetsDe("\0\0\0\x08moov"sv), FormatImage::QuickTime},
        {"MOV sans ftyp (mdat)", OctetsDe("\0\0\0\x08mdat"sv), FormatImage::QuickTime},
        {"MOV sans ftyp (wide)", OctetsDe("\0\0\0\x08wide"sv), FormatImage::QuickTime},
        {"MOV sans ftyp (free)",
         OctetsDe("\0\0\0\x08"
                  "free"sv),
         FormatImage::QuickTime},
        {"MOV sans ftyp (skip)", OctetsDe("\0\0\0\x08skip"sv), FormatImage::QuickTime},
        {"boîte inconnue", OctetsDe("\0\0\0\x08zzzz"sv), std::nullopt},
        {"texte", OctetsDe("Bonjour, ceci n'est pas une image."), std::nullopt},
        {"rien", Octets{}, std::nullopt},
    };
}

TEST(SignaturesContenu, DebutsFabriques) {
    for (const CasDebut& Cas : CasFabriques())
        EXPECT_EQ(Reconnues(Cas.Debut), Seule(Cas.Famille)) << Cas.Quoi;
}

// Les octets d'une signature exacte, privés de leur fin, ne sont plus ceux d'aucune famille,
// et suivis de n'importe quoi, ils le restent.
TEST(SignaturesContenu, DebutTropCourtNonReconnuEtSuiteIndifferente) {
    for (const CasDebut& Cas : CasFabriques()) {
        if (!Cas.Famille) continue;
        const std::size_t Signature = Cas.Signature == 0 ? Cas.Debut.size() : Cas.Signature;
        for (std::size_t Longueur = 0; Longueur < Signature; ++Longueur)
            EXPECT_TRUE(Reconnues(Octets(Cas.Debut.begin(),
                                         Cas.Debut.begin() + static_cast<std::ptrdiff_t>(Longueur)))
                            .empty())
                << Cas.Quoi << " sur " << Longueur << " octets";
        Octets Suivi = Cas.Debut;
        Suivi.insert(Suivi.end(), 64, 0xFF);
        EXPECT_EQ(Reconnues(Suivi), Seule(Cas.Famille)) << Cas.Quoi << " suivi d'octets";
    }
}

// Le contenu choisit parmi les familles retenues et celle du nom, jamais au-delà.
TEST(SignaturesContenu, ChoixParmiLesFamillesRetenues) {
    const Octets Png = OctetsDe("\x89PNG\r\n\x1A\n");
    const Octets Heic = Ftyp("heic");
    const Octets Jpeg = OctetsDe("\xFF\xD8\xFF\xE1");
    const FormatsRetenus JpegSeul{};
    const FormatsRetenus Images{true, false};
    const FormatsRetenus Videos{false, true};
    struct Cas {
        const char* Quoi;
        const Octets& Debut;
        FormatsRetenus Retenus;
        FormatImage SelonNom;
        std::optional<FormatImage> Choisi;
    };
    const Cas Table[] = {
        {"JPEG nommé .jpg", Jpeg, JpegSeul, FormatImage::Jpeg, FormatImage::Jpeg},
        {"PNG nommé .jpg, JPEG seul", Png, JpegSeul, FormatImage::Jpeg, std::nullopt},
        {"PNG nommé .jpg, tous formats", Png, Images, FormatImage::Jpeg, FormatImage::Png},
        {"PNG nommé .jpg, vidéos seules", Png, Videos, FormatImage::Jpeg, std::nullopt},
        {"HEIC nommé .mp4, vidéos seules", Heic, Videos, FormatImage::QuickTime, std::nullopt},
        {"HEIC nommé .mp4, tous formats", Heic, Images, FormatImage::QuickTime,
         FormatImage::Isobmff},
        {"JPEG nommé .nef", Jpeg, Images, FormatImage::Tiff, FormatImage::Jpeg},
        {"HEIC nommé .heic, lu seul", Heic, JpegSeul, FormatImage::Isobmff, FormatImage::Isobmff},
        {"rien de connu", OctetsDe("zzzzzzzz"), Images, FormatImage::Png, std::nullopt},
    };
    for (const Cas& C : Table)
        EXPECT_EQ(FormatSelonContenu(C.Debut, C.Retenus, C.SelonNom), C.Choisi) << C.Quoi;
}

}  // namespace
