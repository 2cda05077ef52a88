// Parcours des IFD d'un bloc TIFF, quel que soit l'accès aux octets : un bloc en mémoire
// (segment EXIF d'un JPEG) ou le fichier TIFF lui-même, lu par morceaux. Une seule marche
// des IFD et une seule table des étiquettes de date pour les deux.
//
// Une vue offre Plage(Debut, Longueur) → optional<span> (rien hors des octets, la plage ne
// vaut que jusqu'à l'appel suivant) et GrandBoutiste().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "catalogue/entetes/ChampsDates.h"
#include "catalogue/entetes/OctetsVerifies.h"
#include "catalogue/entetes/SourceOctets.h"
#include "catalogue/entetes/ValeursBrutes.h"

namespace catalogue::ifd {

// Un bloc TIFF lu dans une source (le fichier lui-même, ou une partie d'un autre) : ses
// décalages sont des places de la source, lues à la demande, sans rien lire entre elles.
// Ce qui est déjà lu du début se sert sans passer par la source, entrée après entrée.
class VueSource {
  public:
    VueSource(SourceOctets& Source, bool GrandBoutiste)
        : Source_(Source), GrandBoutiste_(GrandBoutiste) {
        Reprendre();
    }
    std::optional<std::span<const std::uint8_t>> Plage(std::size_t Debut,
                                                       std::size_t Longueur) const {
        if (EstPlageDans(Lus_.size(), Debut, Longueur)) return Lus_.subspan(Debut, Longueur);
        auto Octets = Source_.Obtenir(Debut, Longueur);
        // Une lecture plus loin a pu déplacer le tampon du début.
        Reprendre();
        return Octets;
    }
    bool GrandBoutiste() const { return GrandBoutiste_; }

  private:
    void Reprendre() const {
        Lus_ = Source_.Obtenir(0, Source_.DejaLus()).value_or(std::span<const std::uint8_t>{});
    }

    SourceOctets& Source_;
    bool GrandBoutiste_;
    mutable std::span<const std::uint8_t> Lus_;
};

inline constexpr std::uint16_t EtiquetteIfdExif = 34665;
inline constexpr std::uint16_t EtiquetteDateTimeOriginal = 36867;
inline constexpr std::uint16_t TypeOctet = 1;
inline constexpr std::uint16_t TypeAscii = 2;
inline constexpr std::uint16_t TypeLong = 4;
inline constexpr std::uint16_t TypeNonDefini = 7;
inline constexpr std::uint16_t TypeIfd = 13;

// Magique d'un TIFF ; les bruts Olympus (ORF) et Panasonic (RW2) ont la leur.
inline constexpr std::uint16_t MagiqueTiff = 42;
inline constexpr std::uint16_t MagiqueOlympus = 0x4F52;    // "RO" petit-boutiste
inline constexpr std::uint16_t MagiqueOlympusSr = 0x5352;  // "SR"
inline constexpr std::uint16_t MagiquePanasonic = 0x55;

// En-tête TIFF (8 octets) : "II" (petit-boutiste) ou "MM" (grand-boutiste), magique sur
// 2 octets, décalage du premier IFD sur 4 octets. Rien pour un autre ordre des octets.
struct EnTeteTiff {
    bool GrandBoutiste;
    std::uint16_t Magique;
    std::uint32_t PremierIfd;
};

inline std::optional<EnTeteTiff> LireEnTeteTiff(std::span<const std::uint8_t> Octets) {
    const OctetsVerifies Entete(Octets);
    bool GrandBoutiste;
    if (Entete.Commence(0, "MM"))
        GrandBoutiste = true;
    else if (Entete.Commence(0, "II"))
        GrandBoutiste = false;
    else
        return std::nullopt;
    const OctetsVerifies Tiff(Octets, GrandBoutiste);
    const auto Magique = Tiff.Lire16(2);
    const auto Ifd0 = Tiff.Lire32(4);
    if (!Magique || !Ifd0) return std::nullopt;
    return EnTeteTiff{GrandBoutiste, *Magique, *Ifd0};
}

// Entrée d'IFD (12 octets) : étiquette (2), type (2), nombre de valeurs (4), puis la
// valeur elle-même si elle tient en 4 octets, sinon son décalage depuis le début du bloc TIFF.
struct EntreeIfd {
    std::uint16_t Etiquette;
    std::uint16_t Type;
    std::uint32_t Nombre;
    std::size_t PositionValeur;
};

// IFD : nombre d'entrées N (2), N entrées, décalage de l'IFD suivant (4, inutile ici).
// Les entrées sont lues tant qu'elles tiennent dans les octets : un nombre annoncé
// démesuré ne coûte que les octets présents.
template <typename Vue, typename Visiteur>
void ParcourirIfd(const Vue& Tiff, std::size_t Debut, Visiteur&& Visiter) {
    const bool Grand = Tiff.GrandBoutiste();
    const auto OctetsNombre = Tiff.Plage(Debut, 2);
    if (!OctetsNombre) return;
    const std::uint16_t Nombre = OctetsVerifies::Entier16(OctetsNombre->template first<2>(), Grand);
    // Debut tient dans les octets : Debut + 2 + 12 × 65535 ne peut pas déborder.
    for (std::size_t I = 0; I < Nombre; ++I) {
        const std::size_t Position = Debut + 2 + 12 * I;
        const auto Octets = Tiff.Plage(Position, 12);
        if (!Octets) return;
        const std::span<const std::uint8_t, 12> E = Octets->template first<12>();
        // La valeur n'est lue que pour les étiquettes retenues.
        Visiter(EntreeIfd{OctetsVerifies::Entier16(E.template first<2>(), Grand),
                          OctetsVerifies::Entier16(E.template subspan<2, 2>(), Grand),
                          OctetsVerifies::Entier32(E.template subspan<4, 4>(), Grand),
                          Position + 8});
    }
}

// Place et taille des Nombre valeurs de TailleValeur octets d'une entrée : en place si elles
// tiennent en 4 octets, sinon au décalage écrit. Rien pour une taille qui déborde.
struct PlaceValeur {
    std::size_t Debut;
    std::size_t Taille;
};

// Les 4 derniers octets d'une entrée, lus comme un entier de l'ordre du bloc.
template <typename Vue>
std::optional<std::uint32_t> ValeurEnPlace(const Vue& Tiff, const EntreeIfd& Entree) {
    const auto Octets = Tiff.Plage(Entree.PositionValeur, 4);
    if (!Octets) return std::nullopt;
    return OctetsVerifies::Entier32(Octets->template first<4>(), Tiff.GrandBoutiste());
}

template <typename Vue>
std::optional<PlaceValeur> PlaceDe(const Vue& Tiff, const EntreeIfd& Entree,
                                   std::size_t TailleValeur) {
    const std::uint64_t Taille = std::uint64_t{Entree.Nombre} * TailleValeur;
    if (Taille > SIZE_MAX) return std::nullopt;
    if (Taille <= 4) return PlaceValeur{Entree.PositionValeur, static_cast<std::size_t>(Taille)};
    const auto Decalage = ValeurEnPlace(Tiff, Entree);
    if (!Decalage) return std::nullopt;
    return PlaceValeur{*Decalage, static_cast<std::size_t>(Taille)};
}

// Texte ASCII, ou non défini par indulgence, d'une entrée ; rien s'il sort des octets.
template <typename Vue>
std::optional<std::string> LireTexte(const Vue& Tiff, const EntreeIfd& Entree) {
    if (Entree.Type != TypeAscii && Entree.Type != TypeNonDefini) return std::nullopt;
    const auto Place = PlaceDe(Tiff, Entree, 1);
    if (!Place) return std::nullopt;
    const auto Valeur = Tiff.Plage(Place->Debut, Place->Taille);
    if (!Valeur) return std::nullopt;
    return TexteSansNulFinal(*Valeur);
}

// Pointeur vers l'IFD Exif (étiquette 34665) : un seul LONG ou IFD.
template <typename Vue>
std::optional<std::uint32_t> PointeurIfdExif(const Vue& Tiff, const EntreeIfd& Entree) {
    if (Entree.Etiquette != EtiquetteIfdExif || Entree.Nombre != 1) return std::nullopt;
    if (Entree.Type != TypeLong && Entree.Type != TypeIfd) return std::nullopt;
    return ValeurEnPlace(Tiff, Entree);
}

// Étiquettes de l'IFD Exif lues, et leur champ. OffsetTime (36880) n'y est pas : il est
// celui de la date de modification.
struct EtiquetteLue {
    std::uint16_t Etiquette;
    std::optional<std::string> ChampsDates::*Champ;
};
inline constexpr std::array<EtiquetteLue, 6> EtiquettesExif = {{
    {EtiquetteDateTimeOriginal, &ChampsDates::DateTimeOriginal},
    {36868, &ChampsDates::DateTimeDigitized},
    {37521, &ChampsDates::SubSecTimeOriginal},
    {37522, &ChampsDates::SubSecTimeDigitized},
    {36881, &ChampsDates::OffsetTimeOriginal},
    {36882, &ChampsDates::OffsetTimeDigitized},
}};

template <typename Vue>
void LireIfdExif(const Vue& Tiff, std::size_t Debut, ChampsDates& Champs) {
    ParcourirIfd(Tiff, Debut, [&](const EntreeIfd& Entree) {
        for (const EtiquetteLue& Lue : EtiquettesExif)
            if (Entree.Etiquette == Lue.Etiquette)
                GarderPremiere(Champs.*Lue.Champ, LireTexte(Tiff, Entree));
    });
}

// Un pointeur Exif vers l'IFD0 lui-même ne désigne pas d'IFD Exif : une date de l'IFD0
// n'est pas lue comme une date de l'IFD Exif. Seuls ces deux IFD sont lus : aucune boucle
// d'IFD ne peut faire repasser la lecture.
template <typename Vue>
void LireIfdExifDesigne(const Vue& Tiff, std::uint32_t Ifd0, std::optional<std::uint32_t> IfdExif,
                        ChampsDates& Champs) {
    if (IfdExif && *IfdExif != Ifd0) LireIfdExif(Tiff, *IfdExif, Champs);
}

}  // namespace catalogue::ifd
