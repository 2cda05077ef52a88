// Parcours complet : la liste arborescente et le texte CSV d'arborescences fabriquées.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "catalogue/Exceptions.h"
#include "catalogue/dates/ParametresFormat.h"
#include "catalogue/sorties/FichierCsv.h"
#include "catalogue/systeme/Collation.h"
#include "catalogue/systeme/JeuDeCaracteres.h"
#include "outils/ArbreHostile.h"
#include "outils/DossierTemporaire.h"
#include "outils/FabriqueJpeg.h"
#include "outils/Processus.h"

namespace {

using catalogue::ListerImagesJpeg;
using Textes = catalogue::TextesCatalogue;
using tests::DossierTemporaire;
using tests::FixerDateModification;

// 14/07/2021 18:30:05 UTC et quelques autres instants, en secondes depuis 1970.
constexpr std::time_t Vacances = 1626287405;
constexpr std::time_t Noel2019 = 1577265300;
constexpr std::time_t An2020 = 1577836800;

class Parcours : public ::testing::Test {
  protected:
    void SetUp() override { catalogue::DefinirParametresFormat({"/", ":"}); }

    static Textes Lister(const std::string& Racine) { return ListerImagesJpeg(Racine); }

    tests::VariableTemporaire Fuseau{"TZ", "UTC"};
    DossierTemporaire Temp;
};

// L'arbre d'exemple : images, fichier autre, image sans date, dossiers vide et imbriqué.
TEST_F(Parcours, ArbreExempleDonneSaListeEtSesQuatreLignes) {
    const std::string Racine = Temp.CreerDossier("Photos");
    FixerDateModification(Temp.CreerFichier("Photos/vacances.JPG"), Vacances);
    Temp.CreerFichier("Photos/notes.txt");
    Temp.CreerLien("Photos/a.jpeg", "cible-absente");  // aucune date lisible
    FixerDateModification(Temp.CreerFichier("Photos/2019/Noël.jpg"), Noel2019);
    FixerDateModification(Temp.CreerFichier("Photos/B/C/x.jpg"), An2020);
    Temp.CreerDossier("Photos/Vide");

    const Textes T = Lister(Racine);
    EXPECT_EQ(T.TXT,
              "[Photos]\r\n"
              "  a.jpeg \xE2\x80\x94 date inconnue\r\n"
              "  vacances.JPG \xE2\x80\x94 14/07/2021 18:30:05\r\n"
              "  [2019]\r\n"
              "    Noël.jpg \xE2\x80\x94 25/12/2019 09:15:00\r\n"
              "  [B]\r\n"
              "    [C]\r\n"
              "      x.jpg \xE2\x80\x94 01/01/2020 00:00:00\r\n"
              "  [Vide]\r\n");
    EXPECT_EQ(T.CSV,
              "\"\";\"\";\"a.jpeg\";\"\";\"\"\r\n"
              "\"\";\"\";\"vacances.JPG\";\"14/07/2021\";\"18:30:05\"\r\n"
              "\"2019\";\"\";\"Noël.jpg\";\"25/12/2019\";\"09:15:00\"\r\n"
              "\"B\";\"C\";\"x.jpg\";\"01/01/2020\";\"00:00:00\"\r\n");
    EXPECT_EQ(catalogue::CalculerProfondeurMax(Racine, 0), 2);

    // Deux parcours du même arbre donnent les mêmes textes.
    const Textes Encore = Lister(Racine);
    EXPECT_EQ(Encore.TXT, T.TXT);
    EXPECT_EQ(Encore.CSV, T.CSV);
}

TEST_F(Parcours, DossierVideDonneLaSeuleLigneRacine) {
    const Textes T = Lister(Temp.CreerDossier("Vide"));
    EXPECT_EQ(T.TXT, "[Vide]\r\n");
    EXPECT_EQ(T.CSV, "");
}

TEST_F(Parcours, DossiersSansImageDonnentLeursLignesEtUnCsvVide) {
    Temp.CreerDossier("R/a/b");
    Temp.CreerDossier("R/c");
    Temp.CreerFichier("R/a/notes.txt");
    const Textes T = Lister(Temp / "R");
    EXPECT_EQ(T.TXT, "[R]\r\n  [a]\r\n    [b]\r\n  [c]\r\n");
    EXPECT_EQ(T.CSV, "");
}

TEST_F(Parcours, RacineAvecOuSansBarreFinaleOuRelativeDonneLesMemesTextes) {
    FixerDateModification(Temp.CreerFichier("Photos/x.jpg"), An2020);
    FixerDateModification(Temp.CreerFichier("Photos/s/y.jpg"), An2020);
    const Textes Reference = Lister(Temp / "Photos");
    EXPECT_EQ(Reference.TXT.rfind("[Photos]\r\n", 0), 0u);
    for (const std::string& Variante :
         {Temp / "Photos/", Temp / "Photos//", Temp / "Photos/./", Temp / "Photos/s/.."}) {
        const Textes T = Lister(Variante);
        EXPECT_EQ(T.TXT, Reference.TXT) << Variante;
        EXPECT_EQ(T.CSV, Reference.CSV) << Variante;
    }

    char Courant[4096];
    ASSERT_NE(getcwd(Courant, sizeof Courant), nullptr);
    ASSERT_EQ(chdir(Temp.Chemin().c_str()), 0);
    Textes Relative;
    EXPECT_NO_THROW(Relative = Lister("Photos"));
    std::string Message;
    try {
        Lister("Absent");
    } catch (const catalogue::EDirectoryNotFoundException& E) {
        Message = E.what();
    }
    ASSERT_EQ(chdir(Courant), 0);
    EXPECT_EQ(Relative.TXT, Reference.TXT);
    EXPECT_EQ(Relative.CSV, Reference.CSV);
    EXPECT_EQ(Message, "Le dossier \"" + Temp / "Absent" + "\" est introuvable.");
}

// Les erreurs de la racine, avec des textes de sortie déjà remplis qui doivent être vidés.
TEST_F(Parcours, RacineRefuseeLeveSonErreur) {
    Temp.CreerFichier("fichier.jpg");
    struct Cas {
        std::string Racine;
        std::string Classe;
        std::string Message;
    };
    const Cas Table[] = {
        {"", "EArgumentException", "Le dossier racine est vide."},
        {"   ", "EArgumentException", "Le dossier racine est vide."},
        {" \t\r\n\v\f", "EArgumentException", "Le dossier racine est vide."},
        {std::string("/tmp\0x", 6), "EInOutArgumentException",
         "Caractères non valides dans le chemin"},
        {"/" + std::string(4096, 'a'), "EPathTooLongException", "Le chemin spécifié est trop long"},
        {Temp / "Absent/", "EDirectoryNotFoundException",
         "Le dossier \"" + Temp / "Absent" + "\" est introuvable."},
        {Temp / "fichier.jpg", "EDirectoryNotFoundException",
         "Le dossier \"" + Temp / "fichier.jpg" + "\" est introuvable."},
    };
    for (const Cas& C : Table) {
        try {
            ListerImagesJpeg(C.Racine);
            ADD_FAILURE() << "aucune erreur pour " << C.Racine;
        } catch (const catalogue::Exception& E) {
            EXPECT_EQ(E.NomClasse(), C.Classe) << C.Racine;
            EXPECT_EQ(E.what(), C.Message) << C.Racine;
        }
    }
}

TEST_F(Parcours, LienVersDossierIllisibleNestPasUneRacine) {
    Temp.CreerLien("lien", "absent");
    EXPECT_THROW(ListerImagesJpeg(Temp / "lien"), catalogue::EDirectoryNotFoundException);
}

// La racine "/" : vue depuis un enfant enfermé (chroot) dans un petit arbre.
TEST_F(Parcours, RacineDuSystemeDonneLaLigneVide) {
    if (getuid() != 0) GTEST_SKIP() << "chroot demande root";
    FixerDateModification(Temp.CreerFichier("monde/x.jpg"), An2020);
    Temp.CreerDossier("monde/d");
    catalogue::CleDeTri("a");  // collateur prêt avant l'enfermement
    int Tube[2];
    ASSERT_EQ(pipe(Tube), 0);
    const pid_t Enfant = fork();
    if (Enfant == 0) {
        if (chroot((Temp / "monde").c_str()) != 0 || chdir("/") != 0) _exit(2);
        const Textes T = ListerImagesJpeg("/");
        const std::string Tout = T.TXT + "|" + T.CSV;
        if (write(Tube[1], Tout.data(), Tout.size()) != static_cast<ssize_t>(Tout.size())) _exit(3);
        _exit(0);
    }
    close(Tube[1]);
    std::string Lu;
    char Tampon[4096];
    for (ssize_t N; (N = read(Tube[0], Tampon, sizeof Tampon)) > 0;)
        Lu.append(Tampon, static_cast<std::size_t>(N));
    close(Tube[0]);
    int Etat = 0;
    waitpid(Enfant, &Etat, 0);
    ASSERT_TRUE(WIFEXITED(Etat) && WEXITSTATUS(Etat) == 0);
    EXPECT_EQ(Lu,
              "[]\r\n  x.jpg \xE2\x80\x94 01/01/2020 00:00:00\r\n  [d]\r\n|"
              "\"\";\"x.jpg\";\"01/01/2020\";\"00:00:00\"\r\n");
}

// Parcours et profondeur dans un enfant : une descente sans fin (dans /proc, /sys) y est
// coupée par l'alarme et fait échouer le cas au lieu de le bloquer.
tests::ResultatProcessus ListerBorne(const std::string& Racine,
                                     const std::function<std::string()>& Preparer = {}) {
    return tests::ExecuterFonction([&] {
        alarm(120);
        if (Preparer)
            if (std::string Refus = Preparer(); !Refus.empty()) return Refus;
        const Textes T = ListerImagesJpeg(Racine);
        return T.TXT + "|" + T.CSV + "|" +
               std::to_string(catalogue::CalculerProfondeurMax(Racine, 0));
    });
}

// Un lien vers /proc ou /sys : sa ligne, rien dessous, et la profondeur comptée à son niveau.
TEST_F(Parcours, LiensVersSystemesDuNoyauGardentLeurLigneSansContenu) {
    const tests::ResultatProcessus R = ListerBorne(tests::ArbreLiensVersLeNoyau(Temp));
    ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs;
    EXPECT_EQ(R.Sortie,
              "[R]\r\n"
              "  x.jpg \xE2\x80\x94 01/01/2020 00:00:00\r\n"
              "  [noyau]\r\n"
              "  [sous]\r\n"
              "    [processus]\r\n"
              "    [soi]\r\n|"
              "\"\";\"\";\"x.jpg\";\"01/01/2020\";\"00:00:00\"\r\n|2");
}

// "/" d'une machine réelle : un petit arbre où proc et sysfs sont montés, dans un espace de
// montage privé (rien ne remonte vers celui du test), puis enfermé par chroot.
TEST_F(Parcours, RacineDuSystemeAvecProcEtSysMontesNeDescendPasDedans) {
    if (getuid() != 0) GTEST_SKIP() << "monter proc et sysfs demande root";
    FixerDateModification(Temp.CreerFichier("monde/x.jpg"), An2020);
    Temp.CreerDossier("monde/d");
    const std::string Proc = Temp.CreerDossier("monde/proc");
    const std::string Sys = Temp.CreerDossier("monde/sys");
    catalogue::CleDeTri("a");  // collateur prêt avant l'enfermement
    const tests::ResultatProcessus R = ListerBorne("/", [&]() -> std::string {
        const auto Refus = [](const char* Etape) {
            return std::string("refusé : ") + Etape + " : " + strerror(errno);
        };
        if (unshare(CLONE_NEWNS) != 0) return Refus("unshare");
        // Dans un chroot, « / » n'est pas un point de montage (EINVAL) : les deux montages
        // peuvent alors paraître aussi dans l'espace du test, qui les retire ensuite.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 && errno != EINVAL)
            return Refus("rprivate");
        if (mount("proc", Proc.c_str(), "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
            return Refus("mount proc");
        if (mount("sysfs", Sys.c_str(), "sysfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
            return Refus("mount sysfs");
        if (chroot((Temp / "monde").c_str()) != 0 || chdir("/") != 0) return Refus("chroot");
        return {};
    });
    // Hors chroot, rien n'est monté ici : EINVAL, sans conséquence.
    for (const std::string& Point : {Proc, Sys}) umount2(Point.c_str(), MNT_DETACH);
    ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs;
    EXPECT_EQ(R.Sortie,
              "[]\r\n"
              "  x.jpg \xE2\x80\x94 01/01/2020 00:00:00\r\n"
              "  [d]\r\n"
              "  [proc]\r\n"
              "  [sys]\r\n|"
              "\"\";\"x.jpg\";\"01/01/2020\";\"00:00:00\"\r\n|1");
}

TEST_F(Parcours, TriDeLaLocaleCasseIgnoreeChiffresCommeCaracteresImagesAvantDossiers) {
    for (const char* Nom : {"b.jpg", "A.JPG", "c.jpeg", "9.jpg", "10.jpg", ".cachee.jpg"})
        FixerDateModification(Temp.CreerFichier(std::string("R/") + Nom), An2020);
    Temp.CreerDossier("R/0dossier");
    Temp.CreerDossier("R/Zeta");
    Temp.CreerDossier("R/alpha");
    Temp.CreerDossier("R/.cache");
    const Textes T = Lister(Temp / "R");
    const std::string Date = " \xE2\x80\x94 01/01/2020 00:00:00\r\n";
    EXPECT_EQ(T.TXT,
              "[R]\r\n"
              "  .cachee.jpg" +
                  Date + "  10.jpg" + Date + "  9.jpg" + Date + "  A.JPG" + Date + "  b.jpg" +
                  Date + "  c.jpeg" + Date +
                  "  [.cache]\r\n"
                  "  [0dossier]\r\n"
                  "  [alpha]\r\n"
                  "  [Zeta]\r\n");
}

TEST_F(Parcours, FiltreJpegSurLesFichiersSeulement) {
    for (const char* Nom :
         {"x.JPG", "x.Jpeg", "x.jpe", "x.jfif", "x.jpg.txt", "x", "x.jpg.", ".jpg", "a:b.jpg"})
        FixerDateModification(Temp.CreerFichier(std::string("R/") + Nom), An2020);
    Temp.CreerDossier("R/y.jpg");
    const Textes T = Lister(Temp / "R");
    const std::string Date = " \xE2\x80\x94 01/01/2020 00:00:00\r\n";
    EXPECT_EQ(T.TXT, "[R]\r\n  .jpg" + Date + "  a:b.jpg" + Date + "  x.Jpeg" + Date + "  x.JPG" +
                         Date + "  [y.jpg]\r\n");
}

TEST_F(Parcours, LiensVersDossiersParcourusEtBouclesArretees) {
    const Textes T = Lister(tests::ArbreLiensEnBoucle(Temp));
    const std::string Date = " \xE2\x80\x94 01/01/2020 00:00:00\r\n";
    // Le lien est un dossier comme un autre ; "ici" et "retour" mènent à un dossier
    // déjà sur la descente : une ligne, rien dessous.
    EXPECT_EQ(T.TXT,
              "[R]\r\n"
              "  [ici]\r\n"
              "  [lien]\r\n"
              "    x.jpg" +
                  Date +
                  "    [ici]\r\n"
                  "    [retour]\r\n"
                  "  [vrai]\r\n"
                  "    x.jpg" +
                  Date +
                  "    [ici]\r\n"
                  "    [retour]\r\n");
    EXPECT_EQ(catalogue::CalculerProfondeurMax(Temp / "R", 0), 2);
}

TEST_F(Parcours, LienVersLeParentDeLaRacineParcouruJusquALaRacine) {
    const Textes T = Lister(tests::ArbreLienVersLeParent(Temp));
    const std::string Date = " \xE2\x80\x94 01/01/2020 00:00:00\r\n";
    EXPECT_EQ(T.TXT, "[R]\r\n  x.jpg" + Date + "  [absolu]\r\n    voisin.jpg" + Date +
                         "    [R]\r\n  [parent]\r\n    voisin.jpg" + Date + "    [R]\r\n");
    // Le dossier retrouvé compte à son niveau : profondeur 2.
    EXPECT_EQ(T.CSV,
              "\"\";\"\";\"x.jpg\";\"01/01/2020\";\"00:00:00\"\r\n"
              "\"absolu\";\"\";\"voisin.jpg\";\"01/01/2020\";\"00:00:00\"\r\n"
              "\"parent\";\"\";\"voisin.jpg\";\"01/01/2020\";\"00:00:00\"\r\n");
}

// Un dossier illisible : sa ligne, rien dessous, compté à son niveau, aucune erreur.
// Root lit tout : le cas tourne sous l'identité de nobody.
TEST_F(Parcours, DossierIllisibleGardeSaLigneSansContenu) {
    const std::string Racine = tests::ArbreDossierIllisible(Temp);
    const tests::ResultatProcessus R = tests::ExecuterCommeNobody([&] {
        const Textes T = ListerImagesJpeg(Racine);
        return T.TXT + "|" + T.CSV + "|" +
               std::to_string(catalogue::CalculerProfondeurMax(Racine, 0));
    });
    ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs;
    EXPECT_EQ(R.Sortie,
              "[R]\r\n  a.jpg \xE2\x80\x94 01/01/2020 00:00:00\r\n  [ferme]\r\n|"
              "\"\";\"a.jpg\";\"01/01/2020\";\"00:00:00\"\r\n|1");
}

// Les noms restent exacts dans le CSV ; la liste n'en montre aucun caractère de commande.
TEST_F(Parcours, NomsAvecCaracteresDeCommandeEtOctetsInvalides) {
    const Textes T = Lister(tests::ArbreNomsHostiles(Temp));
    const std::string Remplacement = "\xEF\xBF\xBD";
    const std::string Date = " \xE2\x80\x94 01/01/2020 00:00:00\r\n";
    // La ligne de tests::NomCommandes, chaque caractère de commande remplacé.
    const std::string LigneBizarre = "  a" + Remplacement + "b" + Remplacement + "c" +
                                     Remplacement + "d" + Remplacement + "[31m.jpg" + Date;
    EXPECT_NE(T.TXT.find(LigneBizarre), std::string::npos) << T.TXT;
    for (const std::string& Invalide : {tests::NomOctetsInvalides, tests::NomUtf8Tronque})
        EXPECT_NE(T.TXT.find("  " + Invalide + Date), std::string::npos);
    for (const std::string& Nom : tests::NomsHostiles)
        EXPECT_NE(T.CSV.find("\"" + Nom + "\";\"01/01/2020\""), std::string::npos);
}

// Dans une locale Latin-1, les noms Latin-1 sont le cas ordinaire : la liste les montre lus
// dans ce jeu, le CSV les porte en UTF-8 et son fichier retrouve leurs octets. Le tri suit
// leurs lettres. Un nom déjà en UTF-8 reste tel quel.
TEST_F(Parcours, NomsDUneLocaleLatin1LusDansSonJeu) {
    const std::string Ete = "\xE9t\xE9";  // « été » en ISO-8859-1
    for (const char* Nom : {"d.jpg", "f.jpg"})
        FixerDateModification(Temp.CreerFichier(std::string("R/") + Nom), An2020);
    FixerDateModification(Temp.CreerFichier("R/" + Ete + ".jpg"), An2020);
    FixerDateModification(Temp.CreerFichier("R/" + Ete + "/No\xC3\xABl.jpg"), An2020);
    const std::string Date = " \xE2\x80\x94 01/01/2020 00:00:00\r\n";
    for (const char* Locale : {"fr_FR.ISO-8859-1", "fr_FR.ISO-8859-15@euro"}) {
        tests::VariableTemporaire Tout("LC_ALL", Locale);
        const Textes T = Lister(Temp / "R");
        EXPECT_EQ(T.TXT,
                  "[R]\r\n"
                  "  d.jpg" +
                      Date + "  \xC3\xA9t\xC3\xA9.jpg" + Date + "  f.jpg" + Date +
                      "  [\xC3\xA9t\xC3\xA9]\r\n"
                      "    No\xC3\xABl.jpg" +
                      Date)
            << Locale;
        EXPECT_NE(T.CSV.find("\"\";\"\xC3\xA9t\xC3\xA9.jpg\""), std::string::npos) << T.CSV;
        EXPECT_NE(T.CSV.find("\"\xC3\xA9t\xC3\xA9\";\"No\xC3\xABl.jpg\""), std::string::npos);
        const std::string Fichier =
            catalogue::EncoderTexteCSV(T.CSV, catalogue::JeuDeCaracteresUtilisateur());
        EXPECT_NE(Fichier.find("\"\";\"" + Ete + ".jpg\""), std::string::npos);
        EXPECT_NE(Fichier.find("\"" + Ete + "\";\"No\xEBl.jpg\""), std::string::npos);
    }
    // En UTF-8 et sans locale, les noms restent des octets.
    for (const char* Locale : {"C.UTF-8", "C"}) {
        tests::VariableTemporaire Tout("LC_ALL", Locale);
        const Textes T = Lister(Temp / "R");
        EXPECT_NE(T.TXT.find("  " + Ete + ".jpg" + Date), std::string::npos) << Locale;
        EXPECT_NE(T.TXT.find("  [" + Ete + "]\r\n"), std::string::npos) << Locale;
    }
}

// Une commande C1 ou un séparateur dans le nom de la racine, d'un dossier ou d'une image
// devient U+FFFD sur sa ligne, que le nom soit en UTF-8 ou lu en Latin-1 (l'octet 0x9B y
// est U+009B) ; le CSV garde le nom. En UTF-8, l'octet seul reste un octet.
TEST_F(Parcours, CommandesC1EtSeparateursDesNomsRemplaceesDansLaListe) {
    const std::string R = "\xEF\xBF\xBD";
    const std::string Date = " \xE2\x80\x94 01/01/2020 00:00:00\r\n";
    struct Cas {
        const char* Locale;
        std::string Caractere;  // tel qu'écrit dans les noms sur le disque
        std::string Texte;      // le même, lu dans le jeu de la locale (CSV)
        std::string Ligne;      // sa forme dans la liste
    };
    const Cas Table[] = {
        {"C.UTF-8", "\xC2\x85", "\xC2\x85", R},          // U+0085 NEL
        {"C.UTF-8", "\xC2\x9B", "\xC2\x9B", R},          // U+009B CSI
        {"C.UTF-8", "\xC2\x9D", "\xC2\x9D", R},          // U+009D OSC
        {"C.UTF-8", "\xE2\x80\xA8", "\xE2\x80\xA8", R},  // U+2028
        {"C.UTF-8", "\xE2\x80\xA9", "\xE2\x80\xA9", R},  // U+2029
        {"C.UTF-8", "\x1B", "\x1B", R},                  // ESC, comme avant
        {"C.UTF-8", "\xE2\x80\xAE", "\xE2\x80\xAE", R},  // U+202E, comme avant
        {"fr_FR.ISO-8859-1", "\x85", "\xC2\x85", R},
        {"fr_FR.ISO-8859-1", "\x9B", "\xC2\x9B", R},
        {"fr_FR.ISO-8859-1", "\x9D", "\xC2\x9D", R},
        {"fr_FR.ISO-8859-1", "\xC2\x9B", "\xC2\x9B", R},  // déjà en UTF-8
        {"fr_FR.ISO-8859-1", "\x1B", "\x1B", R},
        {"C.UTF-8", "\x9B", "\x9B", "\x9B"},  // hors UTF-8, sans jeu où le lire
    };
    int Numero = 0;
    for (const Cas& C : Table) {
        const tests::VariableTemporaire Tout("LC_ALL", C.Locale);
        // Sans « "r" + texte », que GCC 12 en -O3 croit à tort chevaucher (-Wrestrict).
        const std::string Racine = std::string("r").append(std::to_string(Numero++)) + C.Caractere;
        FixerDateModification(
            Temp.CreerFichier(Racine + "/d" + C.Caractere + "/i" + C.Caractere + ".jpg"), An2020);
        const Textes T = Lister(Temp / Racine);
        EXPECT_EQ(T.TXT, std::string("[").append(Racine, 0, Racine.size() - C.Caractere.size()) +
                             C.Ligne + "]\r\n  [d" + C.Ligne + "]\r\n    i" + C.Ligne + ".jpg" +
                             Date)
            << C.Locale << " " << Racine;
        EXPECT_EQ(T.CSV,
                  "\"d" + C.Texte + "\";\"i" + C.Texte + ".jpg\";\"01/01/2020\";\"00:00:00\"\r\n")
            << C.Locale << " " << Racine;
    }
}

// Peu de descripteurs disponibles : la lecture anticipée se restreint, chaque image garde
// la date de son en-tête au lieu de retomber sur celle du fichier. La limite laisse une
// marge aux sanitiseurs, qui ouvrent eux aussi des tubes.
TEST_F(Parcours, LectureAnticipeeBorneeParLesDescripteurs) {
    // Chaque image a sa date, à sa minute et sa seconde : une date prise au descripteur
    // d'une autre se voit sur sa ligne.
    const auto MinuteSeconde = [](int I) {
        const auto Deux = [](int N) {
            return std::string{static_cast<char>('0' + N / 10), static_cast<char>('0' + N % 10)};
        };
        return Deux(I) + ":" + Deux(59 - I);
    };
    for (int I = 0; I < 60; ++I) {
        const std::string Image = tests::TexteDe(tests::ImageJpeg(
            {tests::SegmentExif({tests::Ascii(36867, "2021:03:03 10:" + MinuteSeconde(I))})}));
        const std::string Chemin =
            Temp.CreerFichier("R/" + std::to_string(1000 + I) + ".jpg", Image);
        FixerDateModification(Chemin, An2020);
    }
    const tests::ResultatProcessus R = tests::ExecuterFonction([&] {
        rlim_t Ouverts = 0;
        for ([[maybe_unused]] const auto& F : std::filesystem::directory_iterator("/proc/self/fd"))
            ++Ouverts;
        const rlimit Limite{Ouverts + 16, Ouverts + 16};
        if (setrlimit(RLIMIT_NOFILE, &Limite) != 0) return std::string("setrlimit");
        return ListerImagesJpeg(Temp / "R").TXT;
    });
    ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs;
    std::string Attendu = "[R]\r\n";
    for (int I = 0; I < 60; ++I)
        Attendu += "  " + std::to_string(1000 + I) +
                   ".jpg \xE2\x80\x94 03/03/2021 10:" + MinuteSeconde(I) + "\r\n";
    EXPECT_EQ(R.Sortie, Attendu);
}

TEST_F(Parcours, ArretDemandeLeve) {
    Temp.CreerFichier("R/a/x.jpg");
    std::atomic<bool> Arret{true};
    catalogue::SuiviCatalogue Suivi;
    Suivi.ArretDemande = &Arret;
    EXPECT_THROW(ListerImagesJpeg(Temp / "R", {}, &Suivi), catalogue::EArretDemande);
}

// La passe de profondeur compte déjà les dossiers trouvés : sur une grande arborescence,
// elle dure, et la progression ne doit pas rester à zéro.
TEST_F(Parcours, ProgressionCompteDossiersTrouvesPuisLus) {
    Temp.CreerFichier("R/a.jpg");
    Temp.CreerFichier("R/s/b.jpg");
    Temp.CreerFichier("R/s/c.jpg");
    using Passe = catalogue::Progression::Passe;
    struct Etat {
        Passe Etape;
        std::uint64_t Trouves, Lus, Images, Total;
        bool operator==(const Etat&) const = default;
    };
    std::vector<Etat> Vus;
    catalogue::SuiviCatalogue Suivi;
    Suivi.SurProgression = [&](const catalogue::Progression& P) {
        Vus.push_back({P.Etape, P.DossiersTrouves, P.DossiersLus, P.ImagesLues, P.DossiersTotal});
    };
    ListerImagesJpeg(Temp / "R", {}, &Suivi);
    // Le total des dossiers n'est connu qu'une fois l'arbre listé.
    const std::vector<Etat> Attendus = {
        {Passe::Profondeur, 1, 0, 0, 0},
        {Passe::Profondeur, 2, 0, 0, 0},
        {Passe::Lecture, 2, 1, 1, 2},
        {Passe::Lecture, 2, 2, 3, 2},
    };
    EXPECT_TRUE(Vus == Attendus) << Vus.size() << " avis";
}

// Les séparateurs sont ceux des options, pris au début : un changement de locale pendant
// le parcours ne donne pas deux formes de dates dans un même catalogue.
TEST_F(Parcours, SeparateursDesOptionsPrisAuDebutDuParcours) {
    FixerDateModification(Temp.CreerFichier("R/a.jpg"), An2020);
    FixerDateModification(Temp.CreerFichier("R/s/b.jpg"), An2020);
    catalogue::SuiviCatalogue Suivi;
    Suivi.SurProgression = [](const catalogue::Progression& P) {
        if (P.Etape == catalogue::Progression::Passe::Lecture)
            catalogue::DefinirParametresFormat({"-", "h"});
    };
    const Textes Pendant = ListerImagesJpeg(Temp / "R", {}, &Suivi);
    EXPECT_EQ(Pendant.CSV,
              "\"\";\"a.jpg\";\"01/01/2020\";\"00:00:00\"\r\n"
              "\"s\";\"b.jpg\";\"01/01/2020\";\"00:00:00\"\r\n");

    catalogue::OptionsCatalogue Options;
    Options.Format = {".", ""};
    const Textes Donnes = ListerImagesJpeg(Temp / "R", Options);
    EXPECT_EQ(Donnes.TXT,
              "[R]\r\n"
              "  a.jpg \xE2\x80\x94 01.01.2020 000000\r\n"
              "  [s]\r\n"
              "    b.jpg \xE2\x80\x94 01.01.2020 000000\r\n");
    EXPECT_EQ(Donnes.CSV,
              "\"\";\"a.jpg\";\"01.01.2020\";\"000000\"\r\n"
              "\"s\";\"b.jpg\";\"01.01.2020\";\"000000\"\r\n");
    catalogue::DefinirParametresFormat({"/", ":"});
}

TEST(EstImageJpeg, ExtensionApresLeDernierPointDuNom) {
    struct Cas {
        const char* Nom;
        bool Attendu;
    };
    const Cas Table[] = {
        {"/p/x.jpg", true},   {"/p/x.JPG", true},   {"/p/x.Jpeg", true},     {"/p/.jpg", true},
        {"/p/x.jpe", false},  {"/p/x.jfif", false}, {"/p/x.jpg.txt", false}, {"/p/x", false},
        {"/p/x.jpg.", false}, {"/p.jpg/x", false},  {"/p/x.JPĢ", false},     {"x.jpeg", true},
        {"/p/a:b.jpg", true},
    };
    for (const Cas& C : Table) EXPECT_EQ(catalogue::EstImageJpeg(C.Nom), C.Attendu) << C.Nom;
}

TEST(TrierListe, OrdreDesNomsDansLeurDossier) {
    std::vector<std::string> Liste = {"/d/b.jpg",  "/d/A.JPG", "/d/c.jpeg", "/d/9.jpg",
                                      "/d/10.jpg", "/d/é.jpg", "/d/e.jpg",  "/d/f.jpg"};
    catalogue::TrierListe(Liste);
    EXPECT_EQ(Liste, (std::vector<std::string>{"/d/10.jpg", "/d/9.jpg", "/d/A.JPG", "/d/b.jpg",
                                               "/d/c.jpeg", "/d/e.jpg", "/d/é.jpg", "/d/f.jpg"}));
}

}  // namespace
