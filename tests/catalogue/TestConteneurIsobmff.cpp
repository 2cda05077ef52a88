// HEIC, HEIF, AVIF et CR3 : les champs qu'exiftool lit, en mémoire comme depuis un fichier,
// sans lire les données de l'image ; rien, et vite, d'un fichier défait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/dates/SourcesDeDate.h"
#include "catalogue/entetes/LecteurEnTete.h"
#include "outils/AffichageJpeg.h"
#include "outils/DossierTemporaire.h"
#include "outils/FabriqueIsobmff.h"
#include "outils/OracleExiftool.h"
#include "outils/Photos.h"
#include "outils/Processus.h"

namespace {

using catalogue::ChampsDates;
using catalogue::FormatImage;
using std::string;
using tests::Ascii;
using tests::Boite;
using tests::Concatener;
using tests::ElementHeif;
using tests::Octets;
using tests::OctetsDe;

// A byte view over the string's own storage, with no copy; the string must outlive every use of
// the span.
std::span<const std::uint8_t> Vue(const string& Texte) {
    return {reinterpret_cast<const std::uint8_t*>(Texte.data()), Texte.size()};
}

// Parses the whole buffer at once as ISOBMFF. This is the reference that the bounded file read is
// compared with.
ChampsDates LireEnMemoire(const string& Contenu) {
    return catalogue::AnalyserEnTete(Vue(Contenu), FormatImage::Isobmff);
}

struct LectureFichier {
    ChampsDates Champs;
    // Zero until LireFichier fills it from the reader right after the read.
    std::size_t OctetsLus = 0;
};

// Descripteur fermé à la sortie de la portée.
class Ouvert {
  public:
    // Throws std::runtime_error naming the path when open fails, so no object ever holds a
    // negative descriptor.
    explicit Ouvert(const string& Chemin) : Descripteur_(open(Chemin.c_str(), O_RDONLY)) {
        if (Descripteur_ < 0) throw std::runtime_error("ouverture de " + Chemin);
    }
    ~Ouvert() { close(Descripteur_); }
    // Copying is deleted so the destructor closes each descriptor exactly once.
    Ouvert(const Ouvert&) = delete;
    Ouvert& operator=(const Ouvert&) = delete;
    int operator*() const { return Descripteur_; }

  private:
    int Descripteur_;
};

// The same Lecteur is reused across files. OctetsLus is taken right after this Lire, before
// another read can change it.
LectureFichier LireFichier(catalogue::LecteurEnTete& Lecteur, const string& Chemin) {
    const Ouvert Fichier(Chemin);
    LectureFichier Lecture;
    // ChampsComplets turns the reader's result into a ChampsDates, so both reading paths compare
    // with ==.
    Lecture.Champs = catalogue::ChampsComplets(Lecteur.Lire(*Fichier, FormatImage::Isobmff));
    Lecture.OctetsLus = Lecteur.OctetsLus();
    return Lecture;
}

// Example: Formats("divers/CanonRaw.cr3") gives CLICHARBRE_FORMATS followed by
// "/divers/CanonRaw.cr3".
string Formats(const string& Relatif) { return string(CLICHARBRE_FORMATS) + "/" + Relatif; }

// Les deux formes de lecture donnent ce qu'exiftool lit, champ par champ.
void ComparerAExiftool(catalogue::LecteurEnTete& Lecteur, const string& Chemin) {
    // exiftool's reading of the file is the expected value for both the in-memory and the file
    // path.
    const ChampsDates Attendus = tests::ChampsSelonExiftool(Chemin);
    EXPECT_EQ(LireEnMemoire(tests::LireFichier(Chemin)), Attendus) << Chemin << " en mémoire";
    EXPECT_EQ(LireFichier(Lecteur, Chemin).Champs, Attendus) << Chemin << " depuis le fichier";
}

// Phone HEIC/HEIF files plus a QuickTime HEIC and a Canon CR3, all compared field by field with
// exiftool.
const std::vector<string> FichiersReels = {
    "telephones/HMD_Nokia_8.3_5G.heif",
    "telephones/IMG_5195.HEIC",
    "telephones/iphone_13_pro_max.HEIC",
    "telephones/samplefilehub.heif",
    "divers/QuickTime.heic",
    "divers/CanonRaw.cr3",
};

TEST(ConteneurIsobmff, FichiersReelsCommeExiftool) {
    SAUTER_SANS_FORMATS();
    catalogue::LecteurEnTete Lecteur;
    for (const string& Fichier : FichiersReels) ComparerAExiftool(Lecteur, Formats(Fichier));
    // Que la comparaison porte sur des valeurs : exiftool en trouve dans ces trois-là.
    for (const char* Fichier :
         {"telephones/IMG_5195.HEIC", "telephones/iphone_13_pro_max.HEIC", "divers/CanonRaw.cr3"})
        EXPECT_TRUE(LireEnMemoire(tests::LireFichier(Formats(Fichier))).SubSecTimeOriginal)
            << Fichier;
    // Also requires an XMP CreateDate from this phone file, so the XMP side of the comparison is
    // not vacuous either.
    EXPECT_TRUE(
        LireEnMemoire(tests::LireFichier(Formats("telephones/IMG_5195.HEIC"))).XmpCreateDate);
}

TEST(ConteneurIsobmff, DateDUnIphoneAvecFractionEtDecalage) {
    SAUTER_SANS_FORMATS();
    // TZ is UTC while Fuseau lives, so the local-time conversion below has a fixed expected value.
    const tests::VariableTemporaire Fuseau{"TZ", "UTC"};
    std::vector<std::uint8_t> Travail;
    const string Contenu = tests::LireFichier(Formats("telephones/IMG_5195.HEIC"));
    const auto Date = catalogue::PremiereDateDesSources(
        catalogue::LireEnTete(Vue(Contenu), FormatImage::Isobmff, Travail));
    // 15:47:53.054 à -05:00 telle qu'écrite, puis en heure UTC.
    ASSERT_TRUE(Date);
    // The date carries an offset, so it is chosen with the AvecDecalage form rather than as a bare
    // local time.
    EXPECT_EQ(Date->Genre, catalogue::DateTrouvee::Forme::AvecDecalage);
    EXPECT_EQ(Date->Date, (catalogue::DateHeure{2021, 4, 11, 15, 47, 53, 54}));
    EXPECT_EQ(Date->DecalageMinutes, -300);
    EXPECT_EQ(Date->Origine, catalogue::OrigineDate::Exif);
    // Worked example: 15:47:53 at -300 minutes plus 5 hours gives 20:47:53 in UTC, which is local
    // time here. The fraction of 54 is carried over unchanged.
    const auto Locale = catalogue::EnHeureLocale(*Date);
    ASSERT_TRUE(Locale);
    EXPECT_EQ(Locale->Date, (catalogue::DateHeure{2021, 4, 11, 20, 47, 53, 54}));
}

// Les téléphones rangent meta en tête, puis mdat, où sont aussi les éléments Exif et XMP.
// Une lecture prend le premier Morceau (qui couvre meta), puis une fenêtre d'un Morceau au
// plus pour les éléments loin après ce début (Exif et XMP voisins se lisent ensemble) : au
// plus la fin de meta, les éléments et deux Morceaux, loin de la taille du fichier.
TEST(ConteneurIsobmff, LesTelephonesNeFontPasLireLImage) {
    SAUTER_SANS_FORMATS();
    struct Cas {
        const char* Fichier;
        std::size_t FinMeta;   // selon exiftool -v
        std::size_t Elements;  // tailles des éléments Exif et XMP
    };
    const std::vector<Cas> Table = {
        {"telephones/HMD_Nokia_8.3_5G.heif", 3212, 529},
        {"telephones/IMG_5195.HEIC", 3015, 2468 + 2543},
        {"telephones/iphone_13_pro_max.HEIC", 3749, 2456 + 363},
        {"telephones/samplefilehub.heif", 463, 100 + 2795},
    };
    // The reader's chunk size for ISOBMFF, used as the unit of the read bounds.
    const std::size_t Morceau = catalogue::MorceauDe(FormatImage::Isobmff);
    catalogue::LecteurEnTete Lecteur;
    for (const Cas& C : Table) {
        const string Chemin = Formats(C.Fichier);
        const LectureFichier Lecture = LireFichier(Lecteur, Chemin);
        // Example for IMG_5195.HEIC: at most 3015 + 2468 + 2543 = 8026 bytes plus two chunks. The
        // image data in mdat must stay unread.
        EXPECT_LE(Lecture.OctetsLus, C.FinMeta + C.Elements + 2 * Morceau) << C.Fichier;
        // The whole of meta must have been read, since the item locations are only known from it.
        EXPECT_GE(Lecture.OctetsLus, C.FinMeta) << C.Fichier;
        // Reading less than the whole file must still find every field the full in-memory parse
        // finds.
        EXPECT_EQ(Lecture.Champs, LireEnMemoire(tests::LireFichier(Chemin))) << C.Fichier;
    }
}

// HEIC et AVIF faits par ImageMagick depuis les photos, métadonnées copiées par exiftool.
TEST(ConteneurIsobmff, ImagesFaitesDesPhotosCommeExiftool) {
    SAUTER_SANS_PHOTOS();
    const tests::DossierTemporaire Dossier;
    catalogue::LecteurEnTete Lecteur;
    struct Cas {
        const char* Photo;
        bool AvecXmp;
    };
    for (const Cas& C : {Cas{"Nikon_D70", true}, Cas{"Pentax_K10D", true},
                         Cas{"Canon_DIGITAL_IXUS_400", true}, Cas{"Canon_40D", false}}) {
        const string Source = string(CLICHARBRE_PHOTOS) + "/" + C.Photo + ".jpg";
        for (const char* Extension : {".heic", ".avif"}) {
            const string Chemin = Dossier / (string(C.Photo) + Extension);
            // ImageMagick converts the JPEG at 10% size to the extension's format. A failing exit
            // code stops the test.
            ASSERT_EQ(
                tests::ExecuterProgramme({"convert", Source, "-resize", "10%", Chemin}).CodeSortie,
                0)
                << Chemin;
            // Copies every tag from the source JPEG into the converted file, rewriting it in
            // place.
            ASSERT_EQ(tests::ExecuterProgramme({"exiftool", "-q", "-overwrite_original",
                                                "-TagsFromFile", Source, "-all:all", Chemin})
                          .CodeSortie,
                      0)
                << Chemin;
            const ChampsDates Attendus = tests::ChampsSelonExiftool(Chemin);
            // Guards against a vacuous comparison: without an EXIF date, both readings could agree
            // on an empty result.
            ASSERT_TRUE(Attendus.DateTimeOriginal) << Chemin << " : exiftool n'a pas mis d'EXIF";
            ASSERT_EQ(Attendus.XmpDateTimeOriginal.has_value(), C.AvecXmp) << Chemin;
            ComparerAExiftool(Lecteur, Chemin);
        }
    }
}

// ---- Formes fabriquées ----

Octets Exif(const string& Date) {
    // The second ASCII entry carries "25", which Dates expects as SubSecTimeOriginal whenever an
    // EXIF date is given.
    return tests::DonneesExif(tests::BlocTiff({Ascii(36867, Date), Ascii(37521, "25")}));
}

ElementHeif ElementExif(const string& Date) { return {"Exif", Exif(Date), {}}; }

// A mime item whose content type is application/rdf+xml. Its xmp:CreateDate is expected as
// XmpCreateDate.
ElementHeif ElementXmp(const string& Date) {
    return {"mime", OctetsDe(tests::PaquetXmp({{"xmp:CreateDate", Date}})), "application/rdf+xml"};
}

// A 200-byte image item with no date, so the cases check that non-metadata items are passed over.
ElementHeif ElementImage() { return {"hvc1", Octets(200, 0x55), {}}; }

// Un HEIF dont les boîtes de meta sont remplacées : Faire reçoit les pièces d'une meta
// normale (mdat placé juste après) et rend le contenu de meta.
template <typename Faire>
Octets HeifDefait(const std::vector<ElementHeif>& Elements, Faire&& Defaire) {
    const Octets Debut = tests::Ftyp();
    // meta's size depends on the mdat offsets written into it, so Defaire is first run on pieces
    // built for offset 0, only to measure the content size.
    const auto Taille = [&](std::size_t DebutMdat) {
        return Defaire(tests::PiecesMeta(Elements, DebutMdat)).size();
    };
    // ftyp, then meta's 12-byte full-box header and its content, then mdat's 8-byte header.
    // Example: a 24-byte ftyp with 300 bytes of content gives 344. This holds only if Defaire's
    // output size does not depend on the offset.
    const std::size_t DebutMdat = Debut.size() + 12 + Taille(0) + 8;
    const auto Pieces = tests::PiecesMeta(Elements, DebutMdat);
    return Concatener(
        {Debut, tests::BoitePleine("meta", 0, Defaire(Pieces)), Boite("mdat", Pieces.Mdat)});
}

// SubSecTimeOriginal is "25" only when an EXIF date is given; the XMP date goes to XmpCreateDate
// as is.
ChampsDates Dates(const std::optional<string>& Exif, std::optional<string> Xmp) {
    ChampsDates Champs;
    if (Exif) {
        Champs.DateTimeOriginal = Exif;
        Champs.SubSecTimeOriginal = "25";
    }
    Champs.XmpCreateDate = std::move(Xmp);
    return Champs;
}

struct CasFabrique {
    const char* Nom;
    Octets Image;
    ChampsDates Attendus;
};

// Chaque forme, en mémoire et depuis un fichier : les champs attendus, et la date choisie
// valide quand il y en a une.
void Verifier(const std::vector<CasFabrique>& Table) {
    const tests::DossierTemporaire Dossier;
    catalogue::LecteurEnTete Lecteur;
    for (const CasFabrique& C : Table) {
        const string Texte = tests::TexteDe(C.Image);
        EXPECT_EQ(LireEnMemoire(Texte), C.Attendus) << C.Nom;
        // Each case also goes through the file reader, whose bounded reads must reach the same
        // fields as the whole buffer.
        const string Chemin = Dossier.CreerFichier("image.heic", Texte);
        EXPECT_EQ(LireFichier(Lecteur, Chemin).Champs, C.Attendus) << C.Nom << " (fichier)";
        std::vector<std::uint8_t> Travail;
        const auto Date = catalogue::PremiereDateDesSources(
            catalogue::LireEnTete(Vue(Texte), FormatImage::Isobmff, Travail));
        // Passes when no date is chosen. Otherwise EnHeureLocale must accept the chosen date, so a
        // hostile value never yields an unusable date.
        EXPECT_TRUE(!Date || catalogue::EnHeureLocale(*Date)) << C.Nom;
    }
}

// L'iloc d'un seul élément, en version 1, réécrite avec une base et une place sur 8 octets
// et un index sur 4 : base + place donnent la même étendue.
Octets IlocLarge(const Octets& Iloc) {
    // Reads the big-endian 32-bit value that starts Depuis bytes before the end. Entier(8) is the
    // extent offset and Entier(4) the extent length, the last two fields of a single-item iloc.
    const auto Entier = [&](std::size_t Depuis) {
        std::uint32_t V = 0;
        for (std::size_t I = 0; I < 4; ++I) V = V << 8 | Iloc[Iloc.size() - Depuis + I];
        return V;
    };
    const std::uint32_t Place = Entier(8), Longueur = Entier(4);
    constexpr auto Ordre = tests::OrdreOctets::GrandBoutiste;
    // The first 8-byte value, Place - 100, and the later 8-byte 100 add back to Place. Example:
    // Place 500 is written as 400 and 100. The length is kept.
    return tests::BoitePleine(
        "iloc", 1,
        Concatener({Octets{0x84, 0x84, 0, 1, 0, 1, 0, 0, 0, 0}, tests::Entier64(Place - 100),
                    Octets{0, 1}, tests::Entier32(7, Ordre), tests::Entier64(100),
                    tests::Entier32(Longueur, Ordre)}));
}

TEST(ConteneurIsobmff, FormesValides) {
    const string D1 = "2020:01:02 03:04:05", X1 = "2021-06-07T08:09:10";
    // Coupe and EnIdat return changed copies, so one element can be built and reshaped per case.
    auto Coupe = [](ElementHeif E, std::uint32_t Morceaux) {
        E.Morceaux = Morceaux;
        return E;
    };
    auto EnIdat = [](ElementHeif E) {
        E.DansIdat = true;
        return E;
    };
    ElementHeif SansDecalage = ElementExif(D1);
    // "Exif\0\0" en tête, sans le décalage sur 4 octets.
    SansDecalage.Donnees.erase(SansDecalage.Donnees.begin(), SansDecalage.Donnees.begin() + 4);
    ElementHeif DecalageNul = SansDecalage;
    DecalageNul.Donnees.insert(DecalageNul.Donnees.begin(), 4, 0);
    const std::vector<CasFabrique> Table = {
        {"Exif et XMP", tests::ImageHeif({ElementImage(), ElementExif(D1), ElementXmp(X1)}),
         Dates(D1, X1)},
        {"iloc version 0", tests::ImageHeif({ElementExif(D1), ElementXmp(X1)}, 0), Dates(D1, X1)},
        {"iloc version 2", tests::ImageHeif({ElementExif(D1), ElementXmp(X1)}, 2), Dates(D1, X1)},
        {"dans idat", tests::ImageHeif({EnIdat(ElementExif(D1)), EnIdat(ElementXmp(X1))}),
         Dates(D1, X1)},
        {"en trois morceaux",
         tests::ImageHeif({Coupe(ElementExif(D1), 3), Coupe(ElementXmp(X1), 3)}), Dates(D1, X1)},
        {"Exif sans décalage", tests::ImageHeif({SansDecalage}), Dates(D1, std::nullopt)},
        {"décalage nul puis Exif", tests::ImageHeif({DecalageNul}), Dates(D1, std::nullopt)},
        {"XMP seul", tests::ImageHeif({ElementImage(), ElementXmp(X1)}), Dates(std::nullopt, X1)},
        {"mime d'un autre type",
         tests::ImageHeif(
             {{"mime", OctetsDe(tests::PaquetXmp({{"xmp:CreateDate", X1}})), "text/plain"}}),
         Dates(std::nullopt, std::nullopt)},
        // Taille 0 : jusqu'à la fin du fichier, donc mdat compris.
        {"meta de taille 0",
         [&] {
             Octets Image = tests::ImageHeif({ElementExif(D1)});
             // Meta sits right after ftyp, so zeroing 4 bytes at ftyp's size clears meta's size
             // field.
             std::fill_n(Image.begin() + static_cast<long>(tests::Ftyp().size()), 4, 0);
             return Image;
         }(),
         Dates(D1, std::nullopt)},
        // Nombres annoncés démesurés : les entrées présentes se lisent quand même.
        {"nombres d'entrées faux",
         HeifDefait({ElementExif(D1)},
                    [](tests::PiecesHeif P) {
                        // Both count fields follow the 12-byte full-box header; iloc's comes after
                        // two more bytes of field sizes. 0xFFFF is written over each.
                        std::fill_n(P.Iinf.begin() + 12, 2, 0xFF);
                        std::fill_n(P.Iloc.begin() + 14, 2, 0xFF);
                        return Concatener({P.Iinf, P.Iloc});
                    }),
         Dates(D1, std::nullopt)},
        // Place sur 8 octets, base sur 8 octets, index sur 4 : la même étendue autrement écrite.
        {"iloc aux champs de 8 octets",
         HeifDefait({ElementExif(D1)},
                    [](const tests::PiecesHeif& P) {
                        return Concatener({P.Iinf, IlocLarge(P.Iloc)});
                    }),
         Dates(D1, std::nullopt)},
        // Dans idat, les places ne dépendent pas de ce qui précède meta.
        {"ftyp en taille 64 bits",
         [&] {
             const Octets Ftyp = tests::Ftyp();
             // ftyp's content without its 8-byte header is rewrapped in a box with a 64-bit size
             // of 16 plus the content size.
             const Octets Contenu(Ftyp.begin() + 8, Ftyp.end());
             // Items live in idat with mdat offset 0 and no mdat at all, so they are found through
             // meta alone.
             return Concatener({tests::BoiteGrande(16 + Contenu.size(), "ftyp", Contenu),
                                tests::MetaHeif(tests::PiecesMeta({EnIdat(ElementExif(D1))}, 0))});
         }(),
         Dates(D1, std::nullopt)},
        {"CR3",
         tests::ImageCr3(tests::BlocCmt2(D1, "25"), tests::PaquetXmp({{"xmp:CreateDate", X1}})),
         Dates(D1, X1)},
    };
    Verifier(Table);
}

}  // namespace

namespace {

// Remplace la taille d'une boîte de Image en Position.
Octets AvecTaille(Octets Image, std::size_t Position, std::uint32_t Taille) {
    // Writes Taille big-endian over the 4 bytes at Position. The callers pass Meta, meta's size
    // field.
    const Octets Texte = tests::Entier32(Taille, tests::OrdreOctets::GrandBoutiste);
    std::copy(Texte.begin(), Texte.end(), Image.begin() + static_cast<long>(Position));
    return Image;
}

// Boîte de Contenu.size() octets dont la taille est recalculée après coupe.
Octets Coupee(const Octets& B, std::size_t Garder) {
    // Keeps the first Garder bytes and sets the size to Garder. The box stays self-consistent
    // while its last fields are gone.
    return AvecTaille(Octets(B.begin(), B.begin() + static_cast<long>(Garder)), 0,
                      static_cast<std::uint32_t>(Garder));
}

// iloc version 1 sans aucun champ de place ni de longueur : chaque élément annonce 65535
// étendues de 0 octet.
Octets IlocSansTailles() {
    // The zero size bytes leave no base, offset or length field. 65535 items are announced and
    // 2000 written, each with 65535 extents: 131,070,000 empty extents in all.
    Octets Contenu{0x00, 0x00, 0xFF, 0xFF};
    for (std::uint16_t I = 1; I <= 2000; ++I)
        Contenu.insert(Contenu.end(), {static_cast<std::uint8_t>(I >> 8),
                                       static_cast<std::uint8_t>(I), 0, 0, 0, 0, 0xFF, 0xFF});
    return tests::BoitePleine("iloc", 1, Contenu);
}

// Profondeur boîtes Type les unes dans les autres autour de Fond, en-têtes écrits d'un trait.
Octets Imbriquees(std::string_view Type, std::size_t Profondeur, const Octets& Fond) {
    // Only meta is a full box, with 4 zero bytes of version and flags, hence its 12-byte header
    // against 8.
    const std::size_t EnTete = Type == "meta" ? 12 : 8;
    Octets B;
    for (std::size_t I = 0; I < Profondeur; ++I) {
        // Each level's size covers the headers still to come plus Fond. Example: depth 3, header
        // 8, empty Fond gives sizes 24, 16, 8.
        const auto Taille = static_cast<std::uint32_t>((Profondeur - I) * EnTete + Fond.size());
        const Octets Debut = Concatener({tests::Entier32(Taille, tests::OrdreOctets::GrandBoutiste),
                                         OctetsDe(Type), Type == "meta" ? Octets(4, 0) : Octets{}});
        B.insert(B.end(), Debut.begin(), Debut.end());
    }
    B.insert(B.end(), Fond.begin(), Fond.end());
    return B;
}

TEST(ConteneurIsobmff, FormesHostilesSansDateNiFaute) {
    const string D1 = "2020:01:02 03:04:05";
    const std::vector<ElementHeif> Exif1 = {ElementExif(D1)};
    const Octets Normale = tests::ImageHeif(Exif1);
    // Meta follows ftyp directly, so ftyp's size is meta's offset.
    const std::size_t Meta = tests::Ftyp().size();
    // Everything after meta's size and type up to the end of the file, mdat included, reused as
    // content of rebuilt meta boxes.
    const Octets ContenuMeta(Normale.begin() + static_cast<long>(Meta) + 8, Normale.end());
    const auto Remplacer = [&](auto Defaire) { return HeifDefait(Exif1, Defaire); };
    // The mdat offset 0xFFFFFF00 points every extent far past the end of this small file.
    const auto PiecesLoin = tests::PiecesMeta(Exif1, 0xFFFFFF00);
    ElementHeif ExifLoin = ElementExif(D1);
    // The 4-byte TIFF header offset at the head of the Exif item becomes 0xFFFFFFFF, far beyond
    // the item.
    std::fill_n(ExifLoin.Donnees.begin(), 4, 0xFF);
    // No field at all is the expected result of every case below the témoin.
    const ChampsDates Rien;
    const std::vector<CasFabrique> Table = {
        // Témoin : les pièces intactes donnent la date, chaque cas n'en défait qu'une.
        {"témoin", Remplacer([](const tests::PiecesHeif& P) {
             return Concatener({P.Iinf, P.Iloc});
         }),
         Dates(D1, std::nullopt)},
        {"vide", {}, Rien},
        {"PNG nommé .heic",
         Concatener({Octets{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, Octets(100, 0)}), Rien},
        {"JPEG nommé .heic", tests::ImageJpeg({tests::SegmentExif({Ascii(36867, D1)})}), Rien},
        {"ftyp seul", tests::Ftyp(), Rien},
        {"ftyp coupé", Octets(Normale.begin(), Normale.begin() + 10), Rien},
        {"meta plus grande que le fichier", AvecTaille(Normale, Meta, 0x7FFFFFF0), Rien},
        {"meta plus petite que son en-tête", AvecTaille(Normale, Meta, 4), Rien},
        {"taille 64 bits au-delà de la fin",
         Concatener(
             {tests::Ftyp(), tests::BoiteGrande(std::uint64_t{1} << 62, "meta", ContenuMeta)}),
         Rien},
        {"taille 64 bits coupée",
         Concatener({tests::Ftyp(), Octets{0, 0, 0, 1, 'm', 'e', 't', 'a', 0}}), Rien},
        {"taille 64 bits plus petite que l'en-tête",
         Concatener({tests::Ftyp(), tests::BoiteGrande(15, "meta", ContenuMeta)}), Rien},
        {"fichier coupé dans meta", Octets(Normale.begin(), Normale.begin() + 100), Rien},
        {"étendue hors du fichier",
         Concatener({tests::Ftyp(), tests::MetaHeif(PiecesLoin), Boite("mdat", PiecesLoin.Mdat)}),
         Rien},
        {"décalage de l'en-tête TIFF hors de l'élément", tests::ImageHeif({ExifLoin}), Rien},
        {"millions d'éléments annoncés, aucun présent", Remplacer([](const tests::PiecesHeif& P) {
             // A version-2 iloc reads a 4-byte item count, here 0xFFFFFFFF, and no entry follows
             // it.
             return Concatener(
                 {P.Iinf, tests::BoitePleine("iloc", 2, Octets{0x44, 0, 0xFF, 0xFF, 0xFF, 0xFF})});
         }),
         Rien},
        {"étendues de 0 octet par millions", Remplacer([](const tests::PiecesHeif& P) {
             return Concatener({P.Iinf, IlocSansTailles()});
         }),
         Rien},
        {"infe coupé", Remplacer([](const tests::PiecesHeif& P) {
             return Concatener(
                 {tests::BoitePleine("iinf", 0,
                                     Concatener({Octets{0, 1}, Coupee(P.Iinf, 12 + 2 + 8 + 5)})),
                  P.Iloc});
         }),
         Rien},
        {"iloc coupé", Remplacer([](const tests::PiecesHeif& P) {
             // Losing the last 3 bytes leaves the extent length incomplete.
             return Concatener({P.Iinf, Coupee(P.Iloc, P.Iloc.size() - 3)});
         }),
         Rien},
        {"iloc aux champs de 3 octets", Remplacer([](tests::PiecesHeif P) {
             // Byte 12 holds the offset and length field sizes; this sets both to 3 bytes, as the
             // case name says.
             P.Iloc[12] = 0x33;
             return Concatener({P.Iinf, P.Iloc});
         }),
         Rien},
        {"iloc version 3", Remplacer([](tests::PiecesHeif P) {
             // The version byte follows the box's size and type.
             P.Iloc[8] = 3;
             return Concatener({P.Iinf, P.Iloc});
         }),
         Rien},
        {"données dans un autre fichier", Remplacer([](tests::PiecesHeif P) {
             P.Iloc[21] = 1;  // data_reference_index
             return Concatener({P.Iinf, P.Iloc});
         }),
         Rien},
        {"étendue de longueur nulle", Remplacer([](tests::PiecesHeif P) {
             // The last 4 bytes are the extent length, here set to zero.
             std::fill_n(P.Iloc.end() - 4, 4, 0);
             return Concatener({P.Iinf, P.Iloc});
         }),
         Rien},
        {"sans iloc", Remplacer([](const tests::PiecesHeif& P) { return P.Iinf; }), Rien},
        {"idat trop court",
         [&] {
             const std::vector<ElementHeif> DansIdat = {{"Exif", Exif(D1), {}, true}};
             auto P = tests::PiecesMeta(DansIdat, 0);
             // Cut to 10 bytes, idat is shorter than the Exif item whose extent points into it.
             P.Idat.resize(10);
             return Concatener({tests::Ftyp(), tests::MetaHeif(P)});
         }(),
         Rien},
        {"meta imbriquées très profond",
         Concatener({tests::Ftyp(), Imbriquees("meta", 20000, ContenuMeta)}), Rien},
        {"moov imbriqués très profond",
         Concatener({tests::Ftyp("crx "), Imbriquees("moov", 20000, {})}), Rien},
        {"uuid XMP trop court",
         Concatener({tests::Ftyp("crx "), Boite("uuid", Octets{0xbe, 0x7a, 0xcf, 0xcb})}), Rien},
        {"cent mille boîtes vides",
         [] {
             Octets Image = tests::Ftyp();
             // 100,000 empty free boxes of 8 bytes each, 800,000 bytes after ftyp with no meta
             // anywhere.
             for (int I = 0; I < 100000; ++I) {
                 const Octets Vide = Boite("free", {});
                 Image.insert(Image.end(), Vide.begin(), Vide.end());
             }
             return Image;
         }(),
         Rien},
    };
    Verifier(Table);
}

}  // namespace
