// Les autres formats d'image : reconnus à l'extension, listés seulement sur demande.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "catalogue/Catalogue.h"
#include "catalogue/entetes/FormatsImage.h"
#include "outils/DossierTemporaire.h"
#include "outils/Photos.h"

namespace {

using catalogue::FormatImage;
using catalogue::FormatSelonNom;
namespace fs = std::filesystem;

TEST(FormatSelonNom, ExtensionToutesCassesEtSeulementSurDemande) {
    struct Cas {
        const char* Nom;
        std::optional<FormatImage> Tous;
    };
    const Cas Table[] = {
        {"/p/x.jpg", FormatImage::Jpeg},
        {"/p/x.JPEG", FormatImage::Jpeg},
        {"/p/x.HEIC", FormatImage::Isobmff},
        {"/p/x.heif", FormatImage::Isobmff},
        {"/p/x.Hif", FormatImage::Isobmff},
        {"/p/x.avif", FormatImage::Isobmff},
        {"/p/x.CR3", FormatImage::Isobmff},
        {"/p/x.tif", FormatImage::Tiff},
        {"/p/x.TIFF", FormatImage::Tiff},
        {"/p/x.dng", FormatImage::Tiff},
        {"/p/x.cr2", FormatImage::Tiff},
        {"/p/x.NEF", FormatImage::Tiff},
        {"/p/x.nrw", FormatImage::Tiff},
        {"/p/x.arw", FormatImage::Tiff},
        {"/p/x.orf", FormatImage::Tiff},
        {"/p/x.Rw2", FormatImage::Tiff},
        {"/p/x.pef", FormatImage::Tiff},
        {"/p/x.srw", FormatImage::Tiff},
        {"/p/x.RAF", FormatImage::Raf},
        {"/p/x.png", FormatImage::Png},
        {"/p/x.WebP", FormatImage::WebP},
        {"/p/x.heics", std::nullopt},
        {"/p/x.he", std::nullopt},
        {"/p/x.png.txt", std::nullopt},
        {"/p.png/x", std::nullopt},
        {"/p/x.crw", std::nullopt},
        {"/p/x.gif", std::nullopt},
        {"/p/x.", std::nullopt},
        {"/p/x", std::nullopt},
        {"/p/.heic", FormatImage::Isobmff},
        {"/p/x.t\xC4\xB1"
         "f",
         std::nullopt},
    };
    for (const Cas& C : Table) {
        EXPECT_EQ(FormatSelonNom(C.Nom, true), C.Tous) << C.Nom;
        const bool Jpeg = C.Tous == FormatImage::Jpeg;
        EXPECT_EQ(FormatSelonNom(C.Nom, false).has_value(), Jpeg) << C.Nom;
        EXPECT_EQ(catalogue::EstImageJpeg(C.Nom), Jpeg) << C.Nom;
    }
}

// Un arbre de photos et d'images des autres formats, et le même sans ces dernières.
class ArbreDeFormats : public ::testing::Test {
  protected:
    void SetUp() override {
        SAUTER_SANS_PHOTOS();
        SAUTER_SANS_FORMATS();
        for (const tests::DossierTemporaire* D : {&Melange, &JpegSeuls})
            fs::copy(CLICHARBRE_PHOTOS, D->Chemin() + "/photos", fs::copy_options::recursive);
        fs::copy(CLICHARBRE_FORMATS, Melange.Chemin() + "/photos/formats",
                 fs::copy_options::recursive);
        // Les autres formats aussi à côté des JPEG, et un nom sans format d'image.
        fs::copy(std::string(CLICHARBRE_FORMATS) + "/divers", Melange.Chemin() + "/photos",
                 fs::copy_options::recursive);
        Melange.CreerFichier("photos/notes.txt", "x");
        // Les mêmes dossiers, sans rien dedans.
        for (const auto& Entree : fs::directory_iterator(CLICHARBRE_FORMATS))
            if (Entree.is_directory())
                JpegSeuls.CreerDossier("photos/formats/" + Entree.path().filename().string());
        // Une copie prend l'heure de sa copie : la même date pour toutes, que les photos sans
        // date de prise de vue se montrent pareil dans les deux arbres.
        for (const tests::DossierTemporaire* D : {&Melange, &JpegSeuls})
            for (const auto& Entree : fs::recursive_directory_iterator(D->Chemin()))
                if (Entree.is_regular_file())
                    tests::FixerDateModification(Entree.path().string(), 1600000000);
    }

    static catalogue::TextesCatalogue Lister(const tests::DossierTemporaire& D, bool TousFormats) {
        catalogue::OptionsCatalogue Options;
        Options.Format = {"/", ":"};
        Options.TousFormats = TousFormats;
        return catalogue::ListerImagesJpeg(D.Chemin() + "/photos", Options);
    }

    tests::DossierTemporaire Melange;
    tests::DossierTemporaire JpegSeuls;
};

TEST_F(ArbreDeFormats, SansLOptionLesTextesSontCeuxDesSeulsJpeg) {
    const auto Avec = Lister(Melange, false);
    const auto Sans = Lister(JpegSeuls, false);
    EXPECT_EQ(Avec.TXT, Sans.TXT);
    EXPECT_EQ(Avec.CSV, Sans.CSV);
}

TEST_F(ArbreDeFormats, AvecLOptionChaqueImageALaPlaceDUnJpeg) {
    const auto Tous = Lister(Melange, true);
    const auto Jpeg = Lister(JpegSeuls, true);
    for (const char* Ligne : {"\r\n  [formats]\r\n    [atypiques]\r\n      debian-libjxl",
                              "\r\n    [divers]\r\n      CanonRaw.cr2 ", "\r\n      RIFF.webp ",
                              "\r\n    [telephones]\r\n      HMD_Nokia_8.3_5G.heif ",
                              "\r\n      IMG_5195.HEIC ", "\r\n    [tiff]\r\n      Arbitro.tiff "})
        EXPECT_NE(Tous.TXT.find(Ligne), std::string::npos) << Ligne;
    EXPECT_EQ(Tous.TXT.find("notes.txt"), std::string::npos);
    EXPECT_NE(Tous.CSV.find("\"divers\";\"QuickTime.heic\";"), std::string::npos);
    // Les JPEG gardent leurs lignes ; chaque fichier d'un autre format en ajoute une : les
    // dix de divers deux fois, quatre de téléphones, deux TIFF, quatre atypiques (les vidéos
    // ne sont pas des images).
    const auto Lignes = [](const std::string& T) { return std::count(T.begin(), T.end(), '\n'); };
    EXPECT_EQ(Lignes(Tous.CSV), Lignes(Jpeg.CSV) + 2 * 10 + 4 + 2 + 4);
}

}  // namespace
