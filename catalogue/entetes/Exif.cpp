#include "catalogue/entetes/Exif.h"

#include <optional>
#include <string_view>

#include "catalogue/entetes/OctetsVerifies.h"
#include "catalogue/entetes/ValeursBrutes.h"

namespace catalogue {

namespace {

constexpr std::uint16_t EtiquetteIfdExif = 34665;
constexpr std::uint16_t TypeAscii = 2;
constexpr std::uint16_t TypeLong = 4;
constexpr std::uint16_t TypeNonDefini = 7;
constexpr std::uint16_t TypeIfd = 13;

// Entrée d'IFD (12 octets) : étiquette (2), type (2), nombre de valeurs (4), puis la
// valeur elle-même si elle tient en 4 octets, sinon son décalage depuis le début du bloc TIFF.
struct EntreeIfd {
    std::uint16_t Etiquette;
    std::uint16_t Type;
    std::uint32_t Nombre;
    std::size_t PositionValeur;
};

// IFD : nombre d'entrées N (2), N entrées, décalage de l'IFD suivant (4, inutile ici).
// Les entrées sont lues tant qu'elles tiennent dans le bloc.
template <typename Visiteur>
void ParcourirIfd(const OctetsVerifies& Tiff, std::size_t Debut, Visiteur&& Visiter) {
    const auto Nombre = Tiff.Lire16(Debut);
    if (!Nombre) return;
    // Debut tient dans le bloc : Debut + 2 + 12 × 65535 ne peut pas déborder.
    for (std::size_t I = 0; I < *Nombre; ++I) {
        const std::size_t Position = Debut + 2 + 12 * I;
        if (!Tiff.Plage(Position, 12)) return;
        Visiter(EntreeIfd{*Tiff.Lire16(Position), *Tiff.Lire16(Position + 2),
                          *Tiff.Lire32(Position + 4), Position + 8});
    }
}

// Texte ASCII, ou non défini par indulgence, d'une entrée ; rien s'il sort du bloc.
std::optional<std::string> LireTexte(const OctetsVerifies& Tiff, const EntreeIfd& Entree) {
    if (Entree.Type != TypeAscii && Entree.Type != TypeNonDefini) return std::nullopt;
    std::size_t Position = Entree.PositionValeur;
    if (Entree.Nombre > 4) {
        const auto Decalage = Tiff.Lire32(Entree.PositionValeur);
        if (!Decalage) return std::nullopt;
        Position = *Decalage;
    }
    const auto Valeur = Tiff.Plage(Position, Entree.Nombre);
    if (!Valeur) return std::nullopt;
    return TexteSansNulFinal(*Valeur);
}

// Étiquettes de l'IFD Exif lues, et leur champ. OffsetTime (36880) n'y est pas : il est
// celui de la date de modification.
struct EtiquetteLue {
    std::uint16_t Etiquette;
    std::optional<std::string> ChampsDates::*Champ;
};
constexpr std::array<EtiquetteLue, 6> EtiquettesExif = {{
    {36867, &ChampsDates::DateTimeOriginal},
    {36868, &ChampsDates::DateTimeDigitized},
    {37521, &ChampsDates::SubSecTimeOriginal},
    {37522, &ChampsDates::SubSecTimeDigitized},
    {36881, &ChampsDates::OffsetTimeOriginal},
    {36882, &ChampsDates::OffsetTimeDigitized},
}};

void LireIfdExif(const OctetsVerifies& Tiff, std::size_t Debut, ChampsDates& Champs) {
    ParcourirIfd(Tiff, Debut, [&](const EntreeIfd& Entree) {
        for (const EtiquetteLue& Lue : EtiquettesExif)
            if (Entree.Etiquette == Lue.Etiquette)
                GarderPremiere(Champs.*Lue.Champ, LireTexte(Tiff, Entree));
    });
}

// En-tête TIFF (8 octets) : "II" (petit-boutiste) ou "MM" (grand-boutiste), 42 sur
// 2 octets, décalage du premier IFD sur 4 octets. Rien pour un autre en-tête.
struct EnTeteTiff {
    OctetsVerifies Tiff;
    std::uint32_t PremierIfd;
};

std::optional<EnTeteTiff> LireEnTeteTiff(std::span<const std::uint8_t> Bloc) {
    const OctetsVerifies Entete(Bloc);
    bool GrandBoutiste;
    if (Entete.Commence(0, "MM"))
        GrandBoutiste = true;
    else if (Entete.Commence(0, "II"))
        GrandBoutiste = false;
    else
        return std::nullopt;
    const OctetsVerifies Tiff(Bloc, GrandBoutiste);
    const auto Magique = Tiff.Lire16(2);
    const auto Ifd0 = Tiff.Lire32(4);
    if (!Magique || *Magique != 42 || !Ifd0) return std::nullopt;
    return EnTeteTiff{Tiff, *Ifd0};
}

}  // namespace

// L'IFD0 porte le pointeur vers l'IFD Exif (étiquette 34665, un LONG ou un IFD), qui porte
// les dates.
void LireBlocTiff(std::span<const std::uint8_t> Bloc, ChampsDates& Champs) {
    const auto EnTete = LireEnTeteTiff(Bloc);
    if (!EnTete) return;
    const OctetsVerifies& Tiff = EnTete->Tiff;
    const std::uint32_t Ifd0 = EnTete->PremierIfd;
    std::optional<std::uint32_t> IfdExif;
    ParcourirIfd(Tiff, Ifd0, [&](const EntreeIfd& Entree) {
        if (IfdExif || Entree.Etiquette != EtiquetteIfdExif || Entree.Nombre != 1) return;
        if (Entree.Type == TypeLong || Entree.Type == TypeIfd)
            IfdExif = Tiff.Lire32(Entree.PositionValeur);
    });
    // Un pointeur Exif vers l'IFD0 lui-même ne désigne pas d'IFD Exif : une date de
    // l'IFD0 n'est pas une date de prise de vue.
    if (IfdExif && *IfdExif != Ifd0) LireIfdExif(Tiff, *IfdExif, Champs);
}

void LireBlocExif(std::span<const std::uint8_t> Bloc, ChampsDates& Champs) {
    constexpr std::string_view SignatureExif{"Exif\0\0", 6};
    const OctetsVerifies Octets(Bloc);
    LireBlocTiff(Octets.Commence(0, SignatureExif) ? Octets.Suite(SignatureExif.size()) : Bloc,
                 Champs);
}

void LireBlocIfdExif(std::span<const std::uint8_t> Bloc, ChampsDates& Champs) {
    if (const auto EnTete = LireEnTeteTiff(Bloc))
        LireIfdExif(EnTete->Tiff, EnTete->PremierIfd, Champs);
}

}  // namespace catalogue
