// HEIC, HEIF, AVIF et CR3 : les champs qu'exiftool lit, en mémoire comme depuis un fichier,
// sans lire les données de l'image ; rien, et vite, d'un fichier défait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/entetes/LecteurEnTete.h"
#include "catalogue/entetes/SourcesDeDate.h"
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

std::span<const std::uint8_t> Vue(const string& Texte) {
    return {reinterpret_cast<const std::uint8_t*>(Texte.data()), Texte.size()};
}

ChampsDates LireEnMemoire(const string& Contenu) {
    return catalogue::AnalyserEnTete(Vue(Contenu), FormatImage::Isobmff);
}

struct LectureFichier {
    ChampsDates Champs;
    std::size_t OctetsLus = 0;
};

// Descripteur fermé à la sortie de la portée.
class Ouvert {
  public:
    explicit Ouvert(const string& Chemin) : Descripteur_(open(Chemin.c_str(), O_RDONLY)) {
        if (Descripteur_ < 0) throw std::runtime_error("ouverture de " + Chemin);
    }
    ~Ouvert() { close(Descripteur_); }
    Ouvert(const Ouvert&) = delete;
    Ouvert& operator=(const Ouvert&) = delete;
    int operator*() const { return Descripteur_; }

  private:
    int Descripteur_;
};

LectureFichier LireFichier(catalogue::LecteurEnTete& Lecteur, const string& Chemin) {
    const Ouvert Fichier(Chemin);
    LectureFichier Lecture;
    Lecture.Champs = catalogue::ChampsComplets(Lecteur.Lire(*Fichier, FormatImage::Isobmff));
    Lecture.OctetsLus = Lecteur.OctetsLus();
    return Lecture;
}

string Formats(const string& Relatif) { return string(CLICHARBRE_FORMATS) + "/" + Relatif; }

// Les deux formes de lecture donnent ce qu'exiftool lit, champ par champ.
void ComparerAExiftool(catalogue::LecteurEnTete& Lecteur, const string& Chemin) {
    const ChampsDates Attendus = tests::ChampsSelonExiftool(Chemin);
    EXPECT_EQ(LireEnMemoire(tests::LireFichier(Chemin)), Attendus) << Chemin << " en mémoire";
    EXPECT_EQ(LireFichier(Lecteur, Chemin).Champs, Attendus) << Chemin << " depuis le fichier";
}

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
    EXPECT_TRUE(
        LireEnMemoire(tests::LireFichier(Formats("telephones/IMG_5195.HEIC"))).XmpCreateDate);
}

TEST(ConteneurIsobmff, DateDUnIphoneAvecFractionEtDecalage) {
    SAUTER_SANS_FORMATS();
    const tests::VariableTemporaire Fuseau{"TZ", "UTC"};
    std::vector<std::uint8_t> Travail;
    const string Contenu = tests::LireFichier(Formats("telephones/IMG_5195.HEIC"));
    const auto Date = catalogue::PremiereDateDesSources(
        catalogue::LireEnTete(Vue(Contenu), FormatImage::Isobmff, Travail));
    // 15:47:53.054 à -05:00, en heure UTC.
    ASSERT_TRUE(Date);
    EXPECT_EQ(*Date, (catalogue::DateHeure{2021, 4, 11, 20, 47, 53, 54}));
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
    const Cas Table[] = {
        {"telephones/HMD_Nokia_8.3_5G.heif", 3212, 529},
        {"telephones/IMG_5195.HEIC", 3015, 2468 + 2543},
        {"telephones/iphone_13_pro_max.HEIC", 3749, 2456 + 363},
        {"telephones/samplefilehub.heif", 463, 100 + 2795},
    };
    const std::size_t Morceau = catalogue::MorceauDe(FormatImage::Isobmff);
    catalogue::LecteurEnTete Lecteur;
    for (const Cas& C : Table) {
        const string Chemin = Formats(C.Fichier);
        const LectureFichier Lecture = LireFichier(Lecteur, Chemin);
        EXPECT_LE(Lecture.OctetsLus, C.FinMeta + C.Elements + 2 * Morceau) << C.Fichier;
        EXPECT_GE(Lecture.OctetsLus, C.FinMeta) << C.Fichier;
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
            ASSERT_EQ(
                tests::ExecuterProgramme({"convert", Source, "-resize", "10%", Chemin}).CodeSortie,
                0)
                << Chemin;
            ASSERT_EQ(tests::ExecuterProgramme({"exiftool", "-q", "-overwrite_original",
                                                "-TagsFromFile", Source, "-all:all", Chemin})
                          .CodeSortie,
                      0)
                << Chemin;
            const ChampsDates Attendus = tests::ChampsSelonExiftool(Chemin);
            ASSERT_TRUE(Attendus.DateTimeOriginal) << Chemin << " : exiftool n'a pas mis d'EXIF";
            ASSERT_EQ(Attendus.XmpDateTimeOriginal.has_value(), C.AvecXmp) << Chemin;
            ComparerAExiftool(Lecteur, Chemin);
        }
    }
}

// ---- Formes fabriquées ----

Octets Exif(const string& Date) {
    return tests::DonneesExif(tests::BlocTiff({Ascii(36867, Date), Ascii(37521, "25")}));
}

ElementHeif ElementExif(const string& Date) { return {"Exif", Exif(Date), {}}; }

ElementHeif ElementXmp(const string& Date) {
    return {"mime", OctetsDe(tests::PaquetXmp({{"xmp:CreateDate", Date}})), "application/rdf+xml"};
}

ElementHeif ElementImage() { return {"hvc1", Octets(200, 0x55), {}}; }

// Un HEIF dont les boîtes de meta sont remplacées : Faire reçoit les pièces d'une meta
// normale (mdat placé juste après) et rend le contenu de meta.
template <typename Faire>
Octets HeifDefait(const std::vector<ElementHeif>& Elements, Faire&& Defaire) {
    const Octets Debut = tests::Ftyp();
    const auto Taille = [&](std::size_t DebutMdat) {
        return Defaire(tests::PiecesMeta(Elements, DebutMdat)).size();
    };
    const std::size_t DebutMdat = Debut.size() + 12 + Taille(0) + 8;
    const auto Pieces = tests::PiecesMeta(Elements, DebutMdat);
    return Concatener(
        {Debut, tests::BoitePleine("meta", 0, Defaire(Pieces)), Boite("mdat", Pieces.Mdat)});
}

ChampsDates Dates(std::optional<string> Exif, std::optional<string> Xmp) {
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
        const string Chemin = Dossier.CreerFichier("image.heic", Texte);
        EXPECT_EQ(LireFichier(Lecteur, Chemin).Champs, C.Attendus) << C.Nom << " (fichier)";
        std::vector<std::uint8_t> Travail;
        const auto Date = catalogue::PremiereDateDesSources(
            catalogue::LireEnTete(Vue(Texte), FormatImage::Isobmff, Travail));
        EXPECT_TRUE(!Date || catalogue::EstDateHeureValide(*Date)) << C.Nom;
    }
}

TEST(ConteneurIsobmff, FormesValides) {
    const string D1 = "2020:01:02 03:04:05", X1 = "2021-06-07T08:09:10";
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
    // Le premier IFD du CMT2 est l'IFD Exif : DateTimeOriginal après l'IFD, SubSecTimeOriginal
    // "25" en place.
    const Octets IfdExif = Concatener(
        {tests::EnTeteTiff(tests::OrdreOctets::PetitBoutiste),
         tests::Ifd({{36867, 2, 20, 38}, {37521, 2, 3, 0x3532}}, tests::OrdreOctets::PetitBoutiste),
         OctetsDe(D1), Octets{0}});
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
             std::fill_n(Image.begin() + static_cast<long>(tests::Ftyp().size()), 4, 0);
             return Image;
         }(),
         Dates(D1, std::nullopt)},
        // Nombres annoncés démesurés : les entrées présentes se lisent quand même.
        {"nombres d'entrées faux",
         HeifDefait({ElementExif(D1)},
                    [](tests::PiecesHeif P) {
                        std::fill_n(P.Iinf.begin() + 12, 2, 0xFF);
                        std::fill_n(P.Iloc.begin() + 14, 2, 0xFF);
                        return Concatener({P.Iinf, P.Iloc});
                    }),
         Dates(D1, std::nullopt)},
        {"CR3", tests::ImageCr3(IfdExif, tests::PaquetXmp({{"xmp:CreateDate", X1}})),
         Dates(D1, X1)},
    };
    Verifier(Table);
}

}  // namespace
