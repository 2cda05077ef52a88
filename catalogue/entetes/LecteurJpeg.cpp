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

// Place du premier paquet XMP dans la source.
struct PlacePaquet {
    std::size_t Debut = 0;
    std::size_t Taille = 0;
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

}  // namespace

// Segments de SOI jusqu'à SOS, EOI ou la fin des octets : marqueur FF xx, longueur
// sur 2 octets grand-boutiste (elle se compte elle-même), contenu. L'image compressée
// qui suit SOS n'est jamais lue.
EnTeteImage ParcourirSegmentsJpeg(SourceOctets& Source) {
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
            const auto Contenu = Source.Obtenir(Position + 2, Taille - 2);
            if (!Contenu) break;
            AnalyserSegment(*Code, *Contenu, Position + 2, Vus, Xmp, EnTete.Champs);
        }
        Position += Taille;
    }
    // La vue n'est prise qu'à la fin : une lecture plus loin a pu déplacer le tampon. Ces
    // octets ont déjà été lus, ils sont toujours là.
    if (Xmp)
        if (const auto Paquet = Source.Obtenir(Xmp->Debut, Xmp->Taille)) EnTete.PaquetXmp = *Paquet;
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
