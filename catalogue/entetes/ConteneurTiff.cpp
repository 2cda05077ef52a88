#include "catalogue/entetes/ConteneurTiff.h"

#include <optional>
#include <string>
#include <utility>

#include "catalogue/entetes/IfdTiff.h"
#include "catalogue/entetes/Iptc.h"
#include "catalogue/entetes/SourceOctets.h"

namespace catalogue {

namespace {

constexpr std::uint16_t EtiquetteXmp = 700;
constexpr std::uint16_t EtiquetteIptc = 33723;

// Le fichier lui-même est le bloc TIFF : ses décalages sont des places dans le fichier.
using ifd::VueSource;

bool EstMagiqueAdmise(std::uint16_t Magique) {
    return Magique == ifd::MagiqueTiff || Magique == ifd::MagiqueOlympus ||
           Magique == ifd::MagiqueOlympusSr || Magique == ifd::MagiquePanasonic;
}

// Octets d'un paquet rangé dans une entrée : octets, non défini, ou LONG pour l'IPTC que
// Photoshop écrit ainsi.
std::optional<ifd::PlaceValeur> PlacePaquet(const VueSource& Tiff, const ifd::EntreeIfd& Entree) {
    if (Entree.Type == ifd::TypeOctet || Entree.Type == ifd::TypeNonDefini)
        return ifd::PlaceDe(Tiff, Entree, 1);
    if (Entree.Type == ifd::TypeLong) return ifd::PlaceDe(Tiff, Entree, 4);
    return std::nullopt;
}

// Ce que l'IFD0 désigne ; seule la première entrée de chaque étiquette compte.
struct Ifd0Lu {
    std::optional<std::uint32_t> IfdExif;
    std::optional<ifd::PlaceValeur> Xmp;
    std::optional<ifd::PlaceValeur> Iptc;
    std::optional<std::string> DateTimeOriginal;  // TIFF/EP
};

Ifd0Lu LireIfd0(const VueSource& Tiff, std::uint32_t Ifd0) {
    Ifd0Lu Lu;
    bool XmpVu = false, IptcVu = false;
    ifd::ParcourirIfd(Tiff, Ifd0, [&](const ifd::EntreeIfd& Entree) {
        switch (Entree.Etiquette) {
            case ifd::EtiquetteIfdExif:
                if (!Lu.IfdExif) Lu.IfdExif = ifd::PointeurIfdExif(Tiff, Entree);
                break;
            case ifd::EtiquetteDateTimeOriginal:
                GarderPremiere(Lu.DateTimeOriginal, ifd::LireTexte(Tiff, Entree));
                break;
            case EtiquetteXmp:
                if (!XmpVu) Lu.Xmp = PlacePaquet(Tiff, Entree);
                XmpVu = true;
                break;
            case EtiquetteIptc:
                if (!IptcVu) Lu.Iptc = PlacePaquet(Tiff, Entree);
                IptcVu = true;
                break;
            default:
                break;
        }
    });
    return Lu;
}

}  // namespace

// En-tête TIFF, IFD0, IFD Exif qu'il désigne, jeux IPTC et paquet XMP de l'IFD0. Le paquet
// est pris en dernier : la vue ne vaut que jusqu'à la lecture suivante.
EnTeteImage ParcourirTiff(SourceOctets& Source) {
    EnTeteImage EnTete;
    const auto Debut = Source.Obtenir(0, 8);
    if (!Debut) return EnTete;
    const auto EnTeteTiff = ifd::LireEnTeteTiff(*Debut);
    if (!EnTeteTiff || !EstMagiqueAdmise(EnTeteTiff->Magique)) return EnTete;
    const VueSource Tiff(Source, EnTeteTiff->GrandBoutiste);
    Ifd0Lu Lu = LireIfd0(Tiff, EnTeteTiff->PremierIfd);
    ifd::LireIfdExifDesigne(Tiff, EnTeteTiff->PremierIfd, Lu.IfdExif, EnTete.Champs);
    // Un TIFF/EP range la date de prise de vue dans l'IFD0 : elle ne sert qu'à défaut de
    // celle de l'IFD Exif.
    GarderPremiere(EnTete.Champs.DateTimeOriginal, std::move(Lu.DateTimeOriginal));
    if (Lu.Iptc)
        if (const auto Jeux = Source.Obtenir(Lu.Iptc->Debut, Lu.Iptc->Taille))
            LireJeuxIptc(*Jeux, EnTete.Champs);
    if (Lu.Xmp)
        if (const auto Paquet = Source.Obtenir(Lu.Xmp->Debut, Lu.Xmp->Taille))
            EnTete.PaquetXmp = *Paquet;
    return EnTete;
}

}  // namespace catalogue
