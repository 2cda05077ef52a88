/*
 * Builds test JPEG files and their metadata payloads in memory as byte vectors, and writes
 * whatever lengths and values the caller gives. Each builder returns a fresh Octets, and larger
 * pieces are built from smaller ones: SegmentExif wraps BlocTiff, BlocTiff joins EnTeteTiff and
 * two Ifd calls, and ImageJpeg places segments between SOI and FinImage. TIFF parts take their
 * byte order from OrdreOctets on each call, while the JPEG, IPTC and Photoshop length fields here
 * are big-endian. Segment is the one function that checks anything: it refuses content too large
 * for the 16-bit length field.
 */
#include "outils/FabriqueJpeg.h"

#include <algorithm>
#include <stdexcept>

namespace tests {

namespace {

void Ajouter(Octets& Destination, const Octets& Source) {
    Destination.insert(Destination.end(), Source.begin(), Source.end());
}

// Copies each char as one byte, so embedded NULs pass through unchanged.
void Ajouter(Octets& Destination, std::string_view Source) {
    Destination.insert(Destination.end(), Source.begin(), Source.end());
}

// Tag of the Exif IFD pointer, which BlocTiff writes as the only entry of IFD0. TypeLong is the
// TIFF LONG type code that entry uses.
constexpr std::uint16_t EtiquetteIfdExif = 34665;
constexpr std::uint16_t TypeLong = 4;

}  // namespace

Octets OctetsDe(std::string_view Texte) { return Octets(Texte.begin(), Texte.end()); }

std::string TexteDe(const Octets& Donnees) { return std::string(Donnees.begin(), Donnees.end()); }

Octets Concatener(std::initializer_list<Octets> Morceaux) {
    Octets Resultat;
    for (const Octets& Morceau : Morceaux) Ajouter(Resultat, Morceau);
    return Resultat;
}

// Writes FF, the marker, then the announced length in big-endian order (0x0102 gives 01 02). The
// length is never compared with Contenu, so tests can build segments whose length is wrong.
Octets SegmentBrut(std::uint8_t Marqueur, std::uint16_t LongueurAnnoncee, const Octets& Contenu) {
    // Réservé d'un coup : GCC 12 en -O3 croit sinon que l'ajout déborde les quatre octets.
    Octets Resultat;
    Resultat.reserve(4 + Contenu.size());
    Resultat.push_back(0xFF);
    Resultat.push_back(Marqueur);
    Resultat.push_back(static_cast<std::uint8_t>(LongueurAnnoncee >> 8));
    Resultat.push_back(static_cast<std::uint8_t>(LongueurAnnoncee & 0xFF));
    Ajouter(Resultat, Contenu);
    return Resultat;
}

Octets Segment(std::uint8_t Marqueur, const Octets& Contenu) {
    // The length field counts its own two bytes, so content is capped at 65535 - 2 = 65533. Larger
    // content throws instead of wrapping the 16-bit length.
    if (Contenu.size() > 65533) throw std::length_error("segment JPEG de plus de 65533 octets");
    // For example, 6 bytes of content give a length of 8.
    return SegmentBrut(Marqueur, static_cast<std::uint16_t>(Contenu.size() + 2), Contenu);
}

Octets SegmentRemplissage(std::size_t Taille) { return Segment(0xE2, Octets(Taille, 0x42)); }

Octets DebutImage() { return {0xFF, 0xD8}; }

Octets FinImage() {
    // SOS : une composante, tables 0/0, Ss=0, Se=63, Ah/Al=0.
    Octets Resultat = Segment(0xDA, {0x01, 0x01, 0x00, 0x00, 0x3F, 0x00});
    // None of these bytes is 0xFF, so a reader scanning for markers meets nothing before the EOI
    // that follows.
    Ajouter(Resultat, Octets{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0x00, 0x11});
    Ajouter(Resultat, Octets{0xFF, 0xD9});
    return Resultat;
}

// Segments keep the given order. An empty list gives SOI followed directly by the SOS from
// FinImage.
Octets ImageJpeg(const std::vector<Octets>& Segments) {
    Octets Resultat = DebutImage();
    for (const Octets& S : Segments) Ajouter(Resultat, S);
    Ajouter(Resultat, FinImage());
    return Resultat;
}

Octets ImageJpeg(std::initializer_list<Octets> Segments) {
    return ImageJpeg(std::vector<Octets>(Segments));
}

// The NUL is counted in the value size. "ABC" becomes 4 bytes, which BlocTiff stores in place
// rather than after the IFD.
EtiquetteExif Ascii(std::uint16_t Numero, std::string_view Texte) {
    return {Numero, std::string(Texte) + '\0', 2};
}

// For example, 42 gives 00 2A big-endian and 2A 00 little-endian.
Octets Entier16(std::uint16_t Valeur, OrdreOctets Ordre) {
    const auto Haut = static_cast<std::uint8_t>(Valeur >> 8);
    const auto Bas = static_cast<std::uint8_t>(Valeur & 0xFF);
    return Ordre == OrdreOctets::GrandBoutiste ? Octets{Haut, Bas} : Octets{Bas, Haut};
}

// Builds the big-endian bytes by shifting 24, 16, 8, then 0, and reverses them for little-endian:
// 0x01020304 gives 04 03 02 01.
Octets Entier32(std::uint32_t Valeur, OrdreOctets Ordre) {
    Octets Resultat;
    for (int Decalage = 24; Decalage >= 0; Decalage -= 8)
        Resultat.push_back(static_cast<std::uint8_t>((Valeur >> Decalage) & 0xFF));
    if (Ordre == OrdreOctets::PetitBoutiste) std::reverse(Resultat.begin(), Resultat.end());
    return Resultat;
}

// Eight bytes in total. Little-endian with offset 8 gives 49 49 2A 00 08 00 00 00.
Octets EnTeteTiff(OrdreOctets Ordre, std::uint32_t DecalageIfd0) {
    Octets Resultat = OctetsDe(Ordre == OrdreOctets::GrandBoutiste ? "MM" : "II");
    Ajouter(Resultat, Entier16(42, Ordre));
    Ajouter(Resultat, Entier32(DecalageIfd0, Ordre));
    return Resultat;
}

// Output is 2 + 12·n + 4 bytes for n entries, and every entry in Entrees is written. A negative
// NombreAnnonce writes n; otherwise that value is written, cast to 16 bits, so the count can
// disagree with the entries.
Octets Ifd(const std::vector<EntreeIfd>& Entrees, OrdreOctets Ordre, std::uint32_t Suivant,
           int NombreAnnonce) {
    const auto Nombre =
        NombreAnnonce < 0 ? Entrees.size() : static_cast<std::size_t>(NombreAnnonce);
    Octets Resultat = Entier16(static_cast<std::uint16_t>(Nombre), Ordre);
    for (const EntreeIfd& E : Entrees) {
        Ajouter(Resultat, Entier16(E.Etiquette, Ordre));
        Ajouter(Resultat, Entier16(E.Type, Ordre));
        Ajouter(Resultat, Entier32(E.Nombre, Ordre));
        Ajouter(Resultat, Entier32(E.Valeur, Ordre));
    }
    Ajouter(Resultat, Entier32(Suivant, Ordre));
    return Resultat;
}

Octets BlocTiff(const std::vector<EtiquetteExif>& Etiquettes, OrdreOctets Ordre) {
    // En-tête (8), IFD0 d'une entrée (18), puis l'IFD Exif et ses valeurs.
    constexpr std::uint32_t DebutIfdExif = 8 + 18;
    // Values start right after the Exif IFD. With two tags that is 26 + 2 + 24 + 4 = 56, the
    // offset of the first value longer than 4 bytes.
    const auto DebutValeurs =
        static_cast<std::uint32_t>(DebutIfdExif + 2 + 12 * Etiquettes.size() + 4);
    std::vector<EntreeIfd> Entrees;
    Octets Valeurs;
    for (const EtiquetteExif& E : Etiquettes) {
        const auto Nombre = static_cast<std::uint32_t>(E.Valeur.size());
        std::uint32_t Champ = 0;
        // Nombre is the byte size of Valeur, used as the TIFF count whatever Type says.
        if (Nombre <= 4) {
            // Valeur en place, cadrée à gauche quel que soit l'ordre des octets.
            for (std::size_t I = 0; I < Nombre; ++I)
                Champ |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(E.Valeur[I]))
                         << (Ordre == OrdreOctets::GrandBoutiste ? 24 - 8 * I : 8 * I);
        } else {
            // The offset is counted from the start of the TIFF header, which is where the caller
            // later places Valeurs.
            Champ = DebutValeurs + static_cast<std::uint32_t>(Valeurs.size());
            Ajouter(Valeurs, E.Valeur);
            // Padding keeps each value at an even offset: a 5-byte value is followed by one zero,
            // so the next value starts at DebutValeurs + 6.
            if (Valeurs.size() % 2 != 0) Valeurs.push_back(0);
        }
        Entrees.push_back({E.Numero, E.Type, Nombre, Champ});
    }
    // The order must match the offsets computed above: header pointing at 8, the 18-byte IFD0
    // pointing at 26, the Exif IFD, then the values. Both IFDs end with a next-IFD offset of 0.
    return Concatener({EnTeteTiff(Ordre, 8),
                       Ifd({{EtiquetteIfdExif, TypeLong, 1, DebutIfdExif}}, Ordre),
                       Ifd(Entrees, Ordre), Valeurs});
}

Octets SegmentExif(const Octets& Bloc) {
    // The explicit length of 6 keeps both NULs, which a plain literal would drop.
    Octets Contenu = OctetsDe(std::string_view("Exif\0\0", 6));
    Ajouter(Contenu, Bloc);
    return Segment(0xE1, Contenu);
}

Octets SegmentExif(const std::vector<EtiquetteExif>& Etiquettes, OrdreOctets Ordre) {
    return SegmentExif(BlocTiff(Etiquettes, Ordre));
}

// Each data set is 0x1C, record, number, the value size as a big-endian 16-bit length, then the
// value. An empty list gives an empty block.
Octets BlocIptc(const std::vector<JeuIptc>& Jeux) {
    Octets Resultat;
    for (const JeuIptc& J : Jeux) {
        Resultat.push_back(0x1C);
        Resultat.push_back(J.Enregistrement);
        Resultat.push_back(J.Numero);
        Ajouter(Resultat,
                Entier16(static_cast<std::uint16_t>(J.Valeur.size()), OrdreOctets::GrandBoutiste));
        Ajouter(Resultat, J.Valeur);
    }
    return Resultat;
}

// For 5 data bytes, the size field says 5 and the resource is 4 + 2 + 2 + 4 + 5 + 1 = 18 bytes,
// because a zero pad byte follows odd data.
Octets RessourcePhotoshop(std::uint16_t Identifiant, const Octets& Donnees) {
    Octets Resultat = OctetsDe("8BIM");
    Ajouter(Resultat, Entier16(Identifiant, OrdreOctets::GrandBoutiste));
    Ajouter(Resultat, Octets{0x00, 0x00});  // nom Pascal vide, complété à 2 octets
    Ajouter(Resultat,
            Entier32(static_cast<std::uint32_t>(Donnees.size()), OrdreOctets::GrandBoutiste));
    Ajouter(Resultat, Donnees);
    if (Donnees.size() % 2 != 0) Resultat.push_back(0);
    return Resultat;
}

Octets SegmentPhotoshop(const Octets& Ressources) {
    // The 14 bytes include the terminating NUL.
    Octets Contenu = OctetsDe(std::string_view("Photoshop 3.0\0", 14));
    Ajouter(Contenu, Ressources);
    return Segment(0xED, Contenu);
}

Octets SegmentIptc(const std::vector<JeuIptc>& Jeux) {
    return SegmentPhotoshop(RessourcePhotoshop(0x0404, BlocIptc(Jeux)));
}

// Attribut writes each property as an attribute of rdf:Description and closes it with "/>".
// Element writes each property as a child element. Names and values are not escaped, so a test can
// inject raw markup.
std::string PaquetXmp(const std::vector<ProprieteXmp>& Proprietes, FormeXmp Forme) {
    std::string Paquet =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\"\n"
        "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
        "    xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"";
    if (Forme == FormeXmp::Attribut) {
        for (const ProprieteXmp& P : Proprietes)
            Paquet += "\n    " + P.Nom + "=\"" + P.Valeur + "\"";
        Paquet += "/>\n";
    } else {
        Paquet += ">\n";
        for (const ProprieteXmp& P : Proprietes)
            Paquet += "   <" + P.Nom + ">" + P.Valeur + "</" + P.Nom + ">\n";
        Paquet += "  </rdf:Description>\n";
    }
    // The packet ends with 64 spaces and a newline before the closing xpacket instruction.
    Paquet +=
        " </rdf:RDF>\n"
        "</x:xmpmeta>\n" +
        std::string(64, ' ') + "\n<?xpacket end=\"w\"?>";
    return Paquet;
}

Octets SegmentXmp(std::string_view Paquet) {
    // The 29 bytes include the signature's NUL.
    Octets Contenu = OctetsDe(std::string_view("http://ns.adobe.com/xap/1.0/\0", 29));
    Ajouter(Contenu, Paquet);
    return Segment(0xE1, Contenu);
}

Octets SegmentXmpEtendu(std::string_view Morceau, std::uint32_t TailleTotale,
                        std::uint32_t Decalage) {
    // Content is the 35-byte signature with its NUL, a fixed 32-character string in the GUID
    // field, the total size and offset in big-endian order, then the chunk. Segment throws if the
    // result exceeds 65533 bytes.
    Octets Contenu = OctetsDe(std::string_view("http://ns.adobe.com/xmp/extension/\0", 35));
    Ajouter(Contenu, "0123456789ABCDEF0123456789ABCDEF");
    Ajouter(Contenu, Entier32(TailleTotale, OrdreOctets::GrandBoutiste));
    Ajouter(Contenu, Entier32(Decalage, OrdreOctets::GrandBoutiste));
    Ajouter(Contenu, Morceau);
    return Segment(0xE1, Contenu);
}

}  // namespace tests
