// La sortie JSON Lines : chaînes échappées comme JSON le veut, noms qui ne sont pas de
// l'UTF-8 gardés en hexadécimal, dates et décalages tels que les écrit la source.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalogue/Catalogue.h"
#include "catalogue/sorties/SortieJson.h"
#include "outils/DossierTemporaire.h"
#include "outils/FabriqueJpeg.h"

namespace {

using catalogue::AjouterChaineJson;

std::string Chaine(std::string_view Valeur) {
    std::string Texte;
    AjouterChaineJson(Texte, Valeur);
    return Texte;
}

TEST(SortieJson, ChainesEchappees) {
    struct Cas {
        std::string Valeur;
        std::string Attendu;
    };
    const Cas Table[] = {
        {"plage.jpg", "\"plage.jpg\""},
        {"été", "\"été\""},
        {"a\"b", R"("a\"b")"},
        {"a\\b", R"("a\\b")"},
        {"a\tb", R"("a\tb")"},
        {"a\nb\rc", R"("a\nb\rc")"},
        {std::string("a\0b", 3), R"("a\u0000b")"},
        {"\x1b[31m", R"("\u001b[31m")"},
        {"a\x7f", R"("a\u007f")"},
        {"a\xC2\x9B"
         "b",
         R"("a\u009bb")"},
        {"a\xE2\x80\xA8"
         "b\xE2\x80\xA9",
         R"("a\u2028b\u2029")"},
        {"\xE9t\xE9", "\"\xEF\xBF\xBDt\xEF\xBF\xBD\""},
        {"\xC3", "\"\xEF\xBF\xBD\""},
        {"\xF0\x9F\x93\xB7", "\"\xF0\x9F\x93\xB7\""},
    };
    for (const Cas& C : Table) EXPECT_EQ(Chaine(C.Valeur), C.Attendu) << C.Attendu;
}

class ParcoursJson : public ::testing::Test {
  protected:
    static std::string Json(const std::string& Racine) {
        catalogue::SortieJson Sortie;
        catalogue::SortieCatalogue* const Sorties[] = {&Sortie};
        catalogue::OptionsCatalogue Options;
        Options.Format = {"/", ":"};
        catalogue::Cataloguer(Racine, Sorties, Options);
        return Sortie.Texte();
    }

    tests::VariableTemporaire Fuseau{"TZ", "Europe/Paris"};
    tests::DossierTemporaire Temp;
};

// Un nom qui n'est pas de l'UTF-8, avec guillemets, tabulation et U+2028 : ses octets à côté.
TEST_F(ParcoursJson, NomsQuiNeSontPasDeLUtf8) {
    Temp.CreerFichier("d\xE9j\xE0/\"a\"\tb\xE2\x80\xA8\xFF.JPG", "x");
    tests::FixerDateModification(Temp / "d\xE9j\xE0/\"a\"\tb\xE2\x80\xA8\xFF.JPG", 1577836800);
    const std::string Ligne = Json(Temp.Chemin());
    EXPECT_EQ(Ligne,
              "{\"dossiers\":[\"d\xEF\xBF\xBDj\xEF\xBF\xBD\"],\"dossiers_octets\":[\"64e96ae0\"],"
              "\"nom\":\"\\\"a\\\"\\tb\\u2028\xEF\xBF\xBD.JPG\",\"nom_octets\":"
              "\"22612209"
              "62e280a8ff2e4a5047\",\"date\":\"01/01/2020\",\"heure\":\"01:00:00\","
              "\"iso\":\"2020-01-01T01:00:00.000+01:00\",\"decalage_source\":null,"
              "\"source\":\"date du fichier\",\"format\":\"jpg\"}\n");
}

// Heure écrite avec son décalage : l'heure locale et son décalage, celui de la source à part ;
// sans décalage, l'heure telle quelle, sans décalage.
TEST_F(ParcoursJson, DecalageDeLaSourceEtDecalageLocal) {
    Temp.CreerFichier(
        "a.jpg",
        tests::TexteDe(tests::ImageJpeg({tests::SegmentExif(
            {tests::Ascii(36867, "2019:12:25 17:15:00"), tests::Ascii(36881, "+09:00")})})));
    Temp.CreerFichier("b.jpg", tests::TexteDe(tests::ImageJpeg({tests::SegmentExif(
                                   {tests::Ascii(36867, "2019:07:14 10:00:00")})})));
    EXPECT_EQ(Json(Temp.Chemin()),
              "{\"dossiers\":[],\"nom\":\"a.jpg\",\"date\":\"25/12/2019\",\"heure\":\"09:15:00\","
              "\"iso\":\"2019-12-25T09:15:00.000+01:00\",\"decalage_source\":\"+09:00\","
              "\"source\":\"EXIF\",\"format\":\"jpg\"}\n"
              "{\"dossiers\":[],\"nom\":\"b.jpg\",\"date\":\"14/07/2019\",\"heure\":\"10:00:00\","
              "\"iso\":\"2019-07-14T10:00:00.000\",\"decalage_source\":null,"
              "\"source\":\"EXIF\",\"format\":\"jpg\"}\n");
}

// Date inconnue (un fichier de l'an 10000, que tmpfs garde) : champs vides et null.
TEST_F(ParcoursJson, DateInconnue) {
    char Modele[] = "/dev/shm/clicharbre-XXXXXX";
    if (mkdtemp(Modele) == nullptr) GTEST_SKIP() << "pas de /dev/shm";
    const std::string Dossier = Modele;
    const std::string Fichier = Dossier + "/x.jpeg";
    std::FILE* F = std::fopen(Fichier.c_str(), "w");
    ASSERT_NE(F, nullptr);
    std::fclose(F);
    tests::FixerDateModification(Fichier, 253402300800);  // an 10000
    const std::string Ligne = Json(Dossier);
    std::remove(Fichier.c_str());
    rmdir(Dossier.c_str());
    EXPECT_EQ(Ligne,
              "{\"dossiers\":[],\"nom\":\"x.jpeg\",\"date\":\"\",\"heure\":\"\",\"iso\":null,"
              "\"decalage_source\":null,\"source\":\"\",\"format\":\"jpeg\"}\n");
}

}  // namespace
