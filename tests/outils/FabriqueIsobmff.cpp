/*
 * Builds ISO base media file boxes byte by byte for tests: plain, large and full boxes, ftyp, and
 * HEIF and CR3 images assembled from them. Every integer is written big-endian through Grand16 and
 * Grand32, which truncate wider values. ImageHeif lays out ftyp, meta and mdat. PiecesMeta writes
 * the item info and item location boxes and splits each item's data into extents in idat or mdat,
 * with filler bytes after each one so wrongly joined extents show.
 */
#include "outils/FabriqueIsobmff.h"

namespace tests {

namespace {

void Ajouter(Octets& Destination, const Octets& Source) {
    Destination.insert(Destination.end(), Source.begin(), Source.end());
}

Octets Grand16(std::uint32_t Valeur) {
    return Entier16(static_cast<std::uint16_t>(Valeur), OrdreOctets::GrandBoutiste);
}
Octets Grand32(std::uint64_t Valeur) {
    return Entier32(static_cast<std::uint32_t>(Valeur), OrdreOctets::GrandBoutiste);
}

// Octets de remplissage entre deux morceaux d'un élément : un recollage faux se voit.
const Octets Bourre(3, 0xEE);

// Fields in order: the item id, a zero 16-bit field, the four-character item type, and an empty
// name (a single 0). A mime item adds its content type, also 0-terminated, in a version 2 full
// box.
Octets Infe(std::uint32_t Id, const ElementHeif& E) {
    Octets Contenu = Concatener({Grand16(Id), Grand16(0), OctetsDe(E.Type), Octets{0}});
    if (E.Type == "mime") Ajouter(Contenu, Concatener({OctetsDe(E.TypeContenu), Octets{0}}));
    return BoitePleine("infe", 2, Contenu);
}

}  // namespace

// The size is written exactly as given, so a test can announce a size that does not match the
// contents.
Octets BoiteAnnoncee(std::uint32_t Taille, std::string_view Type, const Octets& Contenu) {
    return Concatener({Grand32(Taille), OctetsDe(Type), Contenu});
}

Octets Boite(std::string_view Type, const Octets& Contenu) {
    // The 8 covers the size and type fields; for example, 10 bytes of contents give a size of 18.
    return BoiteAnnoncee(static_cast<std::uint32_t>(8 + Contenu.size()), Type, Contenu);
}

Octets Entier64(std::uint64_t Valeur) {
    // The high half is written first, then the low half.
    return Concatener({Grand32(Valeur >> 32), Grand32(Valeur)});
}

Octets BoiteGrande(std::uint64_t Taille, std::string_view Type, const Octets& Contenu) {
    // A size field of 1 means a 64-bit size follows the type. Taille is written as given.
    return Concatener({Grand32(1), OctetsDe(Type), Entier64(Taille), Contenu});
}

Octets BoitePleine(std::string_view Type, std::uint8_t Version, const Octets& Contenu) {
    // One version byte, then three zero flag bytes.
    return Boite(Type, Concatener({Octets{Version, 0, 0, 0}, Contenu}));
}

Octets Ftyp(std::string_view Marque) {
    // Major brand, minor version 0, then the compatible brands mif1 and the same brand again.
    return Boite("ftyp",
                 Concatener({OctetsDe(Marque), Grand32(0), OctetsDe("mif1"), OctetsDe(Marque)}));
}

Octets DonneesExif(const Octets& BlocTiff) {
    // The leading 6 is the length of the "Exif\0\0" prefix that comes before the TIFF block.
    return Concatener({Grand32(6), OctetsDe(std::string_view("Exif\0\0", 6)), BlocTiff});
}

PiecesHeif PiecesMeta(const std::vector<ElementHeif>& Elements, std::size_t DebutMdat,
                      std::uint32_t VersionIloc) {
    PiecesHeif Pieces;
    Octets Entrees;
    // The item count is 16-bit below version 2 and 32-bit from version 2 on, like the item ids
    // below.
    Octets Places =
        Concatener({Octets{0x44, 0x00},
                    VersionIloc < 2 ? Grand16(static_cast<std::uint32_t>(Elements.size()))
                                    : Grand32(static_cast<std::uint32_t>(Elements.size()))});
    for (std::uint32_t I = 0; I < Elements.size(); ++I) {
        const ElementHeif& E = Elements[I];
        Ajouter(Entrees, Infe(I + 1, E));
        // Ids start at 1, matching the ids given to Infe.
        Ajouter(Places, VersionIloc < 2 ? Grand16(I + 1) : Grand32(I + 1));
        // From version 1, a construction method of 1 points into idat and 0 points to file
        // offsets.
        if (VersionIloc >= 1) Ajouter(Places, Grand16(E.DansIdat ? 1 : 0));
        // A zero data reference index, then the extent count.
        Ajouter(Places, Concatener({Grand16(0), Grand16(E.Morceaux)}));
        // The last extent takes the remainder; for example, 10 bytes in 3 extents give Part 3 and
        // extents [0,3), [3,6) and [6,10).
        const std::size_t Part = E.Donnees.size() / E.Morceaux;
        for (std::uint32_t M = 0; M < E.Morceaux; ++M) {
            const std::size_t Debut = M * Part;
            const std::size_t Longueur = M + 1 == E.Morceaux ? E.Donnees.size() - Debut : Part;
            Octets& Destination = E.DansIdat ? Pieces.Idat : Pieces.Mdat;
            // Mdat offsets are absolute in the file, so DebutMdat is added. Idat offsets are
            // relative to the idat contents. The value is taken before inserting, so it names this
            // extent's first byte.
            const std::size_t Place = Destination.size() + (E.DansIdat ? 0 : DebutMdat);
            Ajouter(Places, Concatener({Grand32(Place), Grand32(Longueur)}));
            Destination.insert(Destination.end(), E.Donnees.begin() + static_cast<long>(Debut),
                               E.Donnees.begin() + static_cast<long>(Debut + Longueur));
            Ajouter(Destination, Bourre);
        }
    }
    Pieces.Iinf = BoitePleine(
        "iinf", 0, Concatener({Grand16(static_cast<std::uint32_t>(Elements.size())), Entrees}));
    Pieces.Iloc = BoitePleine("iloc", static_cast<std::uint8_t>(VersionIloc), Places);
    return Pieces;
}

Octets MetaHeif(const PiecesHeif& Pieces) {
    const Octets Hdlr =
        BoitePleine("hdlr", 0, Concatener({Grand32(0), OctetsDe("pict"), Octets(13, 0)}));
    Octets Contenu = Concatener({Hdlr, Pieces.Iinf, Pieces.Iloc});
    if (!Pieces.Idat.empty()) Ajouter(Contenu, Boite("idat", Pieces.Idat));
    return BoitePleine("meta", 0, Contenu);
}

Octets ImageHeif(const std::vector<ElementHeif>& Elements, std::uint32_t VersionIloc) {
    const Octets Debut = Ftyp();
    // La taille de meta ne dépend pas des places qu'elle donne.
    const std::size_t TailleMeta = MetaHeif(PiecesMeta(Elements, 0, VersionIloc)).size();
    const PiecesHeif Pieces = PiecesMeta(Elements, Debut.size() + TailleMeta + 8, VersionIloc);
    return Concatener({Debut, MetaHeif(Pieces), Boite("mdat", Pieces.Mdat)});
}

Octets BlocCmt2(std::string_view Date, std::string_view FractionSecondes) {
    constexpr auto Ordre = OrdreOctets::PetitBoutiste;
    std::uint32_t EnPlace = 0;
    // The characters are packed into the 4-byte value field so that, written little-endian, the
    // first character comes first. With the counted terminator, up to three characters fit; for
    // example, "12" gives a count of 3.
    for (std::size_t I = FractionSecondes.size(); I-- > 0;)
        EnPlace = EnPlace << 8 | static_cast<std::uint8_t>(FractionSecondes[I]);
    const auto Longueur = static_cast<std::uint32_t>(Date.size() + 1);
    const auto Fraction = static_cast<std::uint32_t>(FractionSecondes.size() + 1);
    // En-tête 8, IFD de deux entrées 2 + 24 + 4 : la date suit.
    return Concatener({EnTeteTiff(Ordre),
                       Ifd({{36867, 2, Longueur, 38}, {37521, 2, Fraction, EnPlace}}, Ordre),
                       OctetsDe(Date), Octets{0}});
}

Octets ImageCr3(const Octets& Cmt2, std::string_view Xmp) {
    // The moov uuid box holds a 16-byte identifier, then CNCV, an empty CMT1, and CMT2 carrying
    // the TIFF block.
    const Octets Canon = Concatener({Octets{0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0, 0x81,
                                            0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48},
                                     Boite("CNCV", OctetsDe("CanonCR3_001/00.09.00/00.00.00")),
                                     Boite("CMT1", {}), Boite("CMT2", Cmt2)});
    const Octets UuidXmp{0xbe, 0x7a, 0xcf, 0xcb, 0x97, 0xa9, 0x42, 0xe8,
                         0x9c, 0x71, 0x99, 0x94, 0x91, 0xe3, 0xaf, 0xac};
    // The layout is ftyp "crx ", then moov, then a uuid box with the XMP packet, then an mdat of
    // 64 filler bytes.
    return Concatener({Ftyp("crx "), Boite("moov", Boite("uuid", Canon)),
                       Boite("uuid", Concatener({UuidXmp, OctetsDe(Xmp)})),
                       Boite("mdat", Octets(64, 0x11))});
}

}  // namespace tests
