// --annexes et --source de bout en bout : la colonne de la source dans le CSV, le texte
// après l'heure dans la liste, la source dans le JSON ; sans elles, rien ne change.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "CliEssai.h"
#include "outils/DossierTemporaire.h"
#include "outils/FabriqueJpeg.h"

namespace {

using essais_cli::Cli;
using tests::FixerDateModification;

constexpr std::time_t An2020 = 1577836800;  // 01/01/2020 00:00:00 UTC

class CliAnnexes : public ::testing::Test {
  protected:
    void SetUp() override {
        Racine = Temp.CreerDossier("R");
        const std::string SansDate = tests::TexteDe(tests::ImageJpeg({}));
        for (const char* Nom : {"IMG-20200131-WA0007.jpg", "brut.jpg", "vide.jpg"})
            FixerDateModification(Temp.CreerFichier(std::string("R/") + Nom, SansDate), An2020);
        FixerDateModification(
            Temp.CreerFichier("R/brut.xmp",
                              "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                              "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                              "<rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
                              "xmp:CreateDate=\"2019-12-25T09:15:00\"/></rdf:RDF></x:xmpmeta>"),
            An2020);
    }

    tests::DossierTemporaire Temp;
    std::string Racine;
};

TEST_F(CliAnnexes, SourceDansLeCsvLaListeEtLeJson) {
    const auto Csv = Cli({"--annexes", "--source", "--csv", "-", Racine});
    ASSERT_EQ(Csv.CodeSortie, 0) << Csv.Erreurs;
    EXPECT_EQ(Csv.Sortie,
              "\"brut.jpg\";\"25/12/2019\";\"09:15:00\";\"annexe XMP\"\r\n"
              "\"IMG-20200131-WA0007.jpg\";\"31/01/2020\";\"00:00:00\";\"nom du fichier, jour "
              "seul\"\r\n"
              "\"vide.jpg\";\"01/01/2020\";\"00:00:00\";\"date du fichier\"\r\n");

    const auto Liste = Cli({"--annexes", "--source", Racine});
    ASSERT_EQ(Liste.CodeSortie, 0) << Liste.Erreurs;
    EXPECT_EQ(Liste.Sortie,
              "[R]\n"
              "  brut.jpg \xE2\x80\x94 25/12/2019 09:15:00 (annexe XMP)\n"
              "  IMG-20200131-WA0007.jpg \xE2\x80\x94 31/01/2020 00:00:00 (nom du fichier, jour "
              "seul)\n"
              "  vide.jpg \xE2\x80\x94 01/01/2020 00:00:00 (date du fichier)\n");

    // Le JSON dit toujours la source, avec ou sans --source.
    const auto Json = Cli({"--annexes", "--json", "-", Racine});
    ASSERT_EQ(Json.CodeSortie, 0) << Json.Erreurs;
    EXPECT_NE(
        Json.Sortie.find("\"nom\":\"brut.jpg\",\"date\":\"25/12/2019\",\"heure\":\"09:15:00\","
                         "\"iso\":\"2019-12-25T09:15:00.000\",\"decalage_source\":null,"
                         "\"source\":\"annexe XMP\""),
        std::string::npos)
        << Json.Sortie;
}

TEST_F(CliAnnexes, SansLesOptionsLesSortiesRestentCellesDAvant) {
    const auto Csv = Cli({"--csv", "-", Racine});
    ASSERT_EQ(Csv.CodeSortie, 0) << Csv.Erreurs;
    EXPECT_EQ(Csv.Sortie,
              "\"brut.jpg\";\"01/01/2020\";\"00:00:00\"\r\n"
              "\"IMG-20200131-WA0007.jpg\";\"01/01/2020\";\"00:00:00\"\r\n"
              "\"vide.jpg\";\"01/01/2020\";\"00:00:00\"\r\n");
    // --source seule : les mêmes dates, chacune avec sa source.
    const auto Source = Cli({"--source", "--csv", "-", Racine});
    EXPECT_NE(Source.Sortie.find("\"brut.jpg\";\"01/01/2020\";\"00:00:00\";\"date du fichier\""),
              std::string::npos)
        << Source.Sortie;
}

// Une annexe que l'utilisateur ne peut pas lire laisse la place à la source suivante.
TEST_F(CliAnnexes, AnnexeIllisibleLaissePlaceALaSuivante) {
    // Le dossier temporaire est à root seul : nobody doit pouvoir y entrer.
    ASSERT_EQ(chmod(Temp.Chemin().c_str(), 0755), 0);
    ASSERT_EQ(chmod(Racine.c_str(), 0755), 0);
    ASSERT_EQ(chmod((Temp / "R/brut.xmp").c_str(), 0), 0);
    const auto R =
        tests::ExecuterProgramme({CLICHARBRE_CLI, "--annexes", "--source", "--csv", "-", Racine},
                                 essais_cli::Cadre, tests::Identite::Nobody);
    ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs;
    EXPECT_NE(R.Sortie.find("\"brut.jpg\";\"01/01/2020\";\"00:00:00\";\"date du fichier\""),
              std::string::npos)
        << R.Sortie;
}

}  // namespace
