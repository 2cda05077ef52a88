// Lecture des valeurs brutes de chaque source d'en-tête dans des JPEG fabriqués.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/dates/SourcesDeDate.h"
#include "catalogue/entetes/LecteurJpeg.h"
#include "outils/AffichageJpeg.h"
#include "outils/FabriqueJpeg.h"

namespace {

using catalogue::ChampsDates;
using std::string;
using namespace std::string_literals;
using tests::Ascii;
using tests::Octets;
using tests::OrdreOctets;

// Whole ChampsDates values are compared, so an unexpected field fails as well as a missing one.
ChampsDates Analyser(const Octets& Image) { return catalogue::AnalyserEnTeteJpeg(Image); }

// Les six étiquettes de date de l'IFD Exif, et OffsetTime (36880), qui ne compte pas.
std::vector<tests::EtiquetteExif> EtiquettesCompletes() {
    // The values differ in seconds, offsets and sub-seconds, so each expected field can be traced
    // to its tag. 36880 gets +05:00, a value found in no expected field.
    return {
        Ascii(36867, "2008:05:30 15:56:01"),
        Ascii(36868, "2008:05:30 15:56:02"),
        Ascii(36880, "+05:00"),
        Ascii(36881, "+02:00"),
        Ascii(36882, "-03:30"),
        Ascii(37521, "68"),
        Ascii(37522, "0068 "),
    };
}

TEST(SourceExif, LesSixEtiquettesDansLesDeuxOrdresDOctets) {
    // Expected mapping: 36867 and 36868 give the two dates, 36881 and 36882 their offsets, and
    // 37521 and 37522 their sub-seconds. The trailing space of "0068 " is kept, and both byte
    // orders must give the same fields.
    ChampsDates Attendu;
    Attendu.DateTimeOriginal = "2008:05:30 15:56:01";
    Attendu.DateTimeDigitized = "2008:05:30 15:56:02";
    Attendu.OffsetTimeOriginal = "+02:00";
    Attendu.OffsetTimeDigitized = "-03:30";
    Attendu.SubSecTimeOriginal = "68";
    Attendu.SubSecTimeDigitized = "0068 ";
    for (const OrdreOctets Ordre : {OrdreOctets::PetitBoutiste, OrdreOctets::GrandBoutiste})
        EXPECT_EQ(Analyser(tests::ImageJpeg({tests::SegmentExif(EtiquettesCompletes(), Ordre)})),
                  Attendu)
            << (Ordre == OrdreOctets::GrandBoutiste ? "MM" : "II");
}

TEST(SourceExif, FormesDesValeurs) {
    // Valeur et type à plat : une EtiquetteExif dans chaque cas donne à GCC 12 en -O3 un
    // faux -Wmaybe-uninitialized.
    struct Cas {
        const char* Nom;
        string Valeur;
        std::uint16_t Type;
        std::optional<string> Attendu;
    };
    // Trailing NULs are stripped however many there are, but trailing spaces and an interior NUL
    // are kept, together with what follows the NUL. Types 2 and 7 are read; types 1 and 3 are
    // refused as absent. An empty value or a lone NUL gives a present empty string, not nullopt.
    // Four bytes fit in the entry's value field and five go to an offset; both are read alike.
    const Cas Table[] = {
        {"sans NUL final", "2008:05:30 15:56:01", 2, "2008:05:30 15:56:01"},
        {"espaces finals gardés", "2008:05:30 15:56:01  \0"s, 2, "2008:05:30 15:56:01  "},
        {"plusieurs NUL finals", "2008:05:30 15:56:01\0\0\0"s, 2, "2008:05:30 15:56:01"},
        {"NUL intérieur gardé", "2008:05:30\0 15:56:01\0"s, 2, "2008:05:30\0 15:56:01"s},
        {"type non défini accepté", "2008:05:30 15:56:01\0"s, 7, "2008:05:30 15:56:01"},
        {"type octet refusé", "2008:05:30 15:56:01\0"s, 1, std::nullopt},
        {"type court refusé", "2008:05:30 15:56:01\0"s, 3, std::nullopt},
        {"vide", "", 2, ""},
        {"NUL seul", "\0"s, 2, ""},
        {"3 octets en place", "abc\0"s, 2, "abc"},
        {"4 octets en place", "abcd", 2, "abcd"},
        {"5 octets hors de l'entrée", "abcde", 2, "abcde"},
    };
    for (const Cas& C : Table) {
        // Each value is tried in both byte orders with the same expectation.
        const tests::EtiquetteExif Etiquette{36867, C.Valeur, C.Type};
        for (const OrdreOctets Ordre : {OrdreOctets::PetitBoutiste, OrdreOctets::GrandBoutiste}) {
            const auto Champs =
                Analyser(tests::ImageJpeg({tests::SegmentExif({Etiquette}, Ordre)}));
            EXPECT_EQ(Champs.DateTimeOriginal, C.Attendu) << C.Nom;
        }
    }
}

// When a tag repeats in one IFD, its first occurrence wins.
TEST(SourceExif, PremiereOccurrenceDUneEtiquetteRepetee) {
    const auto Champs = Analyser(tests::ImageJpeg({tests::SegmentExif(
        {Ascii(36867, "2001:01:01 00:00:00"), Ascii(36867, "2002:02:02 00:00:00")})}));
    EXPECT_EQ(Champs.DateTimeOriginal, "2001:01:01 00:00:00");
}

TEST(SourceExif, SeulLePremierSegmentExifCompte) {
    const auto Premier = tests::SegmentExif({Ascii(36867, "2001:01:01 00:00:00")});
    const auto Second = tests::SegmentExif(
        {Ascii(36867, "2002:02:02 00:00:00"), Ascii(36868, "2002:02:02 00:00:00")});
    const auto Champs = Analyser(tests::ImageJpeg({Premier, Second}));
    EXPECT_EQ(Champs.DateTimeOriginal, "2001:01:01 00:00:00");
    // The second segment's DateTimeDigitized is not taken even though the first segment has none:
    // the second segment is not read at all.
    EXPECT_FALSE(Champs.DateTimeDigitized.has_value());

    // Un premier segment illisible masque aussi le second.
    Octets Illisible = Premier;
    // Index 10 is the first TIFF byte: 2 bytes of marker, 2 of length and the 6-byte Exif
    // signature come before it.
    Illisible[10] = 'X';  // "II" devient "XI"
    // The broken first segment still counts as the EXIF segment, so nothing is read from either
    // segment.
    EXPECT_EQ(Analyser(tests::ImageJpeg({Illisible, Second})), ChampsDates{});
}

TEST(SourceExif, AutresSegmentsAvantLExif) {
    const auto Exif = tests::SegmentExif({Ascii(36867, "2008:05:30 15:56:01")});
    const auto Jfif = tests::Segment(0xE0, tests::OctetsDe("JFIF\0\1\2\0\0\1\0\1\0\0"s));
    const auto Xmp = tests::SegmentXmp(tests::PaquetXmp({}));
    const auto Etendu = tests::SegmentXmpEtendu("<x:xmpmeta/>", 12, 0);
    const auto Icc = tests::Segment(0xE2, Octets(3000, 0xFF));
    const auto Dqt = tests::Segment(0xDB, Octets(65, 1));
    const auto Autre = tests::Segment(0xE1, tests::OctetsDe("Exif\0"s));  // signature incomplète
    // Autre, an APP1 with an incomplete signature, is not taken as the EXIF segment, unlike the
    // unreadable one above, so the EXIF after it is read. The JFIF, XMP, extended XMP, Icc and Dqt
    // segments are skipped too.
    const std::vector<std::vector<Octets>> Formes = {
        {Jfif, Exif},  {Xmp, Exif}, {Etendu, Exif}, {Xmp, Etendu, Etendu, Icc, Dqt, Exif},
        {Autre, Exif},
    };
    for (std::size_t I = 0; I < Formes.size(); ++I)
        EXPECT_EQ(Analyser(tests::ImageJpeg(Formes[I])).DateTimeOriginal, "2008:05:30 15:56:01")
            << "forme " << I;
}

TEST(SourceIptc, DateEtHeure) {
    ChampsDates Attendu;
    Attendu.IptcDateCreated = "20080530";
    Attendu.IptcTimeCreated = "155601+0200";
    // Dataset 5 is not among the ones read and must leave no trace in Attendu.
    const Octets Jeux = tests::BlocIptc({{5, "Titre"}, {55, "20080530"}, {60, "155601+0200"}});
    // The odd data size means that walking past this resource must handle padding before it
    // reaches 0x0404.
    const Octets Resolution = tests::RessourcePhotoshop(0x03ED, Octets(15, 7));  // taille impaire
    // Ressource nommée : "\3abc" occupe 4 octets, "\2ab" 3 octets complétés à 4.
    auto Nommee = [](string Nom, const Octets& Donnees) {
        Octets R = tests::OctetsDe("8BIM\x04\x04");
        R.push_back(static_cast<std::uint8_t>(Nom.size()));
        R.insert(R.end(), Nom.begin(), Nom.end());
        // With 6 bytes before the name, "abc" gives 6 + 1 + 3 = 10, already even, while "ab" gives
        // 9 and takes one pad byte.
        if (R.size() % 2 != 0) R.push_back(0);
        const auto Taille =
            tests::Entier32(static_cast<std::uint32_t>(Donnees.size()), OrdreOctets::GrandBoutiste);
        R.insert(R.end(), Taille.begin(), Taille.end());
        R.insert(R.end(), Donnees.begin(), Donnees.end());
        return R;
    };
    // Every form must give the same two fields. The reader skips other datasets, other resources,
    // stray bytes before the datasets, and a dataset with an extended length (0x80 0x04, then a
    // 4-byte length of 3 covering abc).
    const std::vector<std::pair<const char*, Octets>> Formes = {
        {"ressource seule", tests::SegmentIptc({{55, "20080530"}, {60, "155601+0200"}})},
        {"autres jeux avant", tests::SegmentPhotoshop(tests::RessourcePhotoshop(0x0404, Jeux))},
        {"autre ressource avant", tests::SegmentPhotoshop(tests::Concatener(
                                      {Resolution, tests::RessourcePhotoshop(0x0404, Jeux)}))},
        {"nom impair", tests::SegmentPhotoshop(Nommee("abc", Jeux))},
        {"nom pair", tests::SegmentPhotoshop(Nommee("ab", Jeux))},
        {"octets parasites avant les jeux",
         tests::SegmentPhotoshop(
             tests::RessourcePhotoshop(0x0404, tests::Concatener({Octets{0, 0, 0}, Jeux})))},
        {"jeu à longueur étendue avant",
         tests::SegmentPhotoshop(tests::RessourcePhotoshop(
             0x0404, tests::Concatener(
                         {Octets{0x1C, 2, 202, 0x80, 0x04, 0, 0, 0, 3, 'a', 'b', 'c'}, Jeux})))},
    };
    for (const auto& [Nom, Segment] : Formes)
        EXPECT_EQ(Analyser(tests::ImageJpeg({Segment})), Attendu) << Nom;
}

// The first dataset 55 is in record 1 and is ignored; of the two in record 2, the first wins.
// Dataset 62 does not fill IptcTimeCreated.
TEST(SourceIptc, SeulEnregistrement2EtPremiereValeur) {
    const auto Champs = Analyser(tests::ImageJpeg({tests::SegmentIptc(
        {{55, "19990101", 1}, {55, "20080530"}, {55, "20090101"}, {62, "20100101"}})}));
    EXPECT_EQ(Champs.IptcDateCreated, "20080530");
    EXPECT_FALSE(Champs.IptcTimeCreated.has_value());
}

// The same IPTC data under resource id 0x0405 instead of 0x0404 is not read.
TEST(SourceIptc, RessourceAutreQue0404Ignoree) {
    const auto Segment = tests::SegmentPhotoshop(
        tests::RessourcePhotoshop(0x0405, tests::BlocIptc({{55, "20080530"}})));
    EXPECT_EQ(Analyser(tests::ImageJpeg({Segment})), ChampsDates{});
}

TEST(SourceXmp, FormesAttributEtElement) {
    const std::vector<tests::ProprieteXmp> Proprietes = {
        {"xmp:CreateDate", "2008-05-30T15:56:01+02:00"},
        {"exif:DateTimeOriginal", "2008-05-30T15:56:01.68"},
    };
    ChampsDates Attendu;
    Attendu.XmpCreateDate = "2008-05-30T15:56:01+02:00";
    Attendu.XmpDateTimeOriginal = "2008-05-30T15:56:01.68";
    // The attribute and element forms of the same properties must give identical fields.
    for (const auto Forme : {tests::FormeXmp::Attribut, tests::FormeXmp::Element})
        EXPECT_EQ(
            Analyser(tests::ImageJpeg({tests::SegmentXmp(tests::PaquetXmp(Proprietes, Forme))})),
            Attendu);
}

// Paquet fait à la main autour d'un rdf:Description.
string Paquet(const string& Description) {
    // Minimal wrapper around a description, so each case below shows only the namespace
    // declarations and values under test.
    return "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
           "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>" +
           Description + "</rdf:RDF></x:xmpmeta>";
}

TEST(SourceXmp, EspacesDeNomsParLeurUri) {
    struct Cas {
        const char* Nom;
        string Xml;
        std::optional<string> CreateDate;
        std::optional<string> DateTimeOriginal;
    };
    // Namespaces are matched by URI, not prefix: other prefixes on the right URIs are read, and
    // the usual prefixes on other URIs are not. A default namespace applies to the element but not
    // to an unprefixed attribute. Text split by a comment is joined, with character and entity
    // references resolved. A structured value gives nothing, and the attribute before the element
    // wins. An empty element gives an empty string, and NUL padding or junk after the root is
    // tolerated. A malformed packet or an undeclared entity loses the whole packet.
    const Cas Table[] = {
        {"autres préfixes",
         Paquet("<rdf:Description xmlns:a='http://ns.adobe.com/xap/1.0/' "
                "xmlns:b='http://ns.adobe.com/exif/1.0/' a:CreateDate='2001-01-01' "
                "b:DateTimeOriginal='2002-02-02'/>"),
         "2001-01-01", "2002-02-02"},
        {"préfixes usuels sur d'autres URI",
         Paquet("<rdf:Description xmlns:xmp='http://example.com/xmp/' "
                "xmlns:exif='http://ns.adobe.com/exif/1.0/aux/' xmp:CreateDate='2001-01-01' "
                "exif:DateTimeOriginal='2002-02-02'/>"),
         std::nullopt, std::nullopt},
        {"espace par défaut",
         Paquet("<rdf:Description><CreateDate xmlns='http://ns.adobe.com/xap/1.0/'>2001-01-01"
                "</CreateDate></rdf:Description>"),
         "2001-01-01", std::nullopt},
        {"attribut sans préfixe hors espace",
         Paquet("<rdf:Description xmlns='http://ns.adobe.com/xap/1.0/' CreateDate='2001-01-01'/>"),
         std::nullopt, std::nullopt},
        {"texte en plusieurs morceaux et références de caractères",
         Paquet("<rdf:Description xmlns:xmp='http://ns.adobe.com/xap/1.0/'><xmp:CreateDate>"
                "2001-&#x30;1-01<!-- note -->T10:00&amp;</xmp:CreateDate></rdf:Description>"),
         "2001-01-01T10:00&", std::nullopt},
        {"valeur structurée, pas simple",
         Paquet("<rdf:Description xmlns:xmp='http://ns.adobe.com/xap/1.0/'><xmp:CreateDate>"
                "<rdf:Seq><rdf:li>2001-01-01</rdf:li></rdf:Seq></xmp:CreateDate>"
                "</rdf:Description>"),
         std::nullopt, std::nullopt},
        {"première valeur gardée",
         Paquet("<rdf:Description xmlns:xmp='http://ns.adobe.com/xap/1.0/' "
                "xmp:CreateDate='2001-01-01'><xmp:CreateDate>2002-02-02</xmp:CreateDate>"
                "</rdf:Description>"),
         "2001-01-01", std::nullopt},
        {"élément vide",
         Paquet("<rdf:Description xmlns:xmp='http://ns.adobe.com/xap/1.0/'><xmp:CreateDate/>"
                "</rdf:Description>"),
         "", std::nullopt},
        {"remplissage de NUL après le paquet",
         Paquet("<rdf:Description xmlns:xmp='http://ns.adobe.com/xap/1.0/' "
                "xmp:CreateDate='2001-01-01'/>") +
             string(40, '\0'),
         "2001-01-01", std::nullopt},
        {"paquet mal formé",
         Paquet("<rdf:Description xmlns:xmp='http://ns.adobe.com/xap/1.0/' "
                "xmp:CreateDate='2001-01-01'>"),
         std::nullopt, std::nullopt},
        {"entité non déclarée",
         Paquet("<rdf:Description xmlns:xmp='http://ns.adobe.com/xap/1.0/' "
                "xmp:CreateDate='2001-01-01&inconnue;'/>"),
         std::nullopt, std::nullopt},
        {"défaut après la fin de la racine",
         Paquet("<rdf:Description xmlns:xmp='http://ns.adobe.com/xap/1.0/' "
                "xmp:CreateDate='2001-01-01'/>") +
             "<?xpacket end='w'?>\x01 reste",
         "2001-01-01", std::nullopt},
    };
    for (const Cas& C : Table) {
        const auto Champs = Analyser(tests::ImageJpeg({tests::SegmentXmp(C.Xml)}));
        EXPECT_EQ(Champs.XmpCreateDate, C.CreateDate) << C.Nom;
        EXPECT_EQ(Champs.XmpDateTimeOriginal, C.DateTimeOriginal) << C.Nom;
    }
}

TEST(SourceXmp, XmpEtenduIgnoreEtSeulLePremierPaquet) {
    const string Date =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
        "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:CreateDate='2003-03-03'/>"
        "</rdf:RDF></x:xmpmeta>";
    // An extended XMP segment holding a complete packet, with a total equal to its length and
    // offset 0, is still not read.
    const auto Etendu = tests::SegmentXmpEtendu(Date, static_cast<std::uint32_t>(Date.size()), 0);
    EXPECT_EQ(Analyser(tests::ImageJpeg({Etendu})), ChampsDates{});
    const auto Premier = tests::SegmentXmp(tests::PaquetXmp({{"xmp:CreateDate", "2001-01-01"}}));
    const auto Second = tests::SegmentXmp(tests::PaquetXmp(
        {{"xmp:CreateDate", "2002-02-02"}, {"exif:DateTimeOriginal", "2002-02-02"}}));
    // The extended segment placed first changes nothing, and only the first standard packet
    // counts: the second's DateTimeOriginal is not taken even though the first packet has none.
    const auto Champs = Analyser(tests::ImageJpeg({Etendu, Premier, Second}));
    EXPECT_EQ(Champs.XmpCreateDate, "2001-01-01");
    EXPECT_FALSE(Champs.XmpDateTimeOriginal.has_value());
}

TEST(SourcesReunies, ToutesLesSourcesEtLeurOrdre) {
    const auto Image = tests::ImageJpeg({
        tests::SegmentXmp(tests::PaquetXmp({{"xmp:CreateDate", "2003-03-03T03:03:03Z"},
                                            {"exif:DateTimeOriginal", "2005-05-05T05:05"}},
                                           tests::FormeXmp::Element)),
        tests::SegmentIptc({{55, "20020202"}, {60, "020202+0200"}}),
        tests::SegmentExif({Ascii(36867, "2001:01:01 01:01:01"), Ascii(37521, "1"),
                            Ascii(36868, "2004:04:04 04:04:04"), Ascii(36882, "+04:00")},
                           OrdreOctets::GrandBoutiste),
    });
    const auto Champs = Analyser(Image);
    std::vector<catalogue::DateEnTete> Dates;
    // Sources are read in the order SourcesDeLEnTete gives them, skipping absent ones. Days 1 to 5
    // let the index prove that order: EXIF original, IPTC, XMP CreateDate, EXIF digitized, then
    // XMP DateTimeOriginal. This differs from the order of the segments in the file.
    for (const catalogue::SourceDeDate& Source : catalogue::SourcesDeLEnTete())
        if (const auto Date = Source.Lire(Champs)) Dates.push_back(catalogue::EnDateEnTete(*Date));
    // Checked before Dates is indexed below.
    ASSERT_EQ(Dates.size(), 5u);
    for (std::size_t I = 0; I < Dates.size(); ++I)
        EXPECT_EQ(Dates[I].Date.Jour, static_cast<int>(I + 1));
    // SubSec "1" is a tenth of a second, hence 100 ms.
    EXPECT_EQ(Dates[0].Date.Milliseconde, 100);
    // From the IPTC time offset +0200: 2 hours make 120 minutes.
    EXPECT_EQ(Dates[1].DecalageMinutes, 120);
    // The trailing Z of the XMP CreateDate counts as an offset.
    EXPECT_TRUE(Dates[2].AvecDecalage);
    // From 36882, the offset of the digitized date: +04:00 makes 240 minutes.
    EXPECT_EQ(Dates[3].DecalageMinutes, 240);
    // 2005-05-05T05:05 carries no offset.
    EXPECT_FALSE(Dates[4].AvecDecalage);
}

TEST(Marqueurs, RemplissageEtMarqueursAutonomesEntreLesSegments) {
    const auto Exif = tests::SegmentExif({Ascii(36867, "2008:05:30 15:56:01")});
    // Between a segment and the EXIF come 0xFF fill bytes, the standalone markers RST0 to RST7 and
    // TEM with no length, FF 00, or bytes that are no marker at all. In every case the walk
    // recovers and reads the EXIF.
    const std::vector<std::pair<const char*, Octets>> Intercalaires = {
        {"remplissage FF", Octets{0xFF, 0xFF, 0xFF}},
        {"RST0 et RST7", Octets{0xFF, 0xD0, 0xFF, 0xD7}},
        {"TEM", Octets{0xFF, 0x01}},
        {"FF 00", Octets{0xFF, 0x00}},
        {"octets parasites", Octets{0x00, 0x12, 0x34}},
        {"remplissage devant un marqueur autonome", Octets{0xFF, 0xFF, 0xD3, 0xFF, 0xFF}},
    };
    for (const auto& [Nom, Intercalaire] : Intercalaires) {
        const auto Image =
            tests::ImageJpeg({tests::Segment(0xE0, Octets(10, 0)), Intercalaire, Exif});
        EXPECT_EQ(Analyser(Image).DateTimeOriginal, "2008:05:30 15:56:01") << Nom;
    }
}

TEST(Marqueurs, RienApresSosNiEoi) {
    const auto Exif = tests::SegmentExif({Ascii(36867, "2008:05:30 15:56:01")});
    // FinImage and a bare EOI (FF D9) both end the walk, so an EXIF segment placed after either is
    // never read.
    for (const Octets& Fin : {tests::FinImage(), Octets{0xFF, 0xD9}}) {
        const auto Image = tests::Concatener({tests::DebutImage(), Fin, Exif});
        EXPECT_EQ(Analyser(Image), ChampsDates{});
    }
}

}  // namespace
