// La lecture qui diffère l'XMP donne, une fois complétée, les mêmes champs que la lecture
// entière, sur chaque photographie d'essai et d'un fichier à l'autre avec le même lecteur.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "catalogue/Descripteur.h"
#include "catalogue/LecteurJpeg.h"
#include "outils/Photos.h"

namespace {

TEST(LectureSansXmp, CompleteeEgaleLaLectureEntiere) {
    SAUTER_SANS_PHOTOS();
    catalogue::LecteurEnTeteJpeg Entier;
    catalogue::LecteurEnTeteJpeg Differe;
    int Fichiers = 0;
    int AvecXmp = 0;
    for (const auto& Entree : std::filesystem::recursive_directory_iterator(CLICHARBRE_PHOTOS)) {
        if (!Entree.is_regular_file()) continue;
        const std::string Chemin = Entree.path().string();
        const catalogue::Descripteur A(open(Chemin.c_str(), O_RDONLY));
        const catalogue::Descripteur B(open(Chemin.c_str(), O_RDONLY));
        ASSERT_TRUE(A.Valide() && B.Valide()) << Chemin;
        const catalogue::ChampsDatesJpeg Attendus = Entier.Lire(A.Valeur());
        catalogue::ChampsDatesJpeg Champs = Differe.LireSansXmp(B.Valeur());
        EXPECT_FALSE(Champs.XmpCreateDate || Champs.XmpDateTimeOriginal) << Chemin;
        // Arrêtée sur xmp:CreateDate, la lecture a lu la même valeur ; complétée ensuite,
        // elle donne tout.
        const bool Arretee =
            Differe.CompleterXmp(Champs, catalogue::LecteurEnTeteJpeg::Etendue::JusquaCreateDate);
        EXPECT_EQ(Champs.XmpCreateDate, Attendus.XmpCreateDate) << Chemin;
        if (Arretee) {
            Champs.XmpDateTimeOriginal.reset();
            Champs.XmpCreateDate.reset();
            Differe.CompleterXmp(Champs);
        }
        EXPECT_EQ(Champs, Attendus) << Chemin;
        // Une seconde complétion ne relit rien.
        Differe.CompleterXmp(Champs);
        EXPECT_EQ(Champs, Attendus) << Chemin;
        ++Fichiers;
        AvecXmp += Attendus.XmpCreateDate || Attendus.XmpDateTimeOriginal;
    }
    EXPECT_GT(Fichiers, 50);
    EXPECT_GT(AvecXmp, 5);
}

}  // namespace
