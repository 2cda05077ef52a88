// Arborescences hostiles parcourues par clicharbre-cli : la sortie reste juste, rien ne bloque.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "catalogue/Catalogue.h"
#include "catalogue/ParametresFormat.h"
#include "outils/DossierTemporaire.h"
#include "outils/FabriqueJpeg.h"
#include "outils/Processus.h"

namespace {

using tests::ResultatProcessus;

const tests::Environnement Cadre = {{"TZ", "UTC"}, {"LC_ALL", "C.UTF-8"}, {"LANG", ""}};
constexpr std::time_t An2020 = 1577836800;
const std::string Date = " \xE2\x80\x94 01/01/2020 00:00:00\n";

// Le délai borne un parcours qui bloquerait : 124 au lieu d'un test sans fin.
ResultatProcessus Cli(const std::vector<std::string>& Arguments,
                      tests::Identite Qui = tests::Identite::Courante) {
    std::vector<std::string> Ligne = {"/usr/bin/timeout", "120", CLICHARBRE_CLI};
    Ligne.insert(Ligne.end(), Arguments.begin(), Arguments.end());
    return tests::ExecuterProgramme(Ligne, Cadre, Qui);
}

// Enregistrements d'un texte CSV lu comme un tableur : une fin de ligne entre guillemets
// appartient au champ.
std::vector<std::string> Enregistrements(const std::string& Texte) {
    std::vector<std::string> Resultat;
    std::string Courant;
    bool EntreGuillemets = false;
    for (std::size_t I = 0; I < Texte.size(); ++I) {
        const char C = Texte[I];
        if (C == '"') EntreGuillemets = !EntreGuillemets;
        if (!EntreGuillemets && C == '\r' && I + 1 < Texte.size() && Texte[I + 1] == '\n') {
            Resultat.push_back(Courant);
            Courant.clear();
            ++I;
            continue;
        }
        Courant += C;
    }
    if (!Courant.empty()) Resultat.push_back(Courant);
    return Resultat;
}

class ArbresHostiles : public ::testing::Test {
  protected:
    std::string Image(const std::string& Relatif, const std::string& Contenu = {}) {
        const std::string Chemin = Temp.CreerFichier(Relatif, Contenu);
        tests::FixerDateModification(Chemin, An2020);
        return Chemin;
    }
    tests::DossierTemporaire Temp;
};

TEST_F(ArbresHostiles, LiensVersPointEtPointPointListesUneFoisSansDescente) {
    Image("R/x.jpg");
    Temp.CreerLien("R/ici", ".");
    Temp.CreerLien("R/sous/haut", "..");
    const ResultatProcessus R = Cli({Temp / "R"});
    ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs;
    EXPECT_EQ(R.Sortie, "[R]\n  x.jpg" + Date + "  [ici]\n  [sous]\n    [haut]\n");
}

TEST_F(ArbresHostiles, LienVersLeParentParcouruJusquAuRetourALaRacine) {
    Image("P/R/x.jpg");
    Image("P/autre/y.jpg");
    Temp.CreerLien("P/R/parent", Temp / "P");
    const ResultatProcessus R = Cli({Temp / "P/R"});
    ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs;
    EXPECT_EQ(R.Sortie,
              "[R]\n  x.jpg" + Date + "  [parent]\n    [autre]\n      y.jpg" + Date + "    [R]\n");
}

// /proc/self est listé comme racine, mais aucun de ses sous-dossiers : cwd et root mènent
// à de vrais systèmes de fichiers (root au disque entier), fd et task rebouclent sur /proc.
TEST_F(ArbresHostiles, ProcSelfEnRacineDonneSesSousDossiersSansRienDessous) {
    const ResultatProcessus R = Cli({"/proc/self"});
    ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs;
    ASSERT_EQ(R.Sortie.rfind("[self]\n", 0), 0u) << R.Sortie.substr(0, 200);
    for (const char* Ligne : {"\n  [cwd]\n", "\n  [fd]\n", "\n  [root]\n", "\n  [task]\n"})
        EXPECT_NE(R.Sortie.find(Ligne), std::string::npos) << Ligne;
    EXPECT_EQ(R.Sortie.find("\n    "), std::string::npos) << R.Sortie.substr(0, 2000);
}

// Ni le tube ni le périphérique ne sont ouverts : sinon la lecture du tube bloquerait.
TEST_F(ArbresHostiles, TubeEtPeripheriqueNommesJpgNeBloquentPas) {
    Temp.CreerDossier("R");
    ASSERT_EQ(mkfifo((Temp / "R/tube.jpg").c_str(), 0644), 0);
    tests::FixerDateModification(Temp / "R/tube.jpg", An2020);
    if (getuid() == 0) {
        ASSERT_EQ(mknod((Temp / "R/zero.jpg").c_str(), S_IFCHR | 0644, makedev(1, 5)), 0);
        tests::FixerDateModification(Temp / "R/zero.jpg", An2020);
    } else {
        Temp.CreerLien("R/zero.jpg", "/dev/zero");  // la date sera celle de /dev/zero
    }
    const ResultatProcessus R = Cli({Temp / "R"});
    ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs;
    EXPECT_NE(R.Sortie.find("  tube.jpg" + Date), std::string::npos) << R.Sortie;
    EXPECT_NE(R.Sortie.find("  zero.jpg \xE2\x80\x94 "), std::string::npos) << R.Sortie;
}

// Root lit tout : le programme tourne sous l'identité de nobody.
TEST_F(ArbresHostiles, DossierIllisibleNeMontreQueSaLigne) {
    ASSERT_EQ(chmod(Temp.Chemin().c_str(), 0755), 0);
    Image("R/a.jpg");
    Image("R/ferme/b.jpg");
    ASSERT_EQ(chmod((Temp / "R/ferme").c_str(), 0), 0);
    const ResultatProcessus R = Cli({"--csv", "-", Temp / "R"}, tests::Identite::Nobody);
    ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs;
    EXPECT_EQ(R.Sortie, "\"\";\"a.jpg\";\"01/01/2020\";\"00:00:00\"\r\n");
    const ResultatProcessus Liste = Cli({Temp / "R"}, tests::Identite::Nobody);
    EXPECT_EQ(Liste.Sortie, "[R]\n  a.jpg" + Date + "  [ferme]\n");
}

// Un fichier disparu entre le listage et la lecture de sa date : un lien sans cible
// prend le même chemin (l'entrée est listée, rien ne se lit).
TEST_F(ArbresHostiles, FichierDisparuDonneDateInconnue) {
    Image("R/a.jpg");
    Temp.CreerLien("R/parti.jpg", Temp / "R/n-existe-plus.jpg");
    const ResultatProcessus R = Cli({"--csv", "-", Temp / "R"});
    ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs;
    EXPECT_EQ(R.Sortie, "\"a.jpg\";\"01/01/2020\";\"00:00:00\"\r\n\"parti.jpg\";\"\";\"\"\r\n");
}

TEST_F(ArbresHostiles, MilleCinqCentsNiveaux) {
    // Niveau par niveau : create_directories échoue sur un chemin aussi long.
    std::string Relatif = "R";
    int Dossier = open(Temp.CreerDossier("R").c_str(), O_RDONLY | O_DIRECTORY);
    for (int I = 0; I < 1500; ++I) {
        ASSERT_EQ(mkdirat(Dossier, "d", 0755), 0);
        const int Sous = openat(Dossier, "d", O_RDONLY | O_DIRECTORY);
        close(Dossier);
        Dossier = Sous;
        Relatif += "/d";
    }
    close(Dossier);
    Image(Relatif + "/fond.jpg");
    const ResultatProcessus R = Cli({Temp / "R"});
    ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs;
    std::string Attendu = "[R]\n";
    for (int I = 0; I < 1500; ++I)
        Attendu += std::string(2 * static_cast<std::size_t>(I + 1), ' ') + "[d]\n";
    Attendu += std::string(2 * 1501, ' ') + "fond.jpg" + Date;
    EXPECT_EQ(R.Sortie, Attendu);

    const ResultatProcessus Csv = Cli({"--csv", "-", Temp / "R"});
    std::string Ligne;
    for (int I = 0; I < 1500; ++I) Ligne += "\"d\";";
    EXPECT_EQ(Csv.Sortie, Ligne + "\"fond.jpg\";\"01/01/2020\";\"00:00:00\"\r\n");
}

TEST_F(ArbresHostiles, NomsAvecCaracteresDeCommandeEtOctetsInvalides) {
    const std::string Bizarre = "a\r\nb\tc\x1b[2J\x1b]0;titre\x07.jpg";
    const std::string Invalide = "\xc3\x28\xff.jpg";
    Image("R/" + Bizarre);
    Image("R/" + Invalide);
    Image("R/normal.jpg");
    const ResultatProcessus Liste = Cli({Temp / "R"});
    ASSERT_EQ(Liste.CodeSortie, 0) << Liste.Erreurs;
    // Quatre lignes, aucun caractère de commande hors des fins de ligne.
    EXPECT_EQ(std::count(Liste.Sortie.begin(), Liste.Sortie.end(), '\n'), 4);
    for (const char C : Liste.Sortie)
        EXPECT_TRUE(C == '\n' || static_cast<unsigned char>(C) >= 0x20) << static_cast<int>(C);
    EXPECT_NE(Liste.Sortie.find("  " + Invalide + Date), std::string::npos);

    const std::string Fichier = Temp / "liste.csv";
    const ResultatProcessus Csv = Cli({"--csv", Fichier, Temp / "R"});
    ASSERT_EQ(Csv.CodeSortie, 0) << Csv.Erreurs;
    const std::string Octets = tests::LireFichier(Fichier);
    const std::vector<std::string> Lignes = Enregistrements(Octets.substr(3));  // sans la marque
    ASSERT_EQ(Lignes.size(), 3u) << Octets;
    EXPECT_NE(Octets.find("\"" + Bizarre + "\";\"01/01/2020\""), std::string::npos);
    EXPECT_NE(Octets.find("\"" + Invalide + "\";\"01/01/2020\""), std::string::npos);
}

TEST_F(ArbresHostiles, EnTetesHostilesDonnentLaDateDuFichier) {
    using namespace tests;
    Image("R/tronque.jpg", TexteDe(Octets{0xFF, 0xD8, 0xFF, 0xE1, 0x10}));
    Image("R/app1-geant.jpg",
          TexteDe(Concatener({DebutImage(), SegmentBrut(0xE1, 65535, OctetsDe("Exif"))})));
    Image("R/pas-un-jpeg.jpg", "GIF89a pas du tout une image");
    Image("R/vide.jpg");
    Image("R/boucle.jpg", TexteDe(ImageJpeg({SegmentExif(Concatener(
                              {EnTeteTiff(OrdreOctets::GrandBoutiste),
                               Ifd({{34665, 4, 1, 8}}, OrdreOctets::GrandBoutiste, 8)}))})));
    const ResultatProcessus R = Cli({Temp / "R"});
    ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs;
    EXPECT_EQ(R.Sortie, "[R]\n  app1-geant.jpg" + Date + "  boucle.jpg" + Date +
                            "  pas-un-jpeg.jpg" + Date + "  tronque.jpg" + Date + "  vide.jpg" +
                            Date);
}

}  // namespace
