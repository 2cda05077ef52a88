#include "catalogue/entetes/LecteurJpeg.h"

#include "catalogue/entetes/Exif.h"
#include "catalogue/entetes/Iptc.h"
#include "catalogue/entetes/OctetsVerifies.h"
#include "catalogue/entetes/SourceOctets.h"

namespace catalogue {

namespace {

constexpr std::string_view SignatureExif{"Exif\0\0", 6};
constexpr std::string_view SignatureXmp{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view SignaturePhotoshop{"Photoshop 3.0\0", 14};

constexpr std::uint8_t MarqueurSOI = 0xD8;
constexpr std::uint8_t MarqueurEOI = 0xD9;
constexpr std::uint8_t MarqueurSOS = 0xDA;
constexpr std::uint8_t MarqueurAPP1 = 0xE1;
constexpr std::uint8_t MarqueurAPP13 = 0xED;

// Marqueurs sans longueur ni contenu : TEM, RST0 à RST7, et un SOI répété.
bool EstMarqueurAutonome(std::uint8_t Code) {
    return Code == 0x01 || (Code >= 0xD0 && Code <= 0xD7) || Code == MarqueurSOI;
}

struct SegmentsVus {
    bool Exif = false;
    bool Xmp = false;
};

// Code du marqueur suivant ; Position passe derrière lui. Les octets parasites avant
// FF sont sautés, comme les octets de remplissage FF FF..., et FF 00 n'est pas un marqueur.
std::optional<std::uint8_t> LireMarqueur(SourceOctets& Source, std::size_t& Position) {
    for (;;) {
        std::optional<std::span<const std::uint8_t>> Octet;
        do {
            Octet = Source.Obtenir(Position++, 1);
            if (!Octet) return std::nullopt;
        } while ((*Octet)[0] != 0xFF);
        do {
            Octet = Source.Obtenir(Position++, 1);
            if (!Octet) return std::nullopt;
        } while ((*Octet)[0] == 0xFF);
        if ((*Octet)[0] != 0x00) return (*Octet)[0];
    }
}

bool EstSegmentRetenu(std::uint8_t Code) { return Code == MarqueurAPP1 || Code == MarqueurAPP13; }

void AnalyserSegment(std::uint8_t Code, std::span<const std::uint8_t> Contenu, std::size_t Debut,
                     SegmentsVus& Vus, std::optional<PlacePaquet>& Xmp, ChampsDates& Champs) {
    const OctetsVerifies Octets(Contenu);
    if (Code == MarqueurAPP1 && Octets.Commence(0, SignatureExif)) {
        // Seul le premier segment EXIF compte, même illisible.
        if (!Vus.Exif) LireBlocTiff(Octets.Suite(SignatureExif.size()), Champs);
        Vus.Exif = true;
    } else if (Code == MarqueurAPP1 && Octets.Commence(0, SignatureXmp)) {
        if (!Vus.Xmp)
            Xmp = PlacePaquet{Debut + SignatureXmp.size(), Contenu.size() - SignatureXmp.size()};
        Vus.Xmp = true;
    } else if (Code == MarqueurAPP13 && Octets.Commence(0, SignaturePhotoshop)) {
        LireRessourcesPhotoshop(Octets.Suite(SignaturePhotoshop.size()), Champs);
    }
}

// Le bloc EXIF d'un segment entier dans la source, lu aux seules places de ses IFD ; faux
// pour un autre segment, ou un segment tronqué, que le parcours lit alors en entier.
bool LireExifEnPlace(SourceOctets& Source, std::size_t Debut, std::size_t Longueur,
                     ChampsDates& Champs) {
    if (Longueur < SignatureExif.size()) return false;
    const auto Signature = Source.Obtenir(Debut, SignatureExif.size());
    if (!Signature || !OctetsVerifies(*Signature).Commence(0, SignatureExif) ||
        !Source.Contient(Debut, Longueur))
        return false;
    SourceDecalee Bloc(Source, Debut + SignatureExif.size(), Longueur - SignatureExif.size());
    LireBlocTiff(Bloc, Champs);
    return true;
}

// Un segment retenu ; faux quand ses octets manquent, ce qui arrête le parcours.
bool LireSegment(SourceOctets& Source, std::uint8_t Code, std::size_t Debut, std::size_t Longueur,
                 Lecture Mode, SegmentsVus& Vus, std::optional<PlacePaquet>& Xmp,
                 ChampsDates& Champs) {
    if (Mode == Lecture::PourLaDate && Code == MarqueurAPP1 && !Vus.Exif &&
        LireExifEnPlace(Source, Debut, Longueur, Champs)) {
        Vus.Exif = true;
        return true;
    }
    const auto Contenu = Source.Obtenir(Debut, Longueur);
    if (!Contenu) return false;
    AnalyserSegment(Code, *Contenu, Debut, Vus, Xmp, Champs);
    return true;
}

}  // namespace

// Segments de SOI jusqu'à SOS, EOI ou la fin des octets : marqueur FF xx, longueur
// sur 2 octets grand-boutiste (elle se compte elle-même), contenu. L'image compressée
// qui suit SOS n'est jamais lue.
EnTeteImage ParcourirSegmentsJpeg(SourceOctets& Source, Lecture Mode) {
    EnTeteImage EnTete;
    const auto Debut = Source.Obtenir(0, 2);
    if (!Debut || (*Debut)[0] != 0xFF || (*Debut)[1] != MarqueurSOI) return EnTete;
    SegmentsVus Vus;
    std::optional<PlacePaquet> Xmp;
    std::size_t Position = 2;
    for (;;) {
        const auto Code = LireMarqueur(Source, Position);
        if (!Code || *Code == MarqueurSOS || *Code == MarqueurEOI) break;
        if (EstMarqueurAutonome(*Code)) continue;
        const auto Longueur = Source.Obtenir(Position, 2);
        if (!Longueur) break;
        const std::size_t Taille = static_cast<std::size_t>((*Longueur)[0]) << 8 | (*Longueur)[1];
        if (Taille < 2) break;
        if (EstSegmentRetenu(*Code)) {
            const bool ExifAvant = Vus.Exif;
            if (!LireSegment(Source, *Code, Position + 2, Taille - 2, Mode, Vus, Xmp,
                             EnTete.Champs))
                break;
            // Seul le premier segment EXIF compte : ses champs ne changeront plus.
            if (Mode == Lecture::PourLaDate && !ExifAvant && Vus.Exif &&
                DateChoisieParExif(EnTete.Champs))
                return EnTete;
        }
        Position += Taille;
    }
    PrendrePaquetXmp(Source, Xmp, EnTete);
    return EnTete;
}

EnTeteImage LireEnTeteJpeg(std::span<const std::uint8_t> Octets) {
    SourceMemoire Source(Octets);
    return ParcourirSegmentsJpeg(Source);
}

ChampsDates AnalyserEnTeteJpeg(std::span<const std::uint8_t> Octets) {
    return ChampsComplets(LireEnTeteJpeg(Octets));
}

}  // namespace catalogue
