/*
 * Reads EXIF date fields from a TIFF block, however that block is wrapped. Each entry point strips
 * its own prefix and requires a plain TIFF header. IFD0 is walked only to find the Exif IFD
 * pointer, and the dates are read from that pointed-to IFD. Memory blocks are read through
 * OctetsVerifies, while a SourceOctets is read through ifd::VueSource, which fetches only the IFDs
 * and their values.
 */
#include "catalogue/entetes/Exif.h"

#include <optional>
#include <string_view>

#include "catalogue/entetes/IfdTiff.h"
#include "catalogue/entetes/OctetsVerifies.h"

namespace catalogue {

namespace {

// En-tête d'un bloc TIFF ordinaire (magique 42), le seul qu'un bloc EXIF soit.
std::optional<ifd::EnTeteTiff> EnTeteOrdinaire(std::span<const std::uint8_t> Debut) {
    const auto EnTete = ifd::LireEnTeteTiff(Debut);
    // Olympus and Panasonic magics are refused here, although ParcourirTiff accepts them in a
    // whole TIFF file.
    if (!EnTete || EnTete->Magique != ifd::MagiqueTiff) return std::nullopt;
    return EnTete;
}

// Bloc TIFF ordinaire en mémoire, et décalage de son premier IFD.
std::optional<std::pair<OctetsVerifies, std::uint32_t>> OuvrirBloc(
    std::span<const std::uint8_t> Bloc) {
    const auto EnTete = EnTeteOrdinaire(Bloc);
    if (!EnTete) return std::nullopt;
    return std::pair{OctetsVerifies(Bloc, EnTete->GrandBoutiste), EnTete->PremierIfd};
}

// L'IFD0 porte le pointeur vers l'IFD Exif, qui porte les dates.
template <typename Vue>
void LireIfd0EtExif(const Vue& Tiff, std::uint32_t Ifd0, ChampsDates& Champs) {
    std::optional<std::uint32_t> IfdExif;
    ifd::ParcourirIfd(Tiff, Ifd0, [&](const ifd::EntreeIfd& Entree) {
        // Only the first valid pointer is kept.
        if (!IfdExif) IfdExif = ifd::PointeurIfdExif(Tiff, Entree);
    });
    ifd::LireIfdExifDesigne(Tiff, Ifd0, IfdExif, Champs);
}

}  // namespace

void LireBlocTiff(std::span<const std::uint8_t> Bloc, ChampsDates& Champs) {
    if (const auto Ouvert = OuvrirBloc(Bloc)) LireIfd0EtExif(Ouvert->first, Ouvert->second, Champs);
}

void LireBlocTiff(SourceOctets& Bloc, ChampsDates& Champs) {
    const auto Debut = Bloc.Obtenir(0, 8);
    if (!Debut) return;
    const auto EnTete = EnTeteOrdinaire(*Debut);
    if (!EnTete) return;
    LireIfd0EtExif(ifd::VueSource(Bloc, EnTete->GrandBoutiste), EnTete->PremierIfd, Champs);
}

void LireBlocExif(std::span<const std::uint8_t> Bloc, ChampsDates& Champs) {
    constexpr std::string_view SignatureExif{"Exif\0\0", 6};
    const OctetsVerifies Octets(Bloc);
    // Without the signature, the whole block is read as TIFF, so both writer styles are accepted.
    LireBlocTiff(Octets.Commence(0, SignatureExif) ? Octets.Suite(SignatureExif.size()) : Bloc,
                 Champs);
}

void LireDonneesExif(std::span<const std::uint8_t> Donnees, ChampsDates& Champs) {
    constexpr std::string_view SignatureExif{"Exif\0\0", 6};
    const OctetsVerifies Octets(Donnees);
    if (Octets.Commence(0, SignatureExif))
        return LireBlocTiff(Octets.Suite(SignatureExif.size()), Champs);
    // For example, with an offset of 0 the TIFF header starts at byte 4, or at byte 10 when
    // "Exif\0\0" sits there.
    const auto Decalage = Octets.Lire32(0);
    // The offset must stay within the data past the first four bytes; otherwise nothing is read.
    if (!Decalage || !EstPlageDans(Donnees.size(), 4, *Decalage)) return;
    std::size_t Debut = 4 + std::size_t{*Decalage};
    if (Octets.Commence(Debut, SignatureExif)) Debut += SignatureExif.size();
    LireBlocTiff(Octets.Suite(Debut), Champs);
}

void LireBlocIfdExif(std::span<const std::uint8_t> Bloc, ChampsDates& Champs) {
    // The first IFD is read directly as the Exif IFD, with no IFD0 pointer to follow.
    if (const auto Ouvert = OuvrirBloc(Bloc))
        ifd::LireIfdExif(Ouvert->first, Ouvert->second, Champs);
}

}  // namespace catalogue
