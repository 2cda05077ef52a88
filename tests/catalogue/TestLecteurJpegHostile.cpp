// Fichiers tronqués, mal formés ou hostiles : jamais de plantage, de boucle sans fin ni
// de lecture hors des octets, et ce qui est lisible avant le défaut reste lu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/entetes/LecteurJpeg.h"
#include "catalogue/entetes/SourceOctets.h"
#include "outils/AffichageJpeg.h"
#include "outils/FabriqueJpeg.h"

namespace {

using catalogue::ChampsDates;
using std::string;
using namespace std::string_literals;
using tests::Ascii;
using tests::EntreeIfd;
using tests::Octets;
using tests::OrdreOctets;

// Byte-order aliases: II is little-endian and MM big-endian, after the two TIFF order marks.
constexpr auto II = OrdreOctets::PetitBoutiste;
constexpr auto MM = OrdreOctets::GrandBoutiste;

// Every test goes through this wrapper and compares whole ChampsDates values, so a field read by
// mistake fails as surely as a missing one.
ChampsDates Analyser(const Octets& Image) { return catalogue::AnalyserEnTeteJpeg(Image); }

// Builds an expected result with only DateTimeOriginal set; every other field stays empty, so
// equality also proves that nothing else was read.
ChampsDates AvecDateOriginale(const string& Date) {
    ChampsDates C;
    C.DateTimeOriginal = Date;
    return C;
}

// Valeur ASCII placée à un décalage choisi du bloc TIFF.
EntreeIfd Texte(std::uint16_t Etiquette, std::uint32_t Nombre, std::uint32_t Decalage) {
    // Type 2 is the TIFF ASCII type. Nombre is the byte count and Decalage the offset from the
    // start of the TIFF block, so the value lies outside the entry whenever Nombre exceeds 4.
    return {Etiquette, 2, Nombre, Decalage};
}

// Anything that does not start with SOI yields empty fields, even when a well-formed EXIF segment
// follows. A single stray byte before SOI is enough to leave the whole file unread, and a reversed
// SOI (D8 FF) is refused.
TEST(Hostile, CeQuiNeCommencePasParSoi) {
    const std::vector<std::pair<const char*, Octets>> Table = {
        {"vide", {}},
        {"un octet", {0xFF}},
        {"texte", tests::OctetsDe("Ceci n'est pas une image.\n")},
        {"PNG", tests::OctetsDe("\x89PNG\r\n\x1A\n")},
        {"SOI inversé", {0xD8, 0xFF, 0xFF, 0xE1}},
        {"EXIF sans SOI",
         tests::Concatener(
             {tests::SegmentExif({Ascii(36867, "2008:05:30 15:56:01")}), tests::FinImage()})},
        {"un octet avant SOI",
         tests::Concatener({Octets{0}, tests::ImageJpeg({tests::SegmentExif(
                                           {Ascii(36867, "2008:05:30 15:56:01")})})})},
    };
    for (const auto& [Nom, Image] : Table) EXPECT_EQ(Analyser(Image), ChampsDates{}) << Nom;
}

// The length field counts its own two bytes, so 0 and 1 are impossible. Reading stops there,
// keeping the EXIF read before and dropping the IPTC after. A length of exactly 2 is a legal empty
// segment that is skipped. Lengths past the end, a cut marker or length, and trailing 0xFF fill
// all end the walk without losing what was already read.
TEST(Hostile, LongueursDeSegmentAberrantes) {
    const auto Exif = tests::SegmentExif({Ascii(36867, "2008:05:30 15:56:01")});
    const auto Iptc = tests::SegmentIptc({{55, "20080530"}});
    ChampsDates SeulementExif = AvecDateOriginale("2008:05:30 15:56:01");
    struct Cas {
        const char* Nom;
        Octets Image;
        ChampsDates Attendu;
    };
    const Cas Table[] = {
        {"longueur 0", tests::ImageJpeg({Exif, tests::SegmentBrut(0xE0, 0, {}), Iptc}),
         SeulementExif},
        {"longueur 1", tests::ImageJpeg({Exif, tests::SegmentBrut(0xE0, 1, {}), Iptc}),
         SeulementExif},
        {"longueur 2, segment vide", tests::ImageJpeg({tests::SegmentBrut(0xE1, 2, {}), Exif}),
         SeulementExif},
        {"APP1 de 65535 octets dans un fichier de 20",
         tests::Concatener(
             {tests::DebutImage(),
              tests::SegmentBrut(0xE1, 65535, tests::OctetsDe("Exif\0\0II*\0\x08\0\0\0"s))}),
         {}},
        {"segment ignoré qui dépasse la fin",
         tests::Concatener(
             {tests::DebutImage(), Exif, tests::SegmentBrut(0xE2, 60000, Octets(10, 0))}),
         SeulementExif},
        {"longueur coupée",
         tests::Concatener({tests::DebutImage(), Exif, Octets{0xFF, 0xE1, 0x00}}), SeulementExif},
        {"marqueur coupé", tests::Concatener({tests::DebutImage(), Exif, Octets{0xFF}}),
         SeulementExif},
        {"remplissage jusqu'à la fin",
         tests::Concatener({tests::DebutImage(), Exif, Octets(5000, 0xFF)}), SeulementExif},
        {"SOI seul", tests::DebutImage(), {}},
    };
    for (const Cas& C : Table) EXPECT_EQ(Analyser(C.Image), C.Attendu) << C.Nom;
}

// Chaque préfixe d'un fichier complet se lit sans défaut, et ce qu'il donne est
// ce que donne le fichier entier.
TEST(Hostile, FichierTronqueAChaqueOctet) {
    // EXIF comes last and in big-endian order, so most prefixes cut it while XMP and IPTC are
    // already complete.
    const auto Image = tests::ImageJpeg({
        tests::SegmentXmp(tests::PaquetXmp({{"xmp:CreateDate", "2003-03-03"}})),
        tests::SegmentIptc({{55, "20020202"}, {60, "020202"}}),
        tests::SegmentExif({Ascii(36867, "2001:01:01 01:01:01"), Ascii(37521, "12345"),
                            Ascii(36868, "2004:04:04 04:04:04")},
                           MM),
    });
    // Reference read of the whole file; each prefix below is compared with it field by field.
    const auto Complet = Analyser(Image);
    // Requires one field from each of the three sources, so the prefix comparisons cannot pass
    // just because the full file yields nothing.
    ASSERT_TRUE(Complet.DateTimeDigitized && Complet.IptcTimeCreated && Complet.XmpCreateDate);
    // A prefix may lose a field but must never report a different value: an empty Partiel passes,
    // and a present one must equal the full-file value.
    auto Compatible = [](const std::optional<string>& Partiel,
                         const std::optional<string>& Entier) {
        return !Partiel || Partiel == Entier;
    };
    // Taille runs up to Image.size() inclusive, so both the empty file and the whole file are
    // covered.
    for (std::size_t Taille = 0; Taille <= Image.size(); ++Taille) {
        const auto Partiel =
            Analyser(Octets(Image.begin(), Image.begin() + static_cast<std::ptrdiff_t>(Taille)));
        EXPECT_TRUE(Compatible(Partiel.DateTimeOriginal, Complet.DateTimeOriginal) &&
                    Compatible(Partiel.SubSecTimeOriginal, Complet.SubSecTimeOriginal) &&
                    Compatible(Partiel.DateTimeDigitized, Complet.DateTimeDigitized) &&
                    Compatible(Partiel.IptcDateCreated, Complet.IptcDateCreated) &&
                    Compatible(Partiel.IptcTimeCreated, Complet.IptcTimeCreated) &&
                    Compatible(Partiel.XmpCreateDate, Complet.XmpCreateDate))
            << "taille " << Taille;
    }
    // Coupé à l'intérieur du segment EXIF : rien de lui.
    const auto Coupe = Analyser(Octets(Image.begin(), Image.end() - 40));
    // Cutting 40 bytes from the end lands inside the EXIF segment, which then yields nothing at
    // all, not even a partly read tag. The XMP read earlier survives.
    EXPECT_FALSE(Coupe.DateTimeOriginal.has_value());
    EXPECT_EQ(Coupe.XmpCreateDate, "2003-03-03");
}

TEST(Hostile, EnTeteTiffInvalide) {
    // Little-endian block whose IFD0 starts at 8 with its 2-byte entry count. Its first entry, the
    // Exif pointer, has its tag at 10, type at 12, count at 14 and value at 18. The patch
    // positions in the table rely on this layout.
    const auto Bon = tests::BlocTiff({Ascii(36867, "2008:05:30 15:56:01")}, II);
    struct Cas {
        const char* Nom;
        std::size_t Position;
        Octets Remplacement;
    };
    // Each case overwrites bytes at Position: 0 is the order mark, 2 the magic number 42 and 4 the
    // IFD0 offset. "ordre MM sur un bloc II" fails because the magic bytes 42,0 read big-endian
    // give 0x2A00, not 42.
    const Cas Table[] = {
        {"ordre IM", 0, tests::OctetsDe("IM")},
        {"ordre ii", 0, tests::OctetsDe("ii")},
        {"ordre MM sur un bloc II", 0, tests::OctetsDe("MM")},
        {"magique 43", 2, {43, 0}},
        {"magique 0x2A00", 2, {0, 42}},
        {"IFD0 au-delà de la fin", 4, {0xF0, 0xFF, 0, 0}},
        {"IFD0 à 0xFFFFFFFF", 4, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"pointeur Exif au-delà de la fin", 18, {0x00, 0x00, 0x01, 0x00}},
        {"pointeur Exif à 0xFFFFFFFF", 18, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"pointeur Exif de type ASCII", 12, {2, 0}},
        {"pointeur Exif de deux valeurs", 14, {2, 0, 0, 0}},
        {"pointeur Exif vers l'IFD0 lui-même", 18, {8, 0, 0, 0}},
    };
    // Guards the table: the untouched block must read, so each empty result below comes from the
    // one patch applied.
    ASSERT_EQ(Analyser(tests::ImageJpeg({tests::SegmentExif(Bon)})),
              AvecDateOriginale("2008:05:30 15:56:01"));
    for (const Cas& C : Table) {
        Octets Bloc = Bon;
        // Patches a fresh copy, so every case starts again from Bon.
        std::copy(C.Remplacement.begin(), C.Remplacement.end(),
                  Bloc.begin() + static_cast<std::ptrdiff_t>(C.Position));
        EXPECT_EQ(Analyser(tests::ImageJpeg({tests::SegmentExif(Bloc)})), ChampsDates{}) << C.Nom;
    }
    // Every strict prefix of the TIFF block, from zero bytes up to one byte short of the whole,
    // must give nothing.
    for (std::size_t Taille = 0; Taille < Bon.size(); ++Taille)
        EXPECT_EQ(Analyser(tests::ImageJpeg({tests::SegmentExif(
                      Octets(Bon.begin(), Bon.begin() + static_cast<std::ptrdiff_t>(Taille)))})),
                  ChampsDates{})
            << "bloc coupé à " << Taille;
}

TEST(Hostile, BouclesEntreIfd) {
    // 19 characters plus the NUL make the 20 bytes announced by Texte(36867, 20, ...).
    const string Date = "2008:05:30 15:56:01\0"s;  // 20 octets
    for (const OrdreOctets Ordre : {II, MM}) {
        // IFD0 à 8 qui se désigne lui-même comme IFD Exif et comme IFD suivant, et porte
        // lui-même une date : elle n'est pas celle de l'IFD Exif.
        const Octets Soi =
            tests::Concatener({tests::EnTeteTiff(Ordre, 8),
                               tests::Ifd({{34665, 4, 1, 8}, Texte(36867, 20, 38)}, Ordre, 8),
                               tests::OctetsDe(Date)});
        // Soi layout: an 8-byte header, then an IFD of two entries at 8 taking 2 + 2*12 + 4 = 30
        // bytes, so the date sits at 38. Its Exif pointer (34665, type 4, count 1) and its
        // next-IFD link both point back to 8. The result must be empty, and the call must return.
        EXPECT_EQ(Analyser(tests::ImageJpeg({tests::SegmentExif(Soi)})), ChampsDates{});

        // IFD0 (8) et IFD Exif (26) qui se désignent l'un l'autre, par le pointeur Exif et
        // par l'IFD suivant.
        const Octets Mutuels = tests::Concatener(
            {tests::EnTeteTiff(Ordre, 8), tests::Ifd({{34665, 4, 1, 26}}, Ordre, 26),
             tests::Ifd({{34665, 4, 1, 8}, Texte(36867, 20, 56)}, Ordre, 8),
             tests::OctetsDe(Date)});
        // Mutuels layout: the one-entry IFD0 at 8 takes 18 bytes and ends at 26. The Exif IFD of
        // two entries takes 30 more bytes there, so the date sits at 56. The Exif IFD is reached
        // and its date read even though its own pointers lead back to IFD0.
        EXPECT_EQ(Analyser(tests::ImageJpeg({tests::SegmentExif(Mutuels)})),
                  AvecDateOriginale("2008:05:30 15:56:01"));
    }
}

TEST(Hostile, NombresDEntreesEtDecalagesDeValeurs) {
    const string Date = "2008:05:30 15:56:01\0"s;
    auto BlocAvec = [&](const std::vector<EntreeIfd>& EntreesExif, int NombreAnnonce) {
        // Debut is where the date lands: IFD0 ends at 26, and the Exif IFD adds 2 + 12 per entry +
        // 4. With two entries that is 26 + 2 + 24 + 4 = 56.
        const auto Debut = static_cast<std::uint32_t>(26 + 2 + 12 * EntreesExif.size() + 4);
        std::vector<EntreeIfd> Entrees = EntreesExif;
        // Entries given with Valeur 0 are redirected to Debut, so the table need not compute
        // offsets.
        for (EntreeIfd& E : Entrees)
            if (E.Valeur == 0) E.Valeur = Debut;  // 0 : la date qui suit l'IFD
        // NombreAnnonce replaces the entry count written in the Exif IFD; the cases passing -1
        // expect their second entry to be read.
        return tests::Concatener({tests::EnTeteTiff(II, 8), tests::Ifd({{34665, 4, 1, 26}}, II),
                                  tests::Ifd(Entrees, II, 0, NombreAnnonce),
                                  tests::OctetsDe(Date)});
    };
    const auto Original = AvecDateOriginale("2008:05:30 15:56:01");
    ChampsDates Numerisee;
    Numerisee.DateTimeDigitized = "2008:05:30 15:56:01";
    struct Cas {
        const char* Nom;
        std::vector<EntreeIfd> Entrees;
        int NombreAnnonce;
        ChampsDates Attendu;
    };
    // An announced count larger than the entries present still reads the ones that fit, and 0
    // reads none. In the overflow case 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, which would
    // look in range, yet the tag is rejected. Each bad DateTimeOriginal entry is skipped without
    // stopping the scan, since the DateTimeDigitized entry after it is still read.
    const Cas Table[] = {
        {"65535 entrées annoncées", {Texte(36867, 20, 0)}, 65535, Original},
        {"aucune entrée annoncée", {Texte(36867, 20, 0)}, 0, {}},
        {"décalage + nombre qui déborde 32 bits",
         {Texte(36867, 0x20, 0xFFFFFFF0), Texte(36868, 20, 0)},
         -1,
         Numerisee},
        {"nombre 0xFFFFFFFF", {Texte(36867, 0xFFFFFFFF, 16), Texte(36868, 20, 0)}, -1, Numerisee},
        {"valeur qui dépasse la fin d'un octet",
         {Texte(36867, 21, 0), Texte(36868, 20, 0)},
         -1,
         Numerisee},
        {"décalage 0xFFFFFFFF", {Texte(36867, 5, 0xFFFFFFFF), Texte(36868, 20, 0)}, -1, Numerisee},
    };
    for (const Cas& C : Table)
        EXPECT_EQ(
            Analyser(tests::ImageJpeg({tests::SegmentExif(BlocAvec(C.Entrees, C.NombreAnnonce))})),
            C.Attendu)
            << C.Nom;
}

TEST(Hostile, LongueursIptcQuiDepassent) {
    // One dataset of record 2, number 55, which fills IptcDateCreated.
    const Octets Date = tests::BlocIptc({{55, "20080530"}});
    ChampsDates SeulementDate;
    SeulementDate.IptcDateCreated = "20080530";
    struct Cas {
        const char* Nom;
        Octets Segment;
        ChampsDates Attendu;
    };
    // A dataset running past the block, or one with a cut length, ends the scan after the date
    // already read. A length with its high bit set is extended: 0x80 0x05 announces five length
    // bytes, is refused and, placed first, hides the date after it. 0x80 0x04 with a huge length
    // after the date keeps the date. A resource size past the segment, a Pascal name past it, a
    // resource cut after its id, or a signature other than 8BIM give nothing.
    const Cas Table[] = {
        {"jeu plus long que le bloc",
         tests::SegmentPhotoshop(tests::RessourcePhotoshop(
             0x0404, tests::Concatener({Date, Octets{0x1C, 2, 60, 0x00, 0x20, '1', '2'}}))),
         SeulementDate},
        {"longueur coupée",
         tests::SegmentPhotoshop(
             tests::RessourcePhotoshop(0x0404, tests::Concatener({Date, Octets{0x1C, 2, 60, 0}}))),
         SeulementDate},
        {"longueur étendue de 5 octets",
         tests::SegmentPhotoshop(tests::RessourcePhotoshop(
             0x0404, tests::Concatener({Octets{0x1C, 2, 10, 0x80, 0x05, 0, 0, 0, 0, 1, 0}, Date}))),
         {}},
        {"longueur étendue au-delà du bloc",
         tests::SegmentPhotoshop(tests::RessourcePhotoshop(
             0x0404,
             tests::Concatener({Date, Octets{0x1C, 2, 60, 0x80, 0x04, 0xFF, 0xFF, 0xFF, 0xFF}}))),
         SeulementDate},
        {"ressource plus longue que le segment",
         tests::SegmentPhotoshop(tests::Concatener(
             {tests::OctetsDe("8BIM\x04\x04\0\0"s), tests::Entier32(0xFFFFFFF0, MM), Date})),
         {}},
        {"nom Pascal au-delà du segment",
         tests::SegmentPhotoshop(tests::OctetsDe("8BIM\x04\x04\xFF"
                                                 "abc"s)),
         {}},
        {"ressource coupée après l'identifiant",
         tests::SegmentPhotoshop(tests::OctetsDe("8BIM\x04\x04")),
         {}},
        {"signature inconnue",
         tests::SegmentPhotoshop(tests::Concatener(
             {tests::OctetsDe("8BIX\x04\x04\0\0"s),
              tests::Entier32(static_cast<std::uint32_t>(Date.size()), MM), Date})),
         {}},
        {"sans ressource", tests::SegmentPhotoshop({}), {}},
    };
    for (const Cas& C : Table)
        EXPECT_EQ(Analyser(tests::ImageJpeg({C.Segment})), C.Attendu) << C.Nom;
}

TEST(Hostile, XmpAvecEntitesJamaisDeveloppees) {
    // Every case below carries a DOCTYPE. The empty result shows the whole packet is refused, not
    // just the entity: exif:DateTimeOriginal, which uses no entity, is not read either.
    const string Description =
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
        "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:exif='http://ns.adobe.com/exif/1.0/' "
        "exif:DateTimeOriginal='2001-01-01' xmp:CreateDate='&d;'/></rdf:RDF>";
    // d0 "rire", chaque dI dix fois d(I-1), et d dix fois d8 : 10^9 rires.
    string Rires = "<!ENTITY d0 'rire'>";
    for (int I = 1; I <= 9; ++I) {
        string Dix;
        for (int J = 0; J < 10; ++J) Dix += "&d" + std::to_string(I - 1) + ";";
        // The ninth level is named d, the entity the description references, so it would give 10^9
        // words if ever expanded.
        Rires += "<!ENTITY " + (I == 9 ? string("d") : "d" + std::to_string(I)) + " '" + Dix + "'>";
    }
    // The last two cases drop xmp:CreateDate entirely, so no entity is referenced at all, and they
    // still expect nothing: the DOCTYPE alone is enough.
    const std::vector<std::pair<const char*, string>> Table = {
        {"entité interne", "<!DOCTYPE rdf:RDF [<!ENTITY d '2008-05-30'>]>" + Description},
        {"entité externe", "<!DOCTYPE rdf:RDF [<!ENTITY d SYSTEM 'secret.txt'>]>" + Description},
        {"entité paramètre",
         "<!DOCTYPE rdf:RDF [<!ENTITY % p SYSTEM 'http://example.com/p.dtd'> %p; "
         "<!ENTITY d '2008-05-30'>]>" +
             Description},
        {"rires en cascade", "<!DOCTYPE rdf:RDF [" + Rires + "]>" + Description},
        {"DTD externe seule", "<!DOCTYPE rdf:RDF SYSTEM 'http://example.com/x.dtd'>" +
                                  Description.substr(0, Description.find("xmp:CreateDate")) +
                                  "/></rdf:RDF>"},
        {"DOCTYPE vide", "<?xml version='1.0'?><!DOCTYPE rdf:RDF []>" +
                             Description.substr(0, Description.find("xmp:CreateDate")) +
                             "/></rdf:RDF>"},
    };
    for (const auto& [Nom, Xml] : Table)
        EXPECT_EQ(Analyser(tests::ImageJpeg({tests::SegmentXmp(Xml)})), ChampsDates{}) << Nom;
}

// Plusieurs Mo d'XMP étendu avant l'EXIF : il est lu tant qu'il reste dans le budget.
TEST(Hostile, XmpDePlusieursMegaoctetsAvantLExif) {
    // Each extended XMP segment carries 65000 bytes: 48 of them make about 3.1 MB, and 70 about
    // 4.55 MB.
    const string Morceau(65000, 'x');
    const auto Exif = tests::SegmentExif({Ascii(36867, "2008:05:30 15:56:01")});
    // Lu says whether the EXIF after the extended XMP must still be read for that segment count.
    for (const auto& [Segments, Lu] : {std::pair{48, true}, std::pair{70, false}}) {
        std::vector<Octets> Tous;
        // Total is the announced full length and each segment's offset is I * 65000, so the pieces
        // describe one consistent extended packet.
        const auto Total = static_cast<std::uint32_t>(Segments * Morceau.size());
        for (int I = 0; I < Segments; ++I)
            Tous.push_back(tests::SegmentXmpEtendu(Morceau, Total,
                                                   static_cast<std::uint32_t>(I * Morceau.size())));
        Tous.push_back(Exif);
        const auto Image = tests::ImageJpeg(Tous);
        // Keeps the test meaningful if BudgetLecture changes: the budget must lie between the two
        // image sizes, and the EXIF is read only when the whole file fits within it.
        ASSERT_EQ(Image.size() > catalogue::BudgetLecture, !Lu);
        EXPECT_EQ(Analyser(Image).DateTimeOriginal.has_value(), Lu) << Segments << " segments";
    }
}

}  // namespace
