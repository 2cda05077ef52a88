// clicharbre-cli de bout en bout : ses sorties sont celles du moteur.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "CliEssai.h"
#include "catalogue/Catalogue.h"
#include "catalogue/dates/ParametresFormat.h"
#include "catalogue/sorties/FichierCsv.h"
#include "outils/DossierTemporaire.h"
#include "outils/FabriqueJxl.h"
#include "outils/Photos.h"
#include "outils/Processus.h"

namespace {

using tests::ExecuterProgramme;
using tests::ResultatProcessus;

using essais_cli::Cadre;
using essais_cli::Cli;

// Removes each carriage return that is directly followed by a line feed and keeps any other, so
// "a\r\nb\r" becomes "a\nb\r"; the engine's TXT text ends its lines with CRLF, while the CLI
// writes LF on standard output.
std::string SansRetoursChariot(std::string Texte) {
    std::string Resultat;
    for (std::size_t I = 0; I < Texte.size(); ++I)
        if (!(Texte[I] == '\r' && I + 1 < Texte.size() && Texte[I + 1] == '\n'))
            Resultat += Texte[I];
    return Resultat;
}

// SetUp gives the in-process engine the same "/" and ":" date separators the child uses, and
// Fuseau sets TZ to UTC for the test's lifetime, so both sides format the same instants alike.
class LigneDeCommande : public ::testing::Test {
  protected:
    void SetUp() override { catalogue::DefinirParametresFormat({"/", ":"}); }
    tests::VariableTemporaire Fuseau{"TZ", "UTC"};
    tests::DossierTemporaire Temp;
};

// The same tree goes through three CLI modes: list only, list plus CSV file, and CSV on standard
// output. Each result is compared with what ListerImagesJpeg returns in-process.
TEST_F(LigneDeCommande, ListeEtCsvDesPhotosSontCeuxDuMoteur) {
    SAUTER_SANS_PHOTOS();
    const auto [TXT, CSV, Entrees] = catalogue::ListerImagesJpeg(CLICHARBRE_PHOTOS);
    // An empty CSV would let every comparison below pass trivially.
    ASSERT_FALSE(CSV.empty());

    const ResultatProcessus Liste = Cli({CLICHARBRE_PHOTOS});
    EXPECT_EQ(Liste.CodeSortie, 0) << Liste.Erreurs;
    EXPECT_EQ(Liste.Sortie, SansRetoursChariot(TXT));
    // The child's standard error is a pipe, not a terminal, so no progress line may appear there.
    EXPECT_EQ(Liste.Erreurs, "");  // pas de progression hors d'un terminal

    const std::string Fichier = Temp / "liste.csv";
    const ResultatProcessus AvecFichier = Cli({"--csv", Fichier, CLICHARBRE_PHOTOS});
    EXPECT_EQ(AvecFichier.CodeSortie, 0) << AvecFichier.Erreurs;
    EXPECT_EQ(AvecFichier.Sortie, Liste.Sortie);
    // Cadre sets C.UTF-8, so the file must hold the CSV encoded as UTF-8, byte for byte.
    EXPECT_EQ(tests::LireFichier(Fichier), catalogue::EncoderTexteCSV(CSV, "UTF-8"));

    const ResultatProcessus CsvSurSortie = Cli({"--csv", "-", CLICHARBRE_PHOTOS});
    EXPECT_EQ(CsvSurSortie.CodeSortie, 0);
    // With "-" as the target, standard output carries the CSV itself, CRLF ends included, instead
    // of the list.
    EXPECT_EQ(CsvSurSortie.Sortie, CSV);
}

// Under LC_ALL=C the name's character has no encoding, so it is written as "?". The record starts
// at byte 0, so no marker bytes come before it in this charset.
TEST_F(LigneDeCommande, FichierCsvSelonLeJeuDeCaracteresDeLaLocale) {
    Temp.CreerFichier("R/Ж.jpg");
    const std::string Fichier = Temp / "c.csv";
    const ResultatProcessus R = ExecuterProgramme({CLICHARBRE_CLI, "--csv", Fichier, Temp / "R"},
                                                  {{"TZ", "UTC"}, {"LC_ALL", "C"}, {"LANG", ""}});
    ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs;
    const std::string Octets = tests::LireFichier(Fichier);
    EXPECT_EQ(Octets.rfind("\"?.jpg\";\"", 0), 0u) << Octets;
    EXPECT_EQ(Octets.substr(Octets.size() - 2), "\r\n");
}

// Every rejected root exits with 1, writes one French line on standard error and nothing on
// standard output. A trailing slash is dropped from the quoted path, a regular file counts as a
// missing folder, blanks alone count as empty, and a 5000-byte path is too long.
TEST_F(LigneDeCommande, ErreursDuDossierEnFrancaisAvecCode1) {
    Temp.CreerFichier("fichier");
    struct Cas {
        std::string Dossier;
        std::string Message;
    };
    const Cas Table[] = {
        {Temp / "absent/", "Le dossier \"" + Temp / "absent" + "\" est introuvable.\n"},
        {Temp / "fichier", "Le dossier \"" + Temp / "fichier" + "\" est introuvable.\n"},
        {"  ", "Le dossier racine est vide.\n"},
        {"/" + std::string(5000, 'a'), "Le chemin spécifié est trop long.\n"},
    };
    for (const Cas& C : Table) {
        const ResultatProcessus R = Cli({C.Dossier});
        EXPECT_EQ(R.CodeSortie, 1);
        EXPECT_EQ(R.Erreurs, C.Message);
        EXPECT_EQ(R.Sortie, "");
    }
}

// The parent folder does not exist, so creation fails. Only the fixed prefix and the final ".\n"
// are checked, because the reason in between comes from the system.
TEST_F(LigneDeCommande, EchecDEnregistrementDonneSonMessageEtLeCode1) {
    Temp.CreerDossier("R");
    const ResultatProcessus R = Cli({"--csv", Temp / "absent/liste.csv", Temp / "R"});
    EXPECT_EQ(R.CodeSortie, 1);
    EXPECT_EQ(R.Erreurs.rfind(
                  "Impossible de créer le fichier \"" + Temp / "absent/liste.csv" + "\". ", 0),
              0u)
        << R.Erreurs;
    EXPECT_EQ(R.Erreurs.substr(R.Erreurs.size() - 2), ".\n");
}

// Un nom dans un message s'écrit comme la liste de la même locale l'écrirait : lu dans son
// jeu (ici Latin-1), sinon en octets ; une commande n'atteint pas le terminal.
TEST_F(LigneDeCommande, NomsDesMessagesCommeDansLaListe) {
    // Ete holds the name's Latin-1 bytes and EteUtf8 the same name in UTF-8. R is what each
    // control character becomes in a message.
    Temp.CreerDossier("R");
    const std::string Ete = "\xE9t\xE9";
    const std::string EteUtf8 = "\xC3\xA9t\xC3\xA9";
    const std::string R = "\xEF\xBF\xBD";
    struct Cas {
        const char* LcAll;
        const char* Lang;
        std::string Nom;
        std::string Attendu;
    };
    // LC_ALL wins when set, and LANG applies otherwise. A Latin-1 locale re-encodes the name to
    // UTF-8 and turns 0x9B into R. Under C, an empty locale or C.UTF-8 the bytes stay as they are,
    // except that ESC and BEL are each replaced by R.
    const Cas Table[] = {
        {"fr_FR.ISO-8859-1", "", Ete, EteUtf8},
        {"", "fr_FR.ISO-8859-1", Ete, EteUtf8},
        {"", "fr_FR.ISO-8859-1", Ete + "\x9B" + "2J", EteUtf8 + R + "2J"},
        {"", "C", Ete, Ete},
        {"", "", Ete, Ete},
        {"C.UTF-8", "", Ete, Ete},
        {"C.UTF-8", "", "x\x1B]0;titre\x07", "x" + R + "]0;titre" + R},
    };
    for (const Cas& C : Table) {
        // LC_CTYPE is cleared so that only LC_ALL and LANG decide the charset.
        const tests::Environnement Variables = {
            {"TZ", "UTC"}, {"LC_ALL", C.LcAll}, {"LC_CTYPE", ""}, {"LANG", C.Lang}};
        const std::string Contexte = std::string(C.LcAll) + "|" + C.Lang + "|" + C.Nom;

        const ResultatProcessus Dossier =
            ExecuterProgramme({CLICHARBRE_CLI, Temp / C.Nom}, Variables);
        EXPECT_EQ(Dossier.CodeSortie, 1) << Contexte;
        EXPECT_EQ(Dossier.Erreurs, "Le dossier \"" + Temp / C.Attendu + "\" est introuvable.\n")
            << Contexte;

        // The CSV target lies inside a folder named C.Nom that does not exist, so the creation
        // error quotes the name too.
        const ResultatProcessus Csv = ExecuterProgramme(
            {CLICHARBRE_CLI, "--csv", Temp / (C.Nom + "/liste.csv"), Temp / "R"}, Variables);
        EXPECT_EQ(Csv.CodeSortie, 1) << Contexte;
        EXPECT_EQ(Csv.Erreurs.rfind(
                      "Impossible de créer le fichier \"" + Temp / C.Attendu + "/liste.csv\". ", 0),
                  0u)
            << Contexte << "\n"
            << Csv.Erreurs;
    }
}

// Code 2 means a usage error: the command writes a hint to run --help and prints nothing on
// standard output. Zero, negative, signed, non-numeric, empty and overflowing thread counts are
// all refused, and so are two roots.
TEST_F(LigneDeCommande, UsageAideEtVersion) {
    struct Cas {
        std::vector<std::string> Arguments;
        int Code;
    };
    const Cas Table[] = {
        {{}, 2},
        {{"--inconnue", "x"}, 2},
        {{"--annexe", "x"}, 2},
        {{"--sources", "x"}, 2},
        {{"--source=oui", "x"}, 2},
        {{"a", "b"}, 2},
        {{"--csv"}, 2},
        {{"--csv", "", "x"}, 2},
        {{"-j"}, 2},
        {{"x", "--fils"}, 2},
        {{"-j", "0", "x"}, 2},
        {{"-j", "-1", "x"}, 2},
        {{"-j", "+2", "x"}, 2},
        {{"--fils", "deux", "x"}, 2},
        {{"--fils", "4x", "x"}, 2},
        {{"--fils=", "x"}, 2},
        {{"-j", "99999999999999999999999", "x"}, 2},
        {{"--help"}, 0},
        {{"-h"}, 0},
        {{"--version"}, 0},
    };
    for (const Cas& C : Table) {
        const ResultatProcessus R = Cli(C.Arguments);
        EXPECT_EQ(R.CodeSortie, C.Code) << (C.Arguments.empty() ? "" : C.Arguments[0]);
        if (C.Code == 2) {
            EXPECT_NE(R.Erreurs.find("clicharbre-cli --help"), std::string::npos);
            EXPECT_EQ(R.Sortie, "");
        }
    }
    // La version n'est écrite qu'en tête de debian/changelog : « clicharbre (VERSION) … ».
    const std::string Journal =
        tests::LireFichier(std::string(CLICHARBRE_SOURCES) + "/debian/changelog");
    // Group 1 captures only the digits and dots between the parentheses.
    std::smatch Tete;
    ASSERT_TRUE(std::regex_search(Journal, Tete, std::regex(R"(^clicharbre \(([0-9.]+)\))")))
        << Journal.substr(0, 80);
    EXPECT_EQ(Cli({"--version"}).Sortie, "clicharbre-cli " + Tete[1].str() + "\n");
    const std::string Aide = Cli({"--help"}).Sortie;
    EXPECT_NE(Aide.find("Usage : clicharbre-cli"), std::string::npos);
    EXPECT_NE(Aide.find("-j, --fils N"), std::string::npos) << Aide;
    // The leading two spaces and the trailing space keep "--source" from matching inside
    // "--sources".
    for (const char* Option : {"--tous-formats", "--videos", "--annexes", "--source"})
        EXPECT_NE(Aide.find(std::string("  ") + Option + " "), std::string::npos) << Aide;
    // Après "--", même "--help" est un dossier.
    const ResultatProcessus Tiret = Cli({"--", "--help"});
    // The path does not exist, so this is the missing-folder error with code 1, not the help text.
    EXPECT_EQ(Tiret.CodeSortie, 1);
    EXPECT_NE(Tiret.Erreurs.find("/--help\" est introuvable."), std::string::npos) << Tiret.Erreurs;
}

// Une sortie standard qui refuse d'écrire : message et code 1, pour l'aide et la version
// comme pour la liste.
TEST_F(LigneDeCommande, SortiePleineDonneSonMessageEtLeCode1) {
    // Every write to /dev/full fails. exec replaces the shell, so the exit code is the CLI's own;
    // $0 is the program and $@ its arguments.
    Temp.CreerFichier("a.jpg", "x");
    for (const std::vector<std::string>& Arguments :
         {std::vector<std::string>{"--help"}, {"--version"}, {Temp.Chemin()}}) {
        std::vector<std::string> Commande = {"sh", "-c", "exec \"$0\" \"$@\" >/dev/full",
                                             CLICHARBRE_CLI};
        Commande.insert(Commande.end(), Arguments.begin(), Arguments.end());
        const ResultatProcessus R = ExecuterProgramme(Commande, Cadre);
        EXPECT_EQ(R.CodeSortie, 1) << Arguments[0];
        EXPECT_EQ(R.Erreurs, "Erreur d'écriture sur la sortie standard.\n") << Arguments[0];
    }
}

// Les autres formats ne sont listés qu'avec --tous-formats, à la place qu'aurait un JPEG.
TEST_F(LigneDeCommande, TousFormatsSurDemandeSeulement) {
    // None of these files holds an image, so the listed date is the modification time: 1600000000
    // s gives 13/09/2020 12:26:40 in UTC. d.txt never appears.
    Temp.CreerFichier("album/b.heic", "pas une image");
    Temp.CreerFichier("album/a.JPG", "pas une image");
    Temp.CreerFichier("album/c.png", "");
    Temp.CreerFichier("album/d.txt", "");
    for (const char* Nom : {"album/a.JPG", "album/b.heic", "album/c.png"})
        tests::FixerDateModification(Temp / Nom, 1600000000);
    const ResultatProcessus Jpeg = Cli({Temp / "album"});
    EXPECT_EQ(Jpeg.Sortie, "[album]\n  a.JPG — 13/09/2020 12:26:40\n") << Jpeg.Erreurs;
    const ResultatProcessus Tous = Cli({"--tous-formats", Temp / "album"});
    EXPECT_EQ(Tous.Sortie,
              "[album]\n  a.JPG — 13/09/2020 12:26:40\n  b.heic — 13/09/2020 12:26:40\n"
              "  c.png — 13/09/2020 12:26:40\n")
        << Tous.Erreurs;
}

// Un JPEG XL daté par sa boîte Exif compressée, listé avec --tous-formats seulement.
TEST_F(LigneDeCommande, JpegXlDateSurDemandeSeulement) {
    // Tag 36867 is the Exif original date. Its "2001:02:03 04:05:06" must win over the file time,
    // giving 03/02/2001 04:05:06.
    const tests::Octets Exif =
        tests::ContenuExifJxl(tests::BlocTiff({tests::Ascii(36867, "2001:02:03 04:05:06")}));
    tests::FixerDateModification(Temp.CreerFichier("album/a.jpg", "x"), 1600000000);
    tests::FixerDateModification(
        Temp.CreerFichier("album/b.JXL",
                          tests::TexteDe(tests::ImageJxl({tests::Boite("jxlc", tests::FluxJxl()),
                                                          tests::BoiteBrotli("Exif", Exif)}))),
        1600000000);
    EXPECT_EQ(Cli({Temp / "album"}).Sortie, "[album]\n  a.jpg — 13/09/2020 12:26:40\n");
    const ResultatProcessus Tous = Cli({"--tous-formats", Temp / "album"});
    EXPECT_EQ(Tous.Sortie,
              "[album]\n  a.jpg — 13/09/2020 12:26:40\n  b.JXL — 03/02/2001 04:05:06\n")
        << Tous.Erreurs;
}

// Les vidéos seulement avec --videos, chacune à la place qu'aurait un JPEG du même nom.
TEST_F(LigneDeCommande, VideosSurDemandeSeulement) {
    // Every file gets the same time. The order a, B, c, …, g shows that names are sorted without
    // regard to case.
    for (const char* Nom : {"album/a.JPG", "album/b.heic", "album/B.mov", "album/c.Mp4",
                            "album/d.avi", "album/e.3gp", "album/f.3g2", "album/g.m4v"})
        tests::FixerDateModification(Temp.CreerFichier(Nom, "x"), 1600000000);
    const std::string Ligne = " — 13/09/2020 12:26:40\n";
    EXPECT_EQ(Cli({Temp / "album"}).Sortie, "[album]\n  a.JPG" + Ligne);
    const ResultatProcessus Videos = Cli({"--videos", Temp / "album"});
    EXPECT_EQ(Videos.Sortie, "[album]\n  a.JPG" + Ligne + "  B.mov" + Ligne + "  c.Mp4" + Ligne +
                                 "  d.avi" + Ligne + "  e.3gp" + Ligne + "  f.3g2" + Ligne +
                                 "  g.m4v" + Ligne)
        << Videos.Erreurs;
    // The two options combine: b.heic appears only when both are given.
    EXPECT_NE(Cli({"--videos", "--tous-formats", Temp / "album"}).Sortie.find("  b.heic"),
              std::string::npos);
}

// Le nombre de fils ne change rien aux textes : un seul, quelques-uns, beaucoup.
TEST_F(LigneDeCommande, NombreDeFilsSansEffetSurLesTextes) {
    // The baseline uses the default thread count. The table covers both spellings of the option,
    // the "=" form and a count far above any real need.
    const ResultatProcessus ParDefaut = Cli({"--csv", "-", CLICHARBRE_PHOTOS});
    ASSERT_EQ(ParDefaut.CodeSortie, 0) << ParDefaut.Erreurs;
    const std::vector<std::vector<std::string>> Table = {
        {"-j", "1"}, {"--fils", "2"}, {"--fils=64"}, {"-j", "100000"}};
    for (const std::vector<std::string>& Fils : Table) {
        std::vector<std::string> Arguments = Fils;
        Arguments.insert(Arguments.end(), {"--csv", "-", CLICHARBRE_PHOTOS});
        const ResultatProcessus R = Cli(Arguments);
        EXPECT_EQ(R.CodeSortie, 0) << Fils[0] << R.Erreurs;
        EXPECT_EQ(R.Sortie, ParDefaut.Sortie) << Fils[0];
    }
}

// Sur un terminal, la ligne de progression s'affiche puis s'efface ; ailleurs rien
// (vérifié par le test des photos : erreurs vides).
TEST_F(LigneDeCommande, ProgressionSurUnTerminalSeulement) {
    SAUTER_SANS_PHOTOS();
    int Maitre = -1;
    int Esclave = -1;
    // The child's standard error becomes the slave side; the test reads everything it shows
    // through the master.
    ASSERT_EQ(openpty(&Maitre, &Esclave, nullptr, nullptr, nullptr), 0);
    const pid_t Enfant = fork();
    // Standard output goes to /dev/null so that only progress reaches the terminal. The French
    // locale makes the numbers come out grouped.
    if (Enfant == 0) {
        dup2(Esclave, STDERR_FILENO);
        const int Vide = open("/dev/null", O_WRONLY);
        dup2(Vide, STDOUT_FILENO);
        setenv("LC_ALL", "fr_FR.UTF-8", 1);
        execl(CLICHARBRE_CLI, CLICHARBRE_CLI, CLICHARBRE_PHOTOS, static_cast<char*>(nullptr));
        // Reached only if execl fails; 127 then makes the exit check below fail.
        _exit(127);
    }
    // The parent must close its copy of the slave, or reads on the master would not end when the
    // child exits.
    close(Esclave);
    std::string Terminal;
    char Tampon[4096];
    for (ssize_t N; (N = read(Maitre, Tampon, sizeof Tampon)) > 0;)
        Terminal.append(Tampon, static_cast<std::size_t>(N));
    close(Maitre);
    int Etat = 0;
    waitpid(Enfant, &Etat, 0);
    EXPECT_TRUE(WIFEXITED(Etat) && WEXITSTATUS(Etat) == 0);
    // The last four bytes return to the column start and erase the line, leaving nothing behind.
    EXPECT_EQ(Terminal.substr(Terminal.size() - 4), "\r\033[K") << Terminal;
    // Chaque ligne affichée est l'un des textes du moteur, nombres groupés en français
    // (U+202F) ; la première compte le dossier racine.
    EXPECT_EQ(Terminal.rfind("\rDossiers trouvés : 1\033[K", 0), 0u) << Terminal;
    // Groups of three digits are separated by the bytes of U+202F. For example, 1234 must appear
    // as "1", those bytes, then "234".
    const std::string Nombre = "[0-9]{1,3}(\xE2\x80\xAF[0-9]{3})*";
    const std::regex Ligne("Dossiers trouvés : " + Nombre + "|Dossiers lus : " + Nombre + " sur " +
                           Nombre + " \xE2\x80\x94 images lues : " + Nombre);
    // Each shown text lies between a carriage return and "\033[K". Debut starts at 1 to skip the
    // first carriage return, and Fin + 4 skips the three escape bytes plus the next carriage
    // return.
    for (std::size_t Debut = 1, Fin; (Fin = Terminal.find("\033[K", Debut)) != std::string::npos;
         Debut = Fin + 4) {
        const std::string Texte = Terminal.substr(Debut, Fin - Debut);
        // The final "\033[K" ends the buffer, so Fin + 3 equals its size; the empty text before it
        // is not checked.
        if (Fin + 3 < Terminal.size()) {
            EXPECT_TRUE(std::regex_match(Texte, Ligne)) << Texte;
        }
    }
}

}  // namespace
