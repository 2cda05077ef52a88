// Fichiers TIFF et bruts TIFF : IFD0, IFD Exif, IPTC et XMP de l'IFD0, lus dans le fichier
// même, comparés à exiftool ; formes hostiles sans faute ; jamais les données de l'image.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "catalogue/dates/SourcesDeDate.h"
#include "catalogue/entetes/LecteurEnTete.h"
#include "outils/AffichageJpeg.h"
#include "outils/DossierTemporaire.h"
#include "outils/EssaisConteneurs.h"
#include "outils/FabriqueJpeg.h"
#include "outils/OracleExiftool.h"
#include "outils/Photos.h"
#include "outils/Processus.h"

namespace {

using catalogue::ChampsDates;
using catalogue::FormatImage;
using std::string;
using tests::Octets;
using tests::OrdreOctets;

constexpr std::size_t Kio = 1024;

// Runs an external program and fails the test with its error output when the exit code is not
// zero. ASSERT only returns from this helper, so the caller goes on after a failure.
void Executer(const std::vector<string>& Arguments) {
    const auto R = tests::ExecuterProgramme(Arguments);
    ASSERT_EQ(R.CodeSortie, 0) << Arguments[0] << " : " << R.Erreurs;
}

// Les deux formes du lecteur donnent ce qu'exiftool lit.
void ComparerAExiftool(const string& Chemin, FormatImage Format) {
    // Exiftool's fields are the reference here. Both the in-memory read and the read through a
    // descriptor must equal them exactly, so a field the reader adds or misses fails the test.
    const ChampsDates Attendus = tests::ChampsSelonExiftool(Chemin);
    EXPECT_EQ(tests::ChampsEnMemoire(tests::LireFichier(Chemin), Format), Attendus) << Chemin;
    catalogue::LecteurEnTete Lecteur;
    EXPECT_EQ(tests::LireParDescripteur(Lecteur, Chemin, Format).Champs, Attendus) << Chemin;
}

// Real TIFF and raw files are read as FormatImage::Tiff and must match exiftool field for field.
TEST(ConteneurTiff, ExemplesReelsCommeExiftool) {
    SAUTER_SANS_FORMATS();
    struct Cas {
        const char* Fichier;
        bool DatePriseDeVue;  // qu'exiftool en trouve une : la comparaison n'est pas vide
    };
    // Each flag is first checked against exiftool's own view. If a date drops out of that view, it
    // is noticed, rather than two empty results comparing equal.
    const Cas Table[] = {
        {"divers/CanonRaw.cr2", true},   {"divers/DNG.dng", true},
        {"divers/ExifTool.tif", false},  {"divers/Nikon.nef", true},
        {"divers/Panasonic.rw2", true},  {"tiff/Arbitro.tiff", false},
        {"tiff/Crémieux11.tiff", false},
    };
    for (const Cas& C : Table) {
        // CLICHARBRE_FORMATS is the sample directory; SAUTER_SANS_FORMATS skips the test when it
        // is missing.
        const string Chemin = string(CLICHARBRE_FORMATS) + "/" + C.Fichier;
        EXPECT_EQ(tests::ChampsSelonExiftool(Chemin).DateTimeOriginal.has_value(), C.DatePriseDeVue)
            << Chemin;
        ComparerAExiftool(Chemin, FormatImage::Tiff);
    }
    // Les IPTC de l'IFD0 sont lus ; les deux TIFF sans date prennent celle du fichier.
    const auto Iptc =
        tests::ChampsSelonExiftool(string(CLICHARBRE_FORMATS) + "/divers/ExifTool.tif");
    // Only exiftool is asked here. It proves that ExifTool.tif has an IPTC date, so the comparison
    // above covered the IPTC block of IFD0.
    EXPECT_TRUE(Iptc.IptcDateCreated.has_value());
    // For these two TIFF files, whose exiftool flag above is false, the parsed header must yield
    // no date from any source.
    for (const char* Fichier : {"tiff/Arbitro.tiff", "tiff/Crémieux11.tiff"}) {
        const string Contenu = tests::LireFichier(string(CLICHARBRE_FORMATS) + "/" + Fichier);
        std::vector<std::uint8_t> Travail;
        // LireEnTete takes the raw bytes, the format and a work buffer, and returns the header
        // that PremiereDateDesSources searches.
        const auto EnTete = catalogue::LireEnTete(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(Contenu.data()),
                                          Contenu.size()),
            FormatImage::Tiff, Travail);
        EXPECT_FALSE(catalogue::PremiereDateDesSources(EnTete)) << Fichier;
    }
}

// Les exemples n'ont pas leurs données d'image : des mégaoctets ajoutés à la fin en tiennent
// lieu, sans rien déplacer. La lecture n'en prend presque rien.
TEST(ConteneurTiff, LesBrutsNeSontLusQueDansLeurDebut) {
    SAUTER_SANS_FORMATS();
    const tests::DossierTemporaire Dossier;
    catalogue::LecteurEnTete Lecteur;
    // Each raw sample is copied into a temporary file with filler appended.
    for (const char* Fichier : {"CanonRaw.cr2", "DNG.dng", "Nikon.nef", "Panasonic.rw2"}) {
        const string Contenu =
            tests::LireFichier(string(CLICHARBRE_FORMATS) + "/divers/" + Fichier);
        const string Chemin =
            Dossier.CreerFichier(Fichier, Contenu + string(8 * Kio * Kio, '\x5A'));
        const auto Lecture = tests::LireParDescripteur(Lecteur, Chemin, FormatImage::Tiff);
        // The date must still be found in the untouched front part.
        EXPECT_TRUE(Lecture.Champs.DateTimeOriginal) << Fichier;
        // A limit of 64 KiB, out of more than 8 MiB, shows the filler is not read.
        EXPECT_LE(Lecture.OctetsLus, 64 * Kio) << Fichier;
    }
}

// Un TIFF fait d'une photo (ImageMagick), ses EXIF, IPTC et XMP copiés par exiftool, dans les
// deux ordres des octets.
TEST(ConteneurTiff, TiffFaitDUnePhotoCommeExiftool) {
    SAUTER_SANS_PHOTOS();
    const tests::DossierTemporaire Dossier;
    for (const char* Photo : {"Nikon_D70.jpg", "Pentax_K10D.jpg", "Canon_40D.jpg"}) {
        for (const char* Ordre : {"lsb", "msb"}) {
            const string Source = string(CLICHARBRE_PHOTOS) + "/" + Photo;
            const string Tiff = Dossier / (string(Photo) + "." + Ordre + ".tif");
            // Shrinking to 10% keeps the files small; tiff:endian=lsb or msb picks little- or
            // big-endian byte order.
            Executer({"convert", Source, "-resize", "10%", "-define",
                      string("tiff:endian=") + Ordre, Tiff});
            // -all:all copies every tag from the source photo. The two IPTC assignments give each
            // file an IPTC date and time even when the source photo has none.
            Executer({"exiftool", "-q", "-overwrite_original", "-TagsFromFile", Source, "-all:all",
                      "-IPTC:DateCreated=2001:02:03", "-IPTC:TimeCreated=04:05:06+07:00", Tiff});
            // The first two bytes of a TIFF mark its byte order, "II" little-endian and "MM"
            // big-endian. This confirms that the define took effect.
            const string Debut = tests::LireFichier(Tiff).substr(0, 2);
            EXPECT_EQ(Debut, string(Ordre) == "msb" ? "MM" : "II") << Tiff;
            const ChampsDates Exiftool = tests::ChampsSelonExiftool(Tiff);
            // Both fields present means the comparison below really covers the Exif IFD and the
            // IPTC block.
            EXPECT_TRUE(Exiftool.DateTimeOriginal && Exiftool.IptcDateCreated) << Tiff;
            ComparerAExiftool(Tiff, FormatImage::Tiff);
        }
    }
    // Nikon_D70 porte un XMP : la comparaison le couvre.
    EXPECT_TRUE(tests::ChampsSelonExiftool(Dossier / "Nikon_D70.jpg.msb.tif").XmpCreateDate);
}

// Une grande image : l'en-tête qu'exiftool range au début est lu, pas les bandes de l'image.
TEST(ConteneurTiff, UneGrandeImageNEstPasLue) {
    SAUTER_SANS_PHOTOS();
    const tests::DossierTemporaire Dossier;
    const string Source = string(CLICHARBRE_PHOTOS) + "/Reconyx_HC500_Hyperfire.jpg";
    const string Tiff = Dossier / "grande.tif";
    // A full-size conversion, unlike the 10% above, so the image data pushes the file past 4 MiB.
    Executer({"convert", Source, Tiff});
    // Nikon_D70's tags give the large file its dates, written at the start of the file as the
    // test's comment states.
    Executer({"exiftool", "-q", "-overwrite_original", "-TagsFromFile",
              string(CLICHARBRE_PHOTOS) + "/Nikon_D70.jpg", "-all:all", Tiff});
    catalogue::LecteurEnTete Lecteur;
    const auto Lecture = tests::LireParDescripteur(Lecteur, Tiff, FormatImage::Tiff);
    EXPECT_EQ(Lecture.Champs, tests::ChampsSelonExiftool(Tiff));
    // The file size check guards the meaning of the budget check below: reading at most 64 KiB of
    // a file over 4 MiB.
    EXPECT_GT(tests::LireFichier(Tiff).size(), 4 * Kio * Kio);
    EXPECT_LE(Lecture.OctetsLus, 64 * Kio);
}

// ---- TIFF fait en mémoire ----

// Valeur d'une entrée : ses octets tels qu'écrits ; Nombre en découle selon le type.
struct Valeur {
    // Tag number written into the entry.
    std::uint16_t Etiquette;
    // TIFF field type code. TailleDuType treats 4 as four-byte units and every other code as
    // single bytes.
    std::uint16_t Type;
    // The value's bytes, copied as they are, whatever the file's byte order.
    string Octets;
};

// Type 2 text with its NUL counted. "2001:01:01 01:01:01" gives 20 bytes, so a date is always
// stored outside the entry.
Valeur Texte(std::uint16_t Etiquette, const string& T) { return {Etiquette, 2, T + '\0'}; }

// Only the types these tests use: 4 counts in units of four bytes, every other code in bytes; the
// entry count is the byte length divided by this.
std::uint32_t TailleDuType(std::uint16_t Type) { return Type == 4 ? 4 : 1; }

// En-tête (magique au choix), IFD0 à 8, IFD Exif à sa suite quand il y en a un, puis les
// valeurs de plus de 4 octets.
Octets TiffEnMemoire(OrdreOctets Ordre, const std::vector<Valeur>& Ifd0,
                     const std::optional<std::vector<Valeur>>& Exif, std::uint16_t Magique = 42) {
    // Byte size of an IFD with N entries: a 2-byte count, 12 bytes per entry and a 4-byte next-IFD
    // offset, so one entry takes 18 bytes.
    const auto TailleIfd = [](std::size_t N) { return static_cast<std::uint32_t>(2 + 12 * N + 4); };
    // The Exif pointer adds one entry to IFD0 when an Exif IFD is asked for.
    const std::size_t NombreIfd0 = Ifd0.size() + (Exif ? 1 : 0);
    // Example: one IFD0 value plus an Exif IFD of four gives NombreIfd0 = 2 and PlaceExif = 8 + 30
    // = 38, so out-of-line data starts at 38 + 54 = 92.
    const std::uint32_t PlaceExif = 8 + TailleIfd(NombreIfd0);
    // Donnees is the running offset of the next out-of-line value. Zone collects those values in
    // the same order, so the offsets match once Zone is appended last.
    std::uint32_t Donnees = PlaceExif + (Exif ? TailleIfd(Exif->size()) : 0);
    Octets Zone;
    const auto Entrees = [&](const std::vector<Valeur>& Valeurs) {
        std::vector<tests::EntreeIfd> Resultat;
        for (const Valeur& V : Valeurs) {
            // Count field = byte length / unit size. A LONG value whose length is not a multiple
            // of four would lose its tail bytes here, which is why the IPTC LONG case is padded.
            const auto Nombre = static_cast<std::uint32_t>(V.Octets.size() / TailleDuType(V.Type));
            // Values of four bytes or less sit in the entry's own value field, padded with NULs up
            // to four bytes.
            if (V.Octets.size() <= 4) {
                string EnPlace = V.Octets;
                EnPlace.resize(4, '\0');
                const Octets O = tests::OctetsDe(EnPlace);
                // Les octets en place, relus comme l'entier que la fabrique écrira.
                const std::uint32_t Entier =
                    Ordre == OrdreOctets::PetitBoutiste
                        ? O[0] | O[1] << 8 | O[2] << 16 | static_cast<std::uint32_t>(O[3]) << 24
                        : static_cast<std::uint32_t>(O[0]) << 24 | O[1] << 16 | O[2] << 8 | O[3];
                // Example: Texte(37521, "5") gives bytes 35 00 00 00, read as 0x35 little-endian
                // or 0x35000000 big-endian. Writing that integer back in the same order restores
                // 35 00 00 00.
                Resultat.push_back({V.Etiquette, V.Type, Nombre, Entier});
            } else {
                // A larger value takes the current data offset, is appended to Zone, and moves the
                // offset on by its length.
                Resultat.push_back({V.Etiquette, V.Type, Nombre, Donnees});
                const Octets O = tests::OctetsDe(V.Octets);
                Zone.insert(Zone.end(), O.begin(), O.end());
                Donnees += static_cast<std::uint32_t>(O.size());
            }
        }
        return Resultat;
    };
    auto EntreesIfd0 = Entrees(Ifd0);
    // The Exif pointer is placed last in IFD0, as one LONG holding PlaceExif, the offset computed
    // above.
    if (Exif) EntreesIfd0.push_back({34665, 4, 1, PlaceExif});
    // Entrees runs for the Exif IFD after IFD0, so its out-of-line values follow IFD0's in Zone,
    // in the same order as their offsets.
    const Octets BlocExif = Exif ? tests::Ifd(Entrees(*Exif), Ordre) : Octets{};
    // The order header, IFD0, Exif IFD, values matches the offsets 8, PlaceExif and the data start
    // computed above.
    Octets Fichier = tests::Concatener(
        {tests::EnTeteTiff(Ordre), tests::Ifd(EntreesIfd0, Ordre), BlocExif, Zone});
    // The magic number at bytes 2–3 is overwritten last, in the file's byte order. Raw variants
    // and invalid magics thus share the same layout.
    const Octets M = tests::Entier16(Magique, Ordre);
    Fichier[2] = M[0];
    Fichier[3] = M[1];
    return Fichier;
}

// Turns built bytes into the string form taken by the helpers.
string Brut(const Octets& O) { return tests::TexteDe(O); }

TEST(ConteneurTiff, SourcesDeLIfd0EtMagiquesDesBruts) {
    const string Date0 = "2001:01:01 01:01:01", DateExif = "2002:02:02 02:02:02";
    const string Xmp = tests::PaquetXmp({{"xmp:CreateDate", "2003-03-03T03:03:03"}});
    // Datasets 55 and 60 of this IPTC block are expected back as IptcDateCreated and
    // IptcTimeCreated.
    const string Iptc = Brut(tests::BlocIptc({{55, "20040404"}, {60, "040404+0400"}}));
    // Builds a ChampsDates from an empty one through a filler lambda, so each case names only the
    // fields it expects.
    const auto Attendus = [](auto Remplir) {
        ChampsDates C;
        Remplir(C);
        return C;
    };
    struct Cas {
        const char* Nom;
        Octets Fichier;
        ChampsDates Attendus;
    };
    const auto Petit = OrdreOctets::PetitBoutiste, Grand = OrdreOctets::GrandBoutiste;
    // Each Exif date value is 20 bytes and stored out of line; "5" and "+02:00" are short enough
    // to test both placements.
    const std::vector<Valeur> ExifComplet = {Texte(36867, DateExif), Texte(37521, "5"),
                                             Texte(36868, DateExif), Texte(36882, "+02:00")};
    const ChampsDates LuExif = Attendus([&](ChampsDates& C) {
        C.DateTimeOriginal = DateExif;
        C.SubSecTimeOriginal = "5";
        C.DateTimeDigitized = DateExif;
        C.OffsetTimeDigitized = "+02:00";
    });
    const ChampsDates LuIfd0 = Attendus([&](ChampsDates& C) { C.DateTimeOriginal = Date0; });
    const std::vector<Cas> Table = {
        {"TIFF/EP : date dans l'IFD0 seul", TiffEnMemoire(Petit, {Texte(36867, Date0)}, {}),
         LuIfd0},
        {"TIFF/EP : IFD Exif sans date de prise de vue",
         TiffEnMemoire(Grand, {Texte(36867, Date0)}, {{Texte(36868, DateExif)}}),
         Attendus([&](ChampsDates& C) {
             // The Exif IFD has no 36867 here, so IFD0's date fills DateTimeOriginal while the
             // Exif IFD still supplies the digitized date.
             C.DateTimeOriginal = Date0;
             C.DateTimeDigitized = DateExif;
         })},
        {"les deux dates : l'IFD Exif l'emporte",
         TiffEnMemoire(Petit, {Texte(36867, Date0)}, ExifComplet), LuExif},
        {"IFD Exif seul, grand-boutiste", TiffEnMemoire(Grand, {}, ExifComplet), LuExif},
        {"ORF « RO »", TiffEnMemoire(Petit, {}, ExifComplet, 0x4F52), LuExif},
        {"ORF « OR » grand-boutiste", TiffEnMemoire(Grand, {}, ExifComplet, 0x4F52), LuExif},
        {"ORF « SR »", TiffEnMemoire(Petit, {}, ExifComplet, 0x5352), LuExif},
        {"RW2", TiffEnMemoire(Petit, {}, ExifComplet, 0x55), LuExif},
        {"BigTIFF : pas lu", TiffEnMemoire(Petit, {}, ExifComplet, 43), {}},
        {"magique inconnue", TiffEnMemoire(Petit, {}, ExifComplet, 0), {}},
        {"XMP (octets) et IPTC (LONG)",
         TiffEnMemoire(Grand, {{700, 1, Xmp}, {33723, 4, Iptc + string(4 - Iptc.size() % 4, '\0')}},
                       {}),
         Attendus([](ChampsDates& C) {
             C.XmpCreateDate = "2003-03-03T03:03:03";
             C.IptcDateCreated = "20040404";
             C.IptcTimeCreated = "040404+0400";
         })},
        {"XMP (non défini) et IPTC (non défini)",
         TiffEnMemoire(Petit, {{700, 7, Xmp}, {33723, 7, Iptc}}, {}), Attendus([](ChampsDates& C) {
             // XMP and IPTC of type 7 carry the same bytes as the type 1 and LONG case above, and
             // must give the same fields.
             C.XmpCreateDate = "2003-03-03T03:03:03";
             C.IptcDateCreated = "20040404";
             C.IptcTimeCreated = "040404+0400";
         })},
        {"IPTC (octets), seule la première entrée compte",
         TiffEnMemoire(Petit, {{33723, 1, Iptc}, {33723, 1, Brut(tests::BlocIptc({{55, "1999"}}))}},
                       {}),
         Attendus([](ChampsDates& C) {
             // A second IPTC entry, whose block has a 1999 date, must be ignored: only the first
             // entry's block is read.
             C.IptcDateCreated = "20040404";
             C.IptcTimeCreated = "040404+0400";
         })},
        {"XMP d'un type texte : pas un paquet", TiffEnMemoire(Petit, {{700, 2, Xmp}}, {}), {}},
    };
    // Each case is read as TIFF through both reader forms. BigTIFF, an unknown magic and a type-2
    // XMP must all give empty fields.
    for (const Cas& C : Table)
        EXPECT_EQ(tests::ChampsSousLesDeuxFormes(Brut(C.Fichier), FormatImage::Tiff, C.Nom),
                  C.Attendus)
            << C.Nom;
}

// ---- Formes hostiles ----

// Octets d'un IFD fait à la main (Nombre annoncé au choix), en place à Position.
Octets Entrees(const std::vector<tests::EntreeIfd>& E, OrdreOctets Ordre, int Annonce = -1) {
    // The count written in the IFD can differ from the entries actually given, so an IFD can claim
    // more entries than it holds.
    return tests::Ifd(E, Ordre, 0, Annonce);
}

TEST(ConteneurTiff, FormesHostilesSansDateNiFaute) {
    const auto P = OrdreOctets::PetitBoutiste;
    const Octets EnTete = tests::EnTeteTiff(P);
    // IFD0 à 8 : 1 entrée, 18 octets ; un second IFD à 26.
    const std::vector<std::pair<const char*, Octets>> Table = {
        {"IFD0 → IFD Exif → IFD0", tests::Concatener({EnTete, Entrees({{34665, 4, 1, 26}}, P),
                                                      Entrees({{34665, 4, 1, 8}}, P)})},
        {"IFD Exif qui se désigne lui-même",
         tests::Concatener(
             {EnTete, Entrees({{34665, 4, 1, 26}}, P), Entrees({{34665, 4, 1, 26}}, P)})},
        {"pointeur Exif vers l'IFD0", tests::Concatener({EnTete, Entrees({{34665, 4, 1, 8}}, P)})},
        {"IFD0 de 65535 entrées",
         tests::Concatener({EnTete, Entrees({{34665, 4, 1, 8}}, P, 65535)})},
        {"IFD Exif de 65535 entrées", tests::Concatener({EnTete, Entrees({{34665, 4, 1, 26}}, P),
                                                         Entrees({{1, 2, 20, 8}}, P, 65535)})},
        {"IFD Exif au-delà de la fin",
         tests::Concatener({EnTete, Entrees({{34665, 4, 1, 0xFFFFFFF0}}, P)})},
        {"IFD0 au-delà de la fin", tests::EnTeteTiff(P, 0xFFFFFFFF)},
        {"IFD0 dans l'en-tête", tests::Concatener({tests::EnTeteTiff(P, 2), Octets(32, 0)})},
        {"date de l'IFD0 au-delà de la fin",
         tests::Concatener({EnTete, Entrees({{36867, 2, 20, 0x7FFFFFF0}}, P)})},
        {"date de l'IFD Exif longue de 4 Gio",
         tests::Concatener(
             {EnTete, Entrees({{34665, 4, 1, 26}}, P), Entrees({{36867, 2, 0xFFFFFFFF, 8}}, P)})},
        {"XMP et IPTC longs de gigaoctets",
         tests::Concatener(
             {EnTete, Entrees({{700, 1, 0xFFFFFFFF, 8}, {33723, 4, 0x40000000, 8}}, P)})},
        {"XMP et IPTC au-delà de la fin",
         tests::Concatener(
             {EnTete, Entrees({{700, 7, 100, 0xFFFFFF00}, {33723, 7, 100, 0xFFFFFFFF}}, P)})},
        {"en-tête tronqué", tests::OctetsDe("II*")},
        {"vide", {}},
        {"PNG nommé .tif",
         tests::Concatener({tests::OctetsDe("\x89PNG\r\n\x1A\n"), Octets(40, 0)})},
        {"JPEG nommé .tif",
         tests::ImageJpeg({tests::SegmentExif({tests::Ascii(36867, "2001:01:01 01:01:01")})})},
    };
    // Every hostile file must give empty fields through both reader forms, with no crash.
    for (const auto& [Nom, Fichier] : Table) {
        EXPECT_EQ(tests::ChampsSousLesDeuxFormes(Brut(Fichier), FormatImage::Tiff, Nom),
                  ChampsDates{})
            << Nom;
        std::vector<std::uint8_t> Travail;
        // The header is also read directly to check PaquetXmp, which the fields comparison does
        // not show.
        const auto EnTeteLu = catalogue::LireEnTete(Fichier, FormatImage::Tiff, Travail);
        EXPECT_TRUE(EnTeteLu.PaquetXmp.empty()) << Nom;
        EXPECT_FALSE(catalogue::PremiereDateDesSources(EnTeteLu)) << Nom;
    }
}

// Le chemin du JPEG ne prend pas la date de l'IFD0 : elle ne compte que dans un TIFF.
TEST(ConteneurTiff, LaDateDeLIfd0NeCompteQueDansUnTiff) {
    // A complete little-endian TIFF whose only date is a 36867 entry in IFD0.
    const Octets Bloc =
        TiffEnMemoire(OrdreOctets::PetitBoutiste, {Texte(36867, "2001:01:01 01:01:01")}, {});
    // Wrapped in a JPEG Exif segment, this IFD0 date yields no fields at all.
    EXPECT_EQ(
        catalogue::AnalyserEnTete(tests::ImageJpeg({tests::SegmentExif(Bloc)}), FormatImage::Jpeg),
        ChampsDates{});
    // Read as a TIFF, the same bytes give DateTimeOriginal, so only the container decides.
    EXPECT_TRUE(catalogue::AnalyserEnTete(Bloc, FormatImage::Tiff).DateTimeOriginal);
}

}  // namespace
