// Ce que le contenu d'un fichier décide au parcours : le parcours d'en-tête qui le lit, quelle
// que soit son extension, et ce qui, sous un nom d'image, n'en est jamais une.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "catalogue/Catalogue.h"
#include "catalogue/dates/ParametresFormat.h"
#include "outils/DossierTemporaire.h"
#include "outils/FabriqueJpeg.h"
#include "outils/FabriquePngWebP.h"
#include "outils/OracleExiftool.h"
#include "outils/Photos.h"

namespace {

using tests::DossierTemporaire;
using tests::FixerDateModification;
namespace fs = std::filesystem;

constexpr std::time_t DateDesFichiers = 1600000000;  // 13/09/2020 12:26:40 UTC
constexpr std::string_view TexteDateDesFichiers = "13/09/2020 12:26:40";

class ContenuDesFichiers : public ::testing::Test {
  protected:
    void SetUp() override { catalogue::DefinirParametresFormat({"/", ":"}); }

    // Les mêmes textes quel que soit le chemin de lecture : un fil, plusieurs, sans l'anneau.
    catalogue::TextesCatalogue Lister(bool TousFormats) const {
        catalogue::TextesCatalogue Premier;
        bool PremierFait = false;
        for (const bool SansAnneau : {false, true})
            for (const std::size_t Fils : {std::size_t{1}, std::size_t{8}}) {
                std::optional<tests::VariableTemporaire> Sans;
                if (SansAnneau) Sans.emplace("CLICHARBRE_SANS_IO_URING", "1");
                catalogue::OptionsCatalogue Options;
                Options.Format = {"/", ":"};
                Options.FilsDeLecture = Fils;
                Options.TousFormats = TousFormats;
                auto Textes = catalogue::ListerImagesJpeg(Temp / "R", Options);
                if (!PremierFait) {
                    Premier = std::move(Textes);
                    PremierFait = true;
                    continue;
                }
                EXPECT_EQ(Textes.TXT, Premier.TXT) << Fils << " fils, sans anneau " << SansAnneau;
                EXPECT_EQ(Textes.CSV, Premier.CSV) << Fils << " fils, sans anneau " << SansAnneau;
            }
        return Premier;
    }

    void Creer(const std::string& Nom, const std::string& Contenu) const {
        FixerDateModification(Temp.CreerFichier("R/" + Nom, Contenu), DateDesFichiers);
    }
    void Copier(const std::string& Source, const std::string& Nom) const {
        Creer(Nom, tests::LireFichier(Source));
    }

    tests::VariableTemporaire Fuseau{"TZ", "UTC"};
    DossierTemporaire Temp;
};

// La date d'une ligne de la liste ; vide pour un nom absent.
std::string DateDe(const std::string& Liste, const std::string& Nom) {
    const std::string Debut = "  " + Nom + " \xE2\x80\x94 ";
    const std::size_t Place = Liste.find(Debut);
    if (Place == std::string::npos) return {};
    const std::size_t Date = Place + Debut.size();
    return Liste.substr(Date, Liste.find("\r\n", Date) - Date);
}

// « AAAA:MM:JJ HH:MM:SS » d'exiftool, comme la liste l'écrit.
std::string CommeLaListe(const std::string& Exif) {
    return Exif.substr(8, 2) + "/" + Exif.substr(5, 2) + "/" + Exif.substr(0, 4) + " " +
           Exif.substr(11, 8);
}

std::string PngDate(const std::string& Date) {
    return tests::TexteDe(
        tests::ImagePng({tests::MorceauPng("eXIf", tests::BlocTiff({tests::Ascii(36867, Date)}))}));
}

TEST_F(ContenuDesFichiers, LeContenuChoisitLeParcoursParmiLesFormatsRetenus) {
    SAUTER_SANS_FORMATS();
    const std::string Formats = CLICHARBRE_FORMATS;
    const std::string NefJpeg = Formats + "/atypiques/mei_nef_Issue_247-1.nef";
    const std::string Tiff = Formats + "/divers/ExifTool.tif";
    Copier(NefJpeg, "jpeg.nef");
    Copier(NefJpeg, "jpeg.heic");
    Creer("png.jpg", PngDate("2012:05:06 07:08:09"));
    Creer("png.png", PngDate("2012:05:06 07:08:09"));
    Copier(Tiff, "tiff.png");
    Copier(Tiff, "tiff.tif");
    // Plus courts que toute signature, ou d'aucune famille.
    Creer("vide.jpg", "");
    Creer("court.jpg", "\xFF\xD8");
    Creer("court.nef", "II");
    Creer("texte.tif", "Ceci n'est pas une image.");

    const auto Tous = Lister(true);
    const std::string DateNef =
        CommeLaListe(tests::ValeursExiftool(NefJpeg).at("ExifIFD:DateTimeOriginal"));
    EXPECT_EQ(DateDe(Tous.TXT, "jpeg.nef"), DateNef) << Tous.TXT;
    EXPECT_EQ(DateDe(Tous.TXT, "jpeg.heic"), DateNef);
    EXPECT_EQ(DateDe(Tous.TXT, "png.png"), "06/05/2012 07:08:09");
    EXPECT_EQ(DateDe(Tous.TXT, "png.jpg"), "06/05/2012 07:08:09");
    EXPECT_NE(DateDe(Tous.TXT, "tiff.tif"), TexteDateDesFichiers);
    EXPECT_EQ(DateDe(Tous.TXT, "tiff.png"), DateDe(Tous.TXT, "tiff.tif"));
    for (const char* Nom : {"vide.jpg", "court.jpg", "court.nef", "texte.tif"})
        EXPECT_EQ(DateDe(Tous.TXT, Nom), TexteDateDesFichiers) << Nom;

    // Sans l'option, le JPEG seul : un .jpg d'un autre contenu reste daté par son fichier.
    const auto JpegSeul = Lister(false);
    EXPECT_EQ(JpegSeul.TXT,
              "[R]\r\n"
              "  court.jpg \xE2\x80\x94 13/09/2020 12:26:40\r\n"
              "  png.jpg \xE2\x80\x94 13/09/2020 12:26:40\r\n"
              "  vide.jpg \xE2\x80\x94 13/09/2020 12:26:40\r\n");
}

// Vignettes de NAS et doubles AppleDouble : aucune ligne, à aucun niveau, même nommés en
// images ; un « ._ » qui est une vraie image reste au catalogue.
TEST_F(ContenuDesFichiers, VignettesDeNasEtDoublesAppleHorsDuCatalogue) {
    const std::string Jpeg = tests::TexteDe(
        tests::ImageJpeg({tests::SegmentExif({tests::Ascii(36867, "2011:01:02 03:04:05")})}));
    const std::string Double = std::string("\x00\x05\x16\x07\x00\x02\x00\x00Mac OS X        ", 24);
    Creer("a.jpg", Jpeg);
    Creer("@eaDir/a.jpg/SYNOFILE_THUMB_XL.jpg", Jpeg);
    Creer("sous/@eaDir/b.jpg/SYNOFILE_THUMB_M.jpg", Jpeg);
    Creer("sous/b.jpg", Jpeg);
    Creer(".@__thumb/sa.jpg", Jpeg);
    Creer("sous/.@__thumb/sb.jpg", Jpeg);
    Creer("._a.jpg", Double);
    Creer("sous/._b.jpg", Double);
    Creer("._c.heic", Double);
    Creer("._vrai.jpg", Jpeg);
    Creer("._court.jpg", std::string("\x00\x05\x16", 3));
    // Sans le point souligné, ou ailleurs dans le nom : des fichiers comme les autres.
    Creer("_d.jpg", Double);
    Creer("x._e.jpg", Double);
    Temp.CreerDossier("R/eaDir");
    const std::string Attendu =
        "[R]\r\n"
        "  _d.jpg \xE2\x80\x94 13/09/2020 12:26:40\r\n"
        "  ._court.jpg \xE2\x80\x94 13/09/2020 12:26:40\r\n"
        "  ._vrai.jpg \xE2\x80\x94 02/01/2011 03:04:05\r\n"
        "  a.jpg \xE2\x80\x94 02/01/2011 03:04:05\r\n"
        "  x._e.jpg \xE2\x80\x94 13/09/2020 12:26:40\r\n"
        "  [eaDir]\r\n"
        "  [sous]\r\n"
        "    b.jpg \xE2\x80\x94 02/01/2011 03:04:05\r\n";
    const auto JpegSeul = Lister(false);
    EXPECT_EQ(JpegSeul.TXT, Attendu);
    for (const char* Absent : {"eaDir\"", "thumb", "SYNOFILE", "._a.jpg", "._b.jpg"})
        EXPECT_EQ(JpegSeul.CSV.find(Absent), std::string::npos) << Absent;
    EXPECT_EQ(Lister(true).TXT, Attendu);
    EXPECT_EQ(catalogue::CalculerProfondeurMax(Temp / "R", 0), 1);
}

}  // namespace
