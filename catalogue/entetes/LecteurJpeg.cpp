#include "catalogue/entetes/LecteurJpeg.h"

#include "catalogue/entetes/Exif.h"
#include "catalogue/entetes/Iptc.h"
#include "catalogue/entetes/OctetsVerifies.h"
#include "catalogue/entetes/SourceOctets.h"
#include "catalogue/entetes/Xmp.h"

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

// Paquet XMP laissé de côté : sa place dans la source, pour une analyse au besoin.
struct PaquetDiffere {
    bool Differer = false;
    bool Present = false;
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
                     SegmentsVus& Vus, PaquetDiffere& Xmp, ChampsDatesJpeg& Champs) {
    const OctetsVerifies Octets(Contenu);
    if (Code == MarqueurAPP1 && Octets.Commence(0, SignatureExif)) {
        // Seul le premier segment EXIF compte, même illisible.
        if (!Vus.Exif) LireBlocTiff(Octets.Suite(SignatureExif.size()), Champs);
        Vus.Exif = true;
    } else if (Code == MarqueurAPP1 && Octets.Commence(0, SignatureXmp)) {
        if (!Vus.Xmp && Xmp.Differer) {
            Xmp.Present = true;
            Xmp.Debut = Debut + SignatureXmp.size();
            Xmp.Taille = Contenu.size() - SignatureXmp.size();
        } else if (!Vus.Xmp) {
            LirePaquetXmp(Octets.Suite(SignatureXmp.size()), Champs);
        }
        Vus.Xmp = true;
    } else if (Code == MarqueurAPP13 && Octets.Commence(0, SignaturePhotoshop)) {
        LireRessourcesPhotoshop(Octets.Suite(SignaturePhotoshop.size()), Champs);
    }
}

// Segments de SOI jusqu'à SOS, EOI ou la fin des octets : marqueur FF xx, longueur
// sur 2 octets grand-boutiste (elle se compte elle-même), contenu. L'image compressée
// qui suit SOS n'est jamais lue.
ChampsDatesJpeg ParcourirSegments(SourceOctets& Source, PaquetDiffere& Xmp) {
    ChampsDatesJpeg Champs;
    const auto Debut = Source.Obtenir(0, 2);
    if (!Debut || (*Debut)[0] != 0xFF || (*Debut)[1] != MarqueurSOI) return Champs;
    SegmentsVus Vus;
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
            AnalyserSegment(*Code, *Contenu, Position + 2, Vus, Xmp, Champs);
        }
        Position += Taille;
    }
    return Champs;
}

}  // namespace

ChampsDatesJpeg AnalyserEnTeteJpeg(std::span<const std::uint8_t> Octets) {
    SourceMemoire Source(Octets);
    PaquetDiffere SansDiffere;
    return ParcourirSegments(Source, SansDiffere);
}

ChampsDatesJpeg LecteurEnTeteJpeg::Lire(int Descripteur) {
    SourceDescripteur Source(Descripteur, Tampon);
    PaquetDiffere SansDiffere;
    XmpEnAttente = false;
    return ParcourirSegments(Source, SansDiffere);
}

ChampsDatesJpeg LecteurEnTeteJpeg::LireSansXmp(int Descripteur) {
    SourceDescripteur Source(Descripteur, Tampon);
    PaquetDiffere Xmp;
    Xmp.Differer = true;
    ChampsDatesJpeg Champs = ParcourirSegments(Source, Xmp);
    XmpEnAttente = Xmp.Present;
    DebutXmp = Xmp.Debut;
    TailleXmp = Xmp.Taille;
    return Champs;
}

bool LecteurEnTeteJpeg::CompleterXmp(ChampsDatesJpeg& Champs, Etendue Jusqua) {
    if (!XmpEnAttente) return false;
    XmpEnAttente = false;
    // Le tampon garde, depuis le début du fichier, tout ce que la lecture a obtenu.
    if (!EstPlageDans(Tampon.size(), DebutXmp, TailleXmp)) return false;
    const bool Arretee =
        LirePaquetXmp(std::span<const std::uint8_t>(Tampon).subspan(DebutXmp, TailleXmp), Champs,
                      Jusqua == Etendue::JusquaCreateDate);
    XmpEnAttente = Arretee;
    return Arretee;
}

}  // namespace catalogue
