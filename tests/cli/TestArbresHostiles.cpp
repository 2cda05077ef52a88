// Arborescences hostiles parcourues par clicharbre-cli : la sortie reste juste, rien ne bloque.
#include <gtest/gtest.h>

#include <algorithm>

#include "outils/ArbreHostile.h"
#include "outils/DossierTemporaire.h"
#include "outils/Processus.h"

namespace {

using tests::ResultatProcessus;

const tests::Environnement Cadre = {{"TZ", "UTC"}, {"LC_ALL", "C.UTF-8"}, {"LANG", ""}};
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
    tests::DossierTemporaire Temp;
};

TEST_F(ArbresHostiles, LiensVersPointEtPointPointListesUneFoisSansDescente) {
    const ResultatProcessus R = Cli({tests::ArbreLiensEnBoucle(Temp)});
    ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs;
    EXPECT_EQ(R.Sortie, "[R]\n  [ici]\n  [lien]\n    x.jpg" + Date +
                            "    [ici]\n    [retour]\n  [vrai]\n    x.jpg" + Date +
                            "    [ici]\n    [retour]\n");
}

TEST_F(ArbresHostiles, LienVersLeParentParcouruJusquAuRetourALaRacine) {
    const ResultatProcessus R = Cli({tests::ArbreLienVersLeParent(Temp)});
    ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs;
    EXPECT_EQ(R.Sortie, "[R]\n  x.jpg" + Date + "  [absolu]\n    voisin.jpg" + Date +
                            "    [R]\n  [parent]\n    voisin.jpg" + Date + "    [R]\n");
}

// Le délai de Cli borne une descente dans /proc ou /sys qui ne finirait pas.
TEST_F(ArbresHostiles, LiensVersSystemesDuNoyauGardentLeurLigneSansContenu) {
    const ResultatProcessus R = Cli({tests::ArbreLiensVersLeNoyau(Temp)});
    ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs;
    EXPECT_EQ(R.Sortie,
              "[R]\n  x.jpg" + Date + "  [noyau]\n  [sous]\n    [processus]\n    [soi]\n");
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
    const ResultatProcessus R = Cli({tests::ArbreTubeEtPeripherique(Temp)});
    ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs;
    EXPECT_NE(R.Sortie.find("  tube.jpg" + Date), std::string::npos) << R.Sortie;
    EXPECT_NE(R.Sortie.find("  zero.jpg \xE2\x80\x94 "), std::string::npos) << R.Sortie;
}

// Root lit tout : le programme tourne sous l'identité de nobody.
TEST_F(ArbresHostiles, DossierIllisibleNeMontreQueSaLigne) {
    const std::string Racine = tests::ArbreDossierIllisible(Temp);
    const ResultatProcessus R = Cli({"--csv", "-", Racine}, tests::Identite::Nobody);
    ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs;
    EXPECT_EQ(R.Sortie, "\"\";\"a.jpg\";\"01/01/2020\";\"00:00:00\"\r\n");
    const ResultatProcessus Liste = Cli({Racine}, tests::Identite::Nobody);
    EXPECT_EQ(Liste.Sortie, "[R]\n  a.jpg" + Date + "  [ferme]\n");
}

// Un fichier disparu entre le listage et la lecture de sa date : un lien sans cible
// prend le même chemin (l'entrée est listée, rien ne se lit).
TEST_F(ArbresHostiles, FichierDisparuDonneDateInconnue) {
    const ResultatProcessus R = Cli({"--csv", "-", tests::ArbreFichierDisparu(Temp)});
    ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs;
    EXPECT_EQ(R.Sortie, "\"a.jpg\";\"01/01/2020\";\"00:00:00\"\r\n\"parti.jpg\";\"\";\"\"\r\n");
}

TEST_F(ArbresHostiles, MilleCinqCentsNiveaux) {
    const std::string Racine = tests::ArbreProfond(Temp, 1500);
    const ResultatProcessus R = Cli({Racine});
    ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs;
    std::string Attendu = "[R]\n";
    for (int I = 0; I < 1500; ++I)
        Attendu += std::string(2 * static_cast<std::size_t>(I + 1), ' ') + "[d]\n";
    Attendu += std::string(2 * 1501, ' ') + "fond.jpg" + Date;
    EXPECT_EQ(R.Sortie, Attendu);

    const ResultatProcessus Csv = Cli({"--csv", "-", Racine});
    std::string Ligne;
    for (int I = 0; I < 1500; ++I) Ligne += "\"d\";";
    EXPECT_EQ(Csv.Sortie, Ligne + "\"fond.jpg\";\"01/01/2020\";\"00:00:00\"\r\n");
}

TEST_F(ArbresHostiles, NomsAvecCaracteresDeCommandeEtOctetsInvalides) {
    const std::string Racine = tests::ArbreNomsHostiles(Temp);
    const ResultatProcessus Liste = Cli({Racine});
    ASSERT_EQ(Liste.CodeSortie, 0) << Liste.Erreurs;
    // Une ligne par image et celle de la racine, aucun caractère de commande hors des fins
    // de ligne.
    EXPECT_EQ(std::count(Liste.Sortie.begin(), Liste.Sortie.end(), '\n'),
              2 + static_cast<std::ptrdiff_t>(tests::NomsHostiles.size()));
    for (const char C : Liste.Sortie)
        EXPECT_TRUE(C == '\n' || static_cast<unsigned char>(C) >= 0x20) << static_cast<int>(C);
    for (const std::string& Invalide : {tests::NomOctetsInvalides, tests::NomUtf8Tronque})
        EXPECT_NE(Liste.Sortie.find("  " + Invalide + Date), std::string::npos);

    const std::string Fichier = Temp / "liste.csv";
    const ResultatProcessus Csv = Cli({"--csv", Fichier, Racine});
    ASSERT_EQ(Csv.CodeSortie, 0) << Csv.Erreurs;
    const std::string Octets = tests::LireFichier(Fichier);
    const std::vector<std::string> Lignes = Enregistrements(Octets.substr(3));  // sans la marque
    ASSERT_EQ(Lignes.size(), 1 + tests::NomsHostiles.size()) << Octets;
    for (const std::string& Nom : tests::NomsHostiles)
        EXPECT_NE(Octets.find("\"" + Nom + "\";\"01/01/2020\""), std::string::npos);
}

TEST_F(ArbresHostiles, EnTetesHostilesDonnentLaDateDuFichier) {
    const ResultatProcessus R = Cli({tests::ArbreEnTetesHostiles(Temp)});
    ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs;
    EXPECT_EQ(R.Sortie, "[R]\n  app1-geant.jpg" + Date + "  boucle.jpg" + Date +
                            "  pas-un-jpeg.jpg" + Date + "  tronque.jpg" + Date + "  vide.jpg" +
                            Date);
}

}  // namespace
