/*
 * Tests for turning CSV text into the bytes of a character set and for writing those bytes to a
 * file that either replaces the old one whole or fails without touching it. The tests cover exact
 * encoded bytes, the character set picked from the locale variables, successful writes (replacing
 * a file, keeping it when the bytes are the same, text in pieces, permissions, links, fifos) and
 * failures checked for their exception class and message. EtatDe snapshots a tree so each failure
 * can be shown to leave it unchanged. DansUnEnfant runs calls that change the process (identity,
 * limits, working directory, signals) in a forked child and sends the outcome back through a pipe.
 * UmaskTemporaire and PetitTmpfs undo their process-wide or mount changes when their scope ends.
 */
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <locale.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "catalogue/Exceptions.h"
#include "catalogue/sorties/FichierCsv.h"
#include "catalogue/systeme/JeuDeCaracteres.h"
#include "catalogue/systeme/MessagesSysteme.h"
#include "outils/DossierTemporaire.h"

namespace {

namespace fs = std::filesystem;
using catalogue::EcrireFichierCSV;
using catalogue::EncoderTexteCSV;
using catalogue::JeuDeCaracteresUtilisateur;

// The three bytes every UTF-8 case expects at the very start of the output, even for empty text;
// no other character set gets them.
const std::string Marque = "\xEF\xBB\xBF";
// User and group id passed to setgid and setuid when DansUnEnfant drops privileges.
constexpr uid_t Personne = 65534;

// ---------------------------------------------------------------- Encodage

TEST(EncoderTexteCsv, OctetsExactsSelonLeJeu) {
    struct Cas {
        const char* Jeu;
        std::string Texte;
        std::string Attendu;
    };
    // In these rows, characters the target set cannot hold become one "?" each, while bytes that
    // are not valid UTF-8 are copied through unchanged. For example, in "\xC3\xA9\xE2\x82" under
    // ISO-8859-1, the valid pair becomes one byte, the cut-off sequence at the end is kept as is,
    // and CR LF is then added.
    const Cas Table[] = {
        {"UTF-8", "\"Noël\";\"€\"\r\n", Marque + "\"Noël\";\"€\"\r\n"},
        {"utf8", "a\r\n", Marque + "a\r\n"},
        {"UTF-8", "", Marque},
        // Octets invalides d'un nom : gardés tels quels en UTF-8.
        {"UTF-8", "\"a\xFF\xC3\";\"b\"\r\n", Marque + "\"a\xFF\xC3\";\"b\"\r\n"},
        {"ISO-8859-1", "\"été\";\"Noël\"\r\n", "\"\xE9t\xE9\";\"No\xEBl\"\r\n"},
        {"ISO-8859-1", "\"Жук\";\"€\"\r\n", "\"???\";\"?\"\r\n"},
        {"ISO-8859-1", "", ""},
        {"windows-1252", "\"€\";\"Œuvre\";\"é\"\r\n", "\"\x80\";\"\x8Cuvre\";\"\xE9\"\r\n"},
        // Hors du plan de base : un seul "?" pour la paire de substitution.
        {"windows-1252", "\"Ж\";\"Ā\";\"😀\"\r\n", "\"?\";\"?\";\"?\"\r\n"},
        {"windows-1252", "", ""},
        // Séquences invalides (un nom d'un autre jeu) : leurs propres octets, jamais "?".
        // Octet isolé, séquence tronquée, forme trop longue, demi-paire codée, séquence
        // coupée en fin de texte, nom Latin-1 entre deux caractères convertis.
        {"windows-1252",
         "a\xFF"
         "b\xC3"
         "c\r\n",
         "a\xFF"
         "b\xC3"
         "c\r\n"},
        {"windows-1252", "\xC0\xAF\r\n", "\xC0\xAF\r\n"},
        {"windows-1252", "\xED\xA0\x80\r\n", "\xED\xA0\x80\r\n"},
        {"ISO-8859-1", "\xC3\xA9\xE2\x82", "\xE9\xE2\x82\r\n"},
        {"windows-1252", "\xE9t\xE9.jpg", "\xE9t\xE9.jpg\r\n"},
        {"windows-1252", "\"€\";\"\xE9t\xE9.jpg\";\"Ж\"\r\n",
         "\"\x80\";\"\xE9t\xE9.jpg\";\"?\"\r\n"},
    };
    // EXPECT rather than ASSERT, so one run reports every failing row of the table.
    for (const Cas& C : Table)
        EXPECT_EQ(EncoderTexteCSV(C.Texte, C.Jeu), C.Attendu) << C.Jeu << " : " << C.Texte;
}

// CR LF is added only when the text does not already end with it. A lone final LF or CR still gets
// a full CR LF after it: "\"a\"\n" becomes "\"a\"\n\r\n".
TEST(EncoderTexteCsv, SeuleLaFinDuTexteRecoitCrLf) {
    struct Cas {
        std::string Texte;
        std::string Attendu;
    };
    // Un CR ou un LF seul dans un champ entre guillemets appartient au nom.
    const Cas Table[] = {
        {"\"a\"", "\"a\"\r\n"},
        {"\"a\"\r\n", "\"a\"\r\n"},
        {"\"a\"\r\n\"b\"", "\"a\"\r\n\"b\"\r\n"},
        {"\"x\ny\";\"z\rw\"\r\n", "\"x\ny\";\"z\rw\"\r\n"},
        {"\"a\"\n", "\"a\"\n\r\n"},
        {"\"a\"\r", "\"a\"\r\r\n"},
        {"\r\n\r\n", "\r\n\r\n"},
    };
    // The texts are ASCII, so the three sets produce the same bytes and differ only by the mark in
    // front for UTF-8.
    for (const char* Jeu : {"UTF-8", "ISO-8859-1", "windows-1252"}) {
        const std::string Debut = std::string(Jeu) == "UTF-8" ? Marque : "";
        for (const Cas& C : Table)
            EXPECT_EQ(EncoderTexteCSV(C.Texte, Jeu), Debut + C.Attendu) << Jeu << " : " << C.Texte;
    }
}

// La conversion se fait par blocs : aucun caractère ne doit se perdre ni se
// couper à leur jonction, quel que soit le décalage.
TEST(EncoderTexteCsv, LongTexteIdentiqueAuMorceauRepete) {
    // Each copy is 14 bytes of UTF-8 and encodes to 7 bytes. The two characters that windows-1252
    // holds each become one byte, and the two it lacks each become one "?". After 20000 copies the
    // input is 280000 bytes and the output 140000 bytes.
    const std::string Morceau = "\"é€😀Ж\";";
    const std::string MorceauEncode = "\"\xE9\x80??\";";
    // A prefix of 0, 1 or 2 bytes moves every multibyte character to a different offset relative
    // to any block boundary inside the converter.
    for (const std::string Decalage : {"", "x", "xy"}) {
        std::string Texte = Decalage;
        std::string Attendu = Decalage;
        for (int I = 0; I < 20000; ++I) {
            Texte += Morceau;
            Attendu += MorceauEncode;
        }
        Texte += "\r\n";
        Attendu += "\r\n";
        const std::string Resultat = EncoderTexteCSV(Texte, "windows-1252");
        // The size is checked first with ASSERT so a mismatch stops the loop. EXPECT_TRUE with ==
        // then avoids printing two strings of about 140 kB.
        ASSERT_EQ(Resultat.size(), Attendu.size()) << "décalage " << Decalage.size();
        EXPECT_TRUE(Resultat == Attendu) << "décalage " << Decalage.size();
    }
}

// An unknown set is refused by the encoder alone and also by the writer. The directory stays
// empty, so the check happens before any file is opened.
TEST(EncoderTexteCsv, JeuInconnuRefuseAvantToutFichier) {
    EXPECT_THROW(EncoderTexteCSV("a\r\n", "pas-un-jeu"), catalogue::EArgumentException);
    tests::DossierTemporaire Dossier;
    EXPECT_THROW(EcrireFichierCSV(Dossier / "liste.csv", "a\r\n", "pas-un-jeu"),
                 catalogue::EArgumentException);
    EXPECT_TRUE(fs::is_empty(Dossier.Chemin()));
}

// ------------------------------------------------- Jeu de la locale

bool LocaleInstallee(const char* Nom) {
    // Loading only LC_CTYPE tells whether this machine has the locale installed; the handle is
    // freed at once.
    const locale_t Locale = newlocale(LC_CTYPE_MASK, Nom, static_cast<locale_t>(nullptr));
    if (Locale == static_cast<locale_t>(nullptr)) return false;
    freelocale(Locale);
    return true;
}

// Each row sets or unsets LC_ALL, LC_CTYPE and LANG; a null pointer stands for an absent variable,
// as the failure message shows.
TEST(JeuCsvDeLaLocale, SelonLesVariablesDeLocale) {
    struct Cas {
        const char* LcAll;
        const char* LcCtype;
        const char* Lang;
        const char* Attendu;
    };
    // Unset, empty, "C" and "POSIX" give windows-1252. Any spelling of a UTF-8 suffix gives UTF-8,
    // and other known suffixes are used as written. In the row {"", "C.UTF-8", "C"}, the empty
    // LC_ALL is skipped and LC_CTYPE wins over LANG, so the result is UTF-8.
    const Cas Table[] = {
        {nullptr, nullptr, nullptr, "windows-1252"},
        {nullptr, nullptr, "", "windows-1252"},
        {nullptr, nullptr, "C", "windows-1252"},
        {nullptr, nullptr, "POSIX", "windows-1252"},
        {nullptr, nullptr, "C.UTF-8", "UTF-8"},
        {nullptr, nullptr, "C.utf8", "UTF-8"},
        {nullptr, nullptr, "fr_FR.UTF-8", "UTF-8"},
        {nullptr, nullptr, "fr_FR.utf8", "UTF-8"},
        {nullptr, nullptr, "xx_YY.utf8@euro", "UTF-8"},
        {nullptr, nullptr, "fr_FR.ISO-8859-1", "ISO-8859-1"},
        {nullptr, nullptr, "xx_YY.ISO-8859-15@euro", "ISO-8859-15"},
        // Ni installée ni suffixe, ou un suffixe qu'ICU ne connaît pas.
        {nullptr, nullptr, "xx_YY", "windows-1252"},
        {nullptr, nullptr, "xx_YY@euro", "windows-1252"},
        {nullptr, nullptr, "xx_YY.pas-un-jeu", "windows-1252"},
        // Priorités : LC_ALL, puis LC_CTYPE, puis LANG ; une valeur vide ne compte pas.
        {"C", "C.UTF-8", "fr_FR.UTF-8", "windows-1252"},
        {"fr_FR.ISO-8859-1", "C.UTF-8", "C.UTF-8", "ISO-8859-1"},
        {"", "C.UTF-8", "C", "UTF-8"},
        {nullptr, "xx_YY.ISO-8859-1", "C.UTF-8", "ISO-8859-1"},
        {nullptr, "", "C.UTF-8", "UTF-8"},
        {"", "", "", "windows-1252"},
    };
    // The three guards are declared in the loop body, so their scope is a single row of the table.
    for (const Cas& C : Table) {
        const tests::VariableTemporaire LcAll("LC_ALL", C.LcAll);
        const tests::VariableTemporaire LcCtype("LC_CTYPE", C.LcCtype);
        const tests::VariableTemporaire Lang("LANG", C.Lang);
        EXPECT_EQ(JeuDeCaracteresUtilisateur(), C.Attendu)
            << "LC_ALL=" << (C.LcAll ? C.LcAll : "(absente)")
            << " LC_CTYPE=" << (C.LcCtype ? C.LcCtype : "(absente)")
            << " LANG=" << (C.Lang ? C.Lang : "(absente)");
    }
    // Le cas du suffixe n'a de sens que pour une locale absente de la machine.
    if (LocaleInstallee("fr_FR.ISO-8859-1"))
        std::cout << "note : fr_FR.ISO-8859-1 est installée, son jeu vient de la locale\n";
}

// ---------------------------------------------------------------- Outils

// État d'une arborescence : un échec ne doit rien y changer, ni y laisser de fichier.
struct EtatEntree {
    // Type is the entry's own type taken without following links, so a symbolic link is recorded
    // as a link.
    fs::file_type Type;
    // Only the low 12 mode bits are kept: permissions plus the setuid, setgid and sticky bits.
    unsigned Mode;
    // Comparing inodes shows whether a file was replaced by a new one or left in place.
    ino_t Inode;
    // Holds the bytes of a regular file or the target text of a link; it stays empty for other
    // types.
    std::string Contenu;
    // The defaulted comparison checks all four fields, so a change of mode, inode, content or type
    // makes two snapshots differ.
    bool operator==(const EtatEntree&) const = default;
};
using Etat = std::map<std::string, EtatEntree>;

// Walks the tree without following links and uses lstat, so links are described rather than their
// targets. Keys are paths relative to the root, so two snapshots of the same tree compare by name.
// The root itself is not included.
Etat EtatDe(const std::string& Racine) {
    Etat Resultat;
    for (const fs::directory_entry& Entree : fs::recursive_directory_iterator(Racine)) {
        struct stat Infos {};
        EXPECT_EQ(lstat(Entree.path().c_str(), &Infos), 0) << Entree.path();
        EtatEntree E{Entree.symlink_status().type(), Infos.st_mode & 07777u, Infos.st_ino, {}};
        if (E.Type == fs::file_type::regular) E.Contenu = tests::LireFichier(Entree.path());
        if (E.Type == fs::file_type::symlink) E.Contenu = fs::read_symlink(Entree.path());
        // In a std::map the keys are sorted, so two snapshots compare equal whatever order the
        // directory listing returned.
        Resultat[Entree.path().lexically_relative(Racine)] = E;
    }
    return Resultat;
}

// Uses stat, which follows links; the link test relies on this to read the mode of the final
// target.
unsigned ModeDe(const std::string& Chemin) {
    struct stat Infos {};
    EXPECT_EQ(stat(Chemin.c_str(), &Infos), 0) << Chemin;
    return Infos.st_mode & 07777u;
}

void Chmod(const std::string& Chemin, mode_t Mode) {
    ASSERT_EQ(chmod(Chemin.c_str(), Mode), 0) << Chemin;
}

// Resolves any links in the temporary directory's own path, so the expected absolute path matches
// the one the error message reports. If resolution fails, the path is returned unchanged.
std::string CheminReel(const std::string& Chemin) {
    char Tampon[PATH_MAX];
    return realpath(Chemin.c_str(), Tampon) != nullptr ? Tampon : Chemin;
}

// Issue d'un appel fait dans un processus enfant : la classe et le message de
// l'exception, "aucune" sans exception.
struct Issue {
    // Holds the name given by the exception's NomClasse, or "autre" for any other std::exception,
    // "aucune" when nothing was thrown, and "erreur du test" when the test setup itself failed.
    std::string Classe;
    std::string Message;
};

std::ostream& operator<<(std::ostream& Flux, const Issue& I) {
    return Flux << I.Classe << " : " << I.Message;
}

// Un enfant isole ce qui touche au processus (identité, limites, dossier
// courant). Sans privilèges : l'enfant devient nobody, les droits s'appliquent
// alors aussi quand les tests tournent en root.
Issue DansUnEnfant(bool SansPrivileges, const std::string& DossierCourant,
                   const std::function<void()>& Action) {
    // The child sends back "class\nmessage" through this pipe. The parent reads to end of file,
    // waits for the child, and splits the text at the first newline.
    int Tube[2];
    if (pipe(Tube) != 0) return {"erreur du test", "pipe"};
    const pid_t Enfant = fork();
    if (Enfant < 0) return {"erreur du test", "fork"};
    if (Enfant == 0) {
        close(Tube[0]);
        std::string Compte;
        // The chdir happens before privileges are dropped, so relative names given to Action
        // resolve inside the prepared tree.
        if (!DossierCourant.empty() && chdir(DossierCourant.c_str()) != 0) {
            Compte = "erreur du test\nchdir";
        } else if (SansPrivileges && geteuid() == 0 &&
                   (setgroups(0, nullptr) != 0 || setgid(Personne) != 0 || setuid(Personne) != 0)) {
            Compte = "erreur du test\nsetuid";
        } else {
            try {
                Action();
                Compte = "aucune\n";
            } catch (const catalogue::Exception& E) {
                Compte = std::string(E.NomClasse()) + "\n" + E.what();
            } catch (const std::exception& E) {
                Compte = std::string("autre\n") + E.what();
            }
        }
        const char* Octets = Compte.data();
        std::size_t Reste = Compte.size();
        // Loops until every byte is written, to cope with partial writes. A failed write ends the
        // child with status 2, which the parent reports as "enfant".
        while (Reste > 0) {
            const ssize_t N = write(Tube[1], Octets, Reste);
            if (N <= 0) _exit(2);
            Octets += N;
            Reste -= static_cast<std::size_t>(N);
        }
        // _exit skips static destructors and atexit handlers, so the forked copy of the test
        // framework does not flush or report anything a second time.
        _exit(0);
    }
    // The parent must close its copy of the write end. Otherwise read would never return 0,
    // because a writer would still be open.
    close(Tube[1]);
    std::string Lu;
    char Tampon[4096];
    // Reads until end of file, which comes when the child exits, and retries reads interrupted by
    // a signal.
    for (ssize_t N; (N = read(Tube[0], Tampon, sizeof Tampon)) != 0;) {
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) break;
        Lu.append(Tampon, static_cast<std::size_t>(N));
    }
    close(Tube[0]);
    int Statut = 0;
    // waitpid is repeated only while it is interrupted by a signal.
    while (waitpid(Enfant, &Statut, 0) < 0 && errno == EINTR) {
    }
    // A non-zero exit or a death by signal is reported as a test error, not as the outcome of the
    // call.
    if (!WIFEXITED(Statut) || WEXITSTATUS(Statut) != 0) return {"erreur du test", "enfant"};
    // Only the first newline separates class from message, so a message that contains newlines is
    // kept whole.
    const std::size_t Ligne = Lu.find('\n');
    if (Ligne == std::string::npos) return {"erreur du test", Lu};
    return {Lu.substr(0, Ligne), Lu.substr(Ligne + 1)};
}

// A creation failure is expected to quote the absolute path and then add the system description
// after a full stop and a space.
std::string MessageCreation(const std::string& CheminAbsolu, const std::string& Description) {
    return "Impossible de créer le fichier \"" + CheminAbsolu + "\". " + Description;
}

std::string MessageEcriture(const std::string& Description) {
    return "Erreur d'écriture dans le flux: " + Description;
}

// Umask le temps d'une portée ; rétablie ensuite.
class UmaskTemporaire {
  public:
    // umask returns the previous mask; it is saved here and restored by the destructor. Copying is
    // deleted so that the restore happens exactly once.
    explicit UmaskTemporaire(mode_t Masque) : Ancien_(umask(Masque)) {}
    ~UmaskTemporaire() { umask(Ancien_); }
    UmaskTemporaire(const UmaskTemporaire&) = delete;
    UmaskTemporaire& operator=(const UmaskTemporaire&) = delete;

  private:
    mode_t Ancien_;
};

// Petit tmpfs monté sur un dossier, démonté à la fin de la portée.
class PetitTmpfs {
  public:
    PetitTmpfs(const std::string& Point, const char* Options) : Point_(Point) {
        // Mounting usually needs administrator rights. When it fails, Monte_ stays false and errno
        // is left for callers, who print it right after construction.
        Monte_ = mount("tmpfs", Point_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, Options) == 0;
    }
    ~PetitTmpfs() {
        // A lazy detach, so the unmount does not fail if something inside is still open.
        if (Monte_) umount2(Point_.c_str(), MNT_DETACH);
    }
    PetitTmpfs(const PetitTmpfs&) = delete;
    PetitTmpfs& operator=(const PetitTmpfs&) = delete;

    bool Monte() const { return Monte_; }
    // Remounts the same tmpfs read-only and keeps nosuid and nodev. Files already created stay
    // readable.
    bool PasserEnLectureSeule() {
        return mount("tmpfs", Point_.c_str(), "tmpfs",
                     MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

  private:
    std::string Point_;
    bool Monte_;
};

// Repeats a 50-byte ASCII row until the text reaches Octets, so the result is rounded up to whole
// rows. GrandTexte(1000) is exactly 20 rows, and 1 << 21 gives 41944 rows (2097200 bytes). The
// text always ends with CR LF.
std::string GrandTexte(std::size_t Octets) {
    std::string Texte;
    while (Texte.size() < Octets)
        Texte += "\"dossier\";\"IMG_0001.jpg\";\"01/02/2024\";\"10:11:12\"\r\n";
    return Texte;
}

// ---------------------------------------------------------------- Écriture réussie

class FichierCsv : public ::testing::Test {
  protected:
    tests::DossierTemporaire Dossier;
};

TEST_F(FichierCsv, OctetsDuJeuDonneOuDeLaLocale) {
    const std::string Texte = "\"Noël\";\"€\"";
    struct Cas {
        const char* LcAll;
        const char* Jeu;  // nul : celui de la locale
        std::string Texte;
        std::string Attendu;
    };
    // Without an explicit set, the locale decides: "C" gives windows-1252 bytes and "C.UTF-8"
    // gives the mark. Empty text becomes an empty file in windows-1252 but just the mark in UTF-8,
    // with no CR LF. An explicit set overrides the locale.
    const Cas Table[] = {
        {"C", nullptr, Texte, "\"No\xEBl\";\"\x80\"\r\n"},
        {"C.UTF-8", nullptr, Texte, Marque + Texte + "\r\n"},
        {"C", nullptr, "", ""},
        {"C.UTF-8", nullptr, "", Marque},
        {"C.UTF-8", "ISO-8859-1", Texte, "\"No\xEBl\";\"?\"\r\n"},
        {"C", "UTF-8", "", Marque},
    };
    for (const Cas& C : Table) {
        const tests::VariableTemporaire LcAll("LC_ALL", C.LcAll);
        const std::string Chemin = Dossier / "liste.csv";
        // The overload without a set reads the character set from the locale variables.
        if (C.Jeu)
            EcrireFichierCSV(Chemin, C.Texte, C.Jeu);
        else
            EcrireFichierCSV(Chemin, C.Texte);
        EXPECT_EQ(tests::LireFichier(Chemin), C.Attendu)
            << C.LcAll << " " << (C.Jeu ? C.Jeu : "") << " : " << C.Texte;
    }
}

TEST_F(FichierCsv, EnregistrerDeuxFoisRemplaceLeFichierEntier) {
    const std::string Chemin = Dossier / "liste.csv";
    EcrireFichierCSV(Chemin, GrandTexte(100000), "UTF-8");
    // Un lecteur du premier fichier le garde entier : le second le remplace d'un coup.
    const int Lecteur = open(Chemin.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(Lecteur, 0);
    EcrireFichierCSV(Chemin, "\"b\"\r\n", "UTF-8");
    EXPECT_EQ(tests::LireFichier(Chemin), Marque + "\"b\"\r\n");
    // Reading through /proc/self/fd shows that the old descriptor still sees all 100000 old bytes,
    // so the second write created a new file instead of truncating the old one.
    EXPECT_EQ(tests::LireFichier("/proc/self/fd/" + std::to_string(Lecteur)),
              Marque + GrandTexte(100000));
    close(Lecteur);
    // Exactly one entry must remain: the target, with no temporary file beside it.
    EXPECT_EQ(EtatDe(Dossier.Chemin()).size(), 1u) << "fichier temporaire resté";
}

// Les mêmes octets : le fichier reste celui qu'il était (même inode, même date) ; d'autres
// octets de même taille, ou un octet de plus, le remplacent.
TEST_F(FichierCsv, LesMemesOctetsNeSontPasReecrits) {
    const std::string Chemin = Dossier / "liste.csv";
    const std::string Texte = GrandTexte(200000);
    // 200000 bytes of text means 200003 bytes on disk with the mark.
    EcrireFichierCSV(Chemin, Texte, "UTF-8");
    struct stat Avant {};
    ASSERT_EQ(stat(Chemin.c_str(), &Avant), 0);
    EcrireFichierCSV(Chemin, Texte, "UTF-8");
    struct stat Apres {};
    ASSERT_EQ(stat(Chemin.c_str(), &Apres), 0);
    // An unchanged inode and modification time, down to the nanosecond, show the identical bytes
    // were not written again.
    EXPECT_EQ(Apres.st_ino, Avant.st_ino);
    EXPECT_EQ(Apres.st_mtim.tv_nsec, Avant.st_mtim.tv_nsec);
    EXPECT_EQ(Apres.st_mtim.tv_sec, Avant.st_mtim.tv_sec);
    std::string Autre = Texte;
    // Index size - 10 lies inside the last row, so a comparison that stopped early or only looked
    // at sizes would miss the change.
    Autre[Autre.size() - 10] = 'X';  // la même taille, un octet à la fin qui diffère
    // Three replacements: same size with one byte different, one row longer, and much shorter.
    const std::string Table[] = {Autre, Texte + "\"a\"\r\n", "\"a\"\r\n"};
    ino_t Precedent = Avant.st_ino;
    for (const std::string& Nouveau : Table) {
        EcrireFichierCSV(Chemin, Nouveau, "UTF-8");
        EXPECT_TRUE(tests::LireFichier(Chemin) == Marque + Nouveau) << Nouveau.size() << " octets";
        struct stat Remplace {};
        ASSERT_EQ(stat(Chemin.c_str(), &Remplace), 0);
        // Écrit à côté de l'ancien, encore là : jamais le même inode.
        EXPECT_NE(Remplace.st_ino, Precedent) << Nouveau.size() << " octets";
        Precedent = Remplace.st_ino;
    }
    EXPECT_EQ(EtatDe(Dossier.Chemin()).size(), 1u) << "fichier temporaire resté";
}

// ------------------------------------------------- Texte en morceaux

// Le texte coupé aux tailles données, prises en boucle (un zéro fait un morceau vide).
std::vector<std::string_view> Couper(std::string_view Texte, std::vector<std::size_t> Tailles) {
    // Cuts the text into pieces whose sizes cycle through Tailles. A size of 0 adds an empty piece
    // without using up any text. For example, "abcde" with {2, 0, 1} gives "ab", "", "c", "de".
    // The pieces point into the caller's string, which must outlive them.
    std::vector<std::string_view> Morceaux;
    for (std::size_t I = 0; !Texte.empty(); ++I) {
        // The last piece is cut short to what remains of the text.
        const std::size_t Pas = std::min(Tailles[I % Tailles.size()], Texte.size());
        Morceaux.push_back(Texte.substr(0, Pas));
        Texte.remove_prefix(Pas);
    }
    return Morceaux;
}

std::string Joindre(const std::vector<std::string_view>& Morceaux) {
    std::string Texte;
    for (const std::string_view Morceau : Morceaux) Texte += Morceau;
    return Texte;
}

// Morceaux holds views; their text must stay alive as long as the table is used.
struct CasMorceaux {
    const char* Nom;
    std::vector<std::string_view> Morceaux;
};

// The source texts are static so the string_views returned in the table stay valid after the
// function returns.
std::vector<CasMorceaux> TableDesMorceaux() {
    static const std::string Grand = GrandTexte(20000);
    static const std::string SansFin = GrandTexte(5000) + R"("dernier")";
    static const std::string Petit = GrandTexte(3000);
    // The cases cover: no pieces, only empty pieces, a final CR LF split across pieces (sometimes
    // with empty pieces between CR and LF), a lone final CR or LF, more pieces than one writev
    // call accepts, and pieces larger than 65536 bytes.
    return {
        {"aucun morceau", {}},
        {"morceaux vides seuls", {"", "", ""}},
        {"un seul octet", {"x"}},
        {"vides entre les morceaux", {"", R"("a";"b")", "", "\r\n", "", "\"c\"", ""}},
        {"CR LF final coupé", {"\"a\"\r\n\"b\"\r", "\n"}},
        {"CR LF final coupé par un vide", {"\"a\"\r", "", "\n", ""}},
        {"CR final seul", {"\"a\"\r\n", "\"b\"", "\r"}},
        {"LF final seul", {"\"a\"\r\n\"b\"", "\n"}},
        {"CR LF coupé au milieu", {"\"a\"\r", "\n\"b\"\r", "\n\"c\""}},
        {"un octet par morceau", Couper(Petit, {1})},
        {"un octet par morceau, sans CR LF final", Couper(SansFin, {1})},
        {"plus de IOV_MAX morceaux de tailles variées", Couper(Grand, {0, 1, 7, 0, 13, 2, 0, 3})},
        {"plus de IOV_MAX morceaux vides d'affilée",
         [] {
             // 3 × IOV_MAX empty views. The CR is placed after the first IOV_MAX of them and the
             // LF at the very end, so 2 × IOV_MAX empty pieces separate the two halves of the
             // final CR LF.
             std::vector<std::string_view> M(std::size_t{3} * IOV_MAX, std::string_view());
             M.insert(M.begin() + IOV_MAX, "\"a\"\r");
             M.emplace_back("\n");
             return M;
         }()},
        {"morceaux plus grands que le tampon de comparaison", Couper(Grand, {70000, 1, 65536})},
    };
}

// Quel que soit le découpage, le fichier est octet pour octet celui du texte d'un seul tenant.
TEST_F(FichierCsv, MorceauxEcritsCommeUnSeulTexte) {
    // Both files are overwritten for each case, so exactly two entries should remain at the end.
    const std::string Morceaux = Dossier / "morceaux.csv";
    const std::string Entier = Dossier / "entier.csv";
    for (const CasMorceaux& C : TableDesMorceaux()) {
        const std::string Texte = Joindre(C.Morceaux);
        // EcrireFichierAtomique is expected to write the joined bytes exactly, with no mark and no
        // CR LF added.
        catalogue::EcrireFichierAtomique(Morceaux, C.Morceaux);
        EXPECT_TRUE(tests::LireFichier(Morceaux) == Texte) << C.Nom;
        for (const char* Jeu : {"UTF-8", "windows-1252"}) {
            // The pieces and the joined text are written through the same encoder and must give
            // identical files in each set.
            EcrireFichierCSV(Morceaux, C.Morceaux, Jeu);
            EcrireFichierCSV(Entier, Texte, Jeu);
            EXPECT_TRUE(tests::LireFichier(Morceaux) == tests::LireFichier(Entier))
                << C.Nom << " en " << Jeu;
        }
    }
    EXPECT_EQ(EtatDe(Dossier.Chemin()).size(), 2u) << "fichier temporaire resté";
}

// Les mêmes octets découpés autrement : le fichier reste tel quel ; un seul octet qui
// diffère, de part et d'autre d'une frontière de morceau ou d'un bloc de lecture, le remplace.
TEST_F(FichierCsv, MorceauxComparesAuFichierEnPlace) {
    const std::string Chemin = Dossier / "liste.csv";
    const std::string Texte = GrandTexte(200000);
    // The first piece is 65533 bytes of text. With the 3-byte mark in front, it ends exactly at
    // file offset 65536.
    const std::vector<std::size_t> Tailles = {65533, 1, 0, 2, 97, 65536};
    struct stat Avant {};
    for (const std::vector<std::size_t>& Decoupe :
         std::vector<std::vector<std::size_t>>{{1}, Tailles, {Texte.size()}}) {
        EcrireFichierCSV(Chemin, Texte, "UTF-8");
        ASSERT_EQ(stat(Chemin.c_str(), &Avant), 0);
        // Identical bytes given in any split must leave the file in place.
        EcrireFichierCSV(Chemin, Couper(Texte, Decoupe), "UTF-8");
        struct stat Apres {};
        ASSERT_EQ(stat(Chemin.c_str(), &Apres), 0);
        EXPECT_EQ(Apres.st_ino, Avant.st_ino) << Decoupe.size() << " tailles";
        EXPECT_EQ(Apres.st_mtim.tv_sec, Avant.st_mtim.tv_sec);
        EXPECT_EQ(Apres.st_mtim.tv_nsec, Avant.st_mtim.tv_nsec);
    }
    // Positions dans le texte ; le fichier a trois octets de marque devant.
    for (const std::size_t Position : {std::size_t{0}, std::size_t{65532}, std::size_t{65533},
                                       std::size_t{65534}, Texte.size() - 3}) {
        std::string Autre = Texte;
        // Positions 0, 65532, 65533 and 65534 sit at file offsets 3, 65535, 65536 and 65537,
        // around the 65536 boundary. Texte.size() - 3 is the closing quote of the last row.
        Autre[Position] = 'X';
        EcrireFichierCSV(Chemin, Texte, "UTF-8");
        ASSERT_EQ(stat(Chemin.c_str(), &Avant), 0);
        EcrireFichierCSV(Chemin, Couper(Autre, Tailles), "UTF-8");
        struct stat Remplace {};
        ASSERT_EQ(stat(Chemin.c_str(), &Remplace), 0);
        // A single changed byte must make the writer replace the file, which shows up as a new
        // inode.
        EXPECT_NE(Remplace.st_ino, Avant.st_ino) << "octet " << Position;
        EXPECT_TRUE(tests::LireFichier(Chemin) == Marque + Autre) << "octet " << Position;
    }
    EXPECT_EQ(EtatDe(Dossier.Chemin()).size(), 1u) << "fichier temporaire resté";
}

// An empty handler: its only effect is that SIGALRM interrupts blocking system calls instead of
// killing the process.
void SansEffet(int /*Signal*/) {}

// Un tube lu lentement, l'écrivain interrompu sans cesse par un signal sans SA_RESTART :
// writev rend des écritures partielles ou EINTR, la suite doit reprendre au bon octet.
TEST_F(FichierCsv, MorceauxEcritsEnEntierMalgreLesInterruptions) {
    const std::string Tube = Dossier / "tube.csv";
    ASSERT_EQ(mkfifo(Tube.c_str(), 0600), 0);
    const std::string Texte = GrandTexte(1 << 21);
    // Runs in a child because it installs a signal handler and an interval timer for the whole
    // process.
    const Issue Resultat = DansUnEnfant(false, {}, [&] {
        // Opening the read end non-blocking succeeds with no writer yet, so the writer's later
        // open finds a reader already there.
        const int Lecteur = open(Tube.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (Lecteur < 0) throw std::runtime_error("open");
        sigset_t Alarme;
        sigemptyset(&Alarme);
        sigaddset(&Alarme, SIGALRM);
        // Le lecteur ne reçoit jamais le signal : il hérite du masque.
        pthread_sigmask(SIG_BLOCK, &Alarme, nullptr);
        std::string Lu;
        std::atomic<bool> EcrivainParti = false;
        std::thread Lecture([&] {
            std::array<char, 4096> Tampon{};
            for (;;) {
                // The read end is non-blocking: an empty pipe with a writer gives -1, and 0 means
                // no writer at all. Pausing 50 µs between reads keeps the pipe full, so writev
                // often writes only part of its data.
                const ssize_t N = read(Lecteur, Tampon.data(), Tampon.size());
                if (N > 0) Lu.append(Tampon.data(), static_cast<std::size_t>(N));
                // Zéro : aucun écrivain, pas encore là ou déjà parti.
                if (N == 0 && (!Lu.empty() || EcrivainParti)) break;
                usleep(50);
            }
        });
        // Only the writing thread takes the alarm; the signal mask was set before the reader
        // thread was created.
        pthread_sigmask(SIG_UNBLOCK, &Alarme, nullptr);
        struct sigaction Action {};
        Action.sa_handler = SansEffet;  // sans SA_RESTART
        sigaction(SIGALRM, &Action, nullptr);
        // The first alarm comes after 200 µs and then one every 200 µs, throughout the write.
        const itimerval Frequence{{0, 200}, {0, 200}};
        setitimer(ITIMER_REAL, &Frequence, nullptr);
        std::exception_ptr Erreur;
        try {
            // A text of about 2 MB in pieces of 100000, 0, 1 and 3000 bytes. Some pieces are
            // empty, so resuming from a byte count must skip them correctly.
            catalogue::EcrireFichierAtomique(Tube, Couper(Texte, {100000, 0, 1, 3000}));
        } catch (...) {
            Erreur = std::current_exception();
        }
        // The timer is stopped before joining, so later calls are not interrupted.
        const itimerval Arret{};
        setitimer(ITIMER_REAL, &Arret, nullptr);
        // Set only after the writer returns, so the reader stops even if an error left it with no
        // data.
        EcrivainParti = true;
        Lecture.join();
        close(Lecteur);
        if (Erreur) std::rethrow_exception(Erreur);
        if (Lu != Texte) throw std::runtime_error("octets reçus différents");
    });
    EXPECT_EQ(Resultat.Classe, "aucune") << Resultat;
}

TEST_F(FichierCsv, NouveauFichierSelonLUmask) {
    // A new file gets 0666 minus the umask: 022 gives 0644 and 027 gives 0640.
    const std::tuple<mode_t, unsigned> Table[] = {{022, 0644}, {077, 0600}, {0, 0666}, {027, 0640}};
    for (const auto& [Masque, Attendu] : Table) {
        const UmaskTemporaire Umask(Masque);
        const std::string Chemin = Dossier / ("umask" + std::to_string(Masque) + ".csv");
        EcrireFichierCSV(Chemin, "a\r\n", "UTF-8");
        EXPECT_EQ(ModeDe(Chemin), Attendu) << "umask " << std::oct << Masque;
    }
}

TEST_F(FichierCsv, FichierRemplaceGardeSesDroits) {
    // Umask stricte : les droits viennent du fichier remplacé, pas d'elle.
    const UmaskTemporaire Umask(077);
    for (const unsigned Mode : {0664u, 0640u, 0604u, 0600u}) {
        const std::string Chemin = Dossier.CreerFichier("droits.csv", "ancien\r\n");
        Chmod(Chemin, static_cast<mode_t>(Mode));
        EcrireFichierCSV(Chemin, "nouveau\r\n", "UTF-8");
        EXPECT_EQ(ModeDe(Chemin), Mode) << std::oct << Mode;
        EXPECT_EQ(tests::LireFichier(Chemin), Marque + "nouveau\r\n");
    }
}

TEST_F(FichierCsv, EcrireParUnLienRemplaceSaCible) {
    // The target file's mode is set to 0640 so the test can check the write keeps it.
    const std::string Vrai = Dossier.CreerFichier("cible/vrai.csv", "ancien\r\n");
    Chmod(Vrai, 0640);
    // Chaîne de liens relatifs, chacun lu depuis son propre dossier.
    Dossier.CreerLien("liens/a.csv", "../cible/vrai.csv");
    // b.csv points to liens/a.csv, which points to ../cible/vrai.csv. That target is read from
    // liens/, so it reaches cible/vrai.csv.
    const std::string Lien = Dossier.CreerLien("b.csv", "liens/a.csv");
    EcrireFichierCSV(Lien, "nouveau\r\n", "UTF-8");
    EXPECT_EQ(tests::LireFichier(Vrai), Marque + "nouveau\r\n");
    EXPECT_EQ(ModeDe(Vrai), 0640u);
    const Etat Apres = EtatDe(Dossier.Chemin());
    // The five entries are cible, cible/vrai.csv, liens, liens/a.csv and b.csv. Both links keep
    // their target text, so only the final file was replaced.
    EXPECT_EQ(Apres.size(), 5u) << "fichier temporaire resté";
    EXPECT_EQ(Apres.at("b.csv").Type, fs::file_type::symlink);
    EXPECT_EQ(Apres.at("b.csv").Contenu, "liens/a.csv");
    EXPECT_EQ(Apres.at("liens/a.csv").Contenu, "../cible/vrai.csv");

    // Un lien sans cible : le fichier est créé là où il mène.
    const std::string Pendant = Dossier.CreerLien("pendant.csv", "cible/neuf.csv");
    // The link has no target yet. The file is created at cible/neuf.csv and the link itself is
    // left in place.
    EcrireFichierCSV(Pendant, "neuf\r\n", "UTF-8");
    EXPECT_EQ(tests::LireFichier(Dossier / "cible/neuf.csv"), Marque + "neuf\r\n");
    EXPECT_TRUE(fs::is_symlink(Pendant));
}

TEST_F(FichierCsv, TubeOuPeripheriqueRecoitLesOctetsSansEtreRemplace) {
    const std::string Tube = Dossier / "tube.csv";
    ASSERT_EQ(mkfifo(Tube.c_str(), 0600), 0);
    // The non-blocking reader is opened first, so the writer finds a reader on the fifo.
    const int Lecteur = open(Tube.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(Lecteur, 0);
    EcrireFichierCSV(Tube, "\"é\"", "ISO-8859-1");
    char Tampon[16];
    const ssize_t Lus = read(Lecteur, Tampon, sizeof Tampon);
    close(Lecteur);
    // A failed read counts as zero bytes. The expected 4 bytes are the quoted character in
    // ISO-8859-1 followed by CR LF.
    EXPECT_EQ(std::string(Tampon, static_cast<std::size_t>(std::max<ssize_t>(Lus, 0))),
              "\"\xE9\"\r\n");
    // The fifo must still be a fifo and stay the only entry: its bytes were written into it, not
    // into a file put in its place.
    EXPECT_EQ(fs::symlink_status(Tube).type(), fs::file_type::fifo);
    EXPECT_EQ(EtatDe(Dossier.Chemin()).size(), 1u);
}

// ---------------------------------------------------------------- Échecs

struct CasEchec {
    const char* Nom;
    // True for cases that rely on permissions, because root would pass those checks anyway.
    bool SansPrivileges;
    // Prépare l'arborescence, rend le nom à écrire (relatif au dossier).
    std::function<std::string(const tests::DossierTemporaire&)> Preparer;
    // Expected system description, which MessageCreation places after the absolute path.
    const char* Description;
};

// Nom relatif, dossier courant dans l'arborescence : le message donne le chemin absolu.
void VerifierEchecCreation(const CasEchec& C) {
    tests::DossierTemporaire Dossier;
    // 0755 lets the unprivileged child enter the tree and chdir into it.
    Chmod(Dossier.Chemin(), 0755);  // nobody doit pouvoir y entrer
    const std::string Relatif = C.Preparer(Dossier);
    // The snapshot is taken after preparation, so only changes made by the write itself count.
    const Etat Avant = EtatDe(Dossier.Chemin());
    const Issue Resultat = DansUnEnfant(C.SansPrivileges, Dossier.Chemin(), [&] {
        EcrireFichierCSV(Relatif, GrandTexte(1000), "windows-1252");
    });
    EXPECT_EQ(Resultat.Classe, "EFCreateError") << C.Nom << " : " << Resultat;
    // The relative name is appended as written to the resolved root, which gives the absolute path
    // the message must contain.
    EXPECT_EQ(Resultat.Message,
              MessageCreation(CheminReel(Dossier.Chemin()) + "/" + Relatif, C.Description))
        << C.Nom;
    EXPECT_EQ(EtatDe(Dossier.Chemin()), Avant) << C.Nom << " : arborescence changée";
}

TEST(FichierCsvEchec, CreationImpossible) {
    const std::string Ancien = "\"ancien\"\r\n";
    // A writable file in a directory without write permission is still refused, and so is a
    // read-only file in a directory that anyone can write to.
    const CasEchec Table[] = {
        {"dossier sans droit d'écriture, fichier existant modifiable", true,
         [&](const tests::DossierTemporaire& D) {
             const std::string F = D.CreerFichier("protege/liste.csv", Ancien);
             Chmod(F, 0666);
             Chmod(D / "protege", 0555);
             return std::string("protege/liste.csv");
         },
         "Accès refusé"},
        {"dossier sans droit d'écriture, nouveau fichier", true,
         [&](const tests::DossierTemporaire& D) {
             D.CreerFichier("protege/autre.csv", Ancien);
             Chmod(D / "protege", 0555);
             return std::string("protege/liste.csv");
         },
         "Accès refusé"},
        {"fichier existant en lecture seule", true,
         [&](const tests::DossierTemporaire& D) {
             const std::string F = D.CreerFichier("ouvert/liste.csv", Ancien);
             Chmod(F, 0444);
             Chmod(D / "ouvert", 0777);
             return std::string("ouvert/liste.csv");
         },
         "Accès refusé"},
        {"dossier manquant", false,
         [&](const tests::DossierTemporaire& D) {
             D.CreerFichier("temoin.csv", Ancien);
             return std::string("manque/liste.csv");
         },
         "Le chemin d'accès spécifié est introuvable"},
        {"chemin à travers un fichier", false,
         [&](const tests::DossierTemporaire& D) {
             D.CreerFichier("fichier.txt", Ancien);
             return std::string("fichier.txt/liste.csv");
         },
         "Le chemin d'accès spécifié est introuvable"},
        {"cible qui est un dossier", false,
         [&](const tests::DossierTemporaire& D) {
             D.CreerFichier("liste.csv/dedans.txt", Ancien);
             return std::string("liste.csv");
         },
         "Accès refusé"},
        {"nom trop long", false,
         [&](const tests::DossierTemporaire& D) {
             D.CreerFichier("temoin.csv", Ancien);
             // A single name of 304 characters.
             return std::string(300, 'n') + ".csv";
         },
         "Le nom de fichier ou l'extension est trop long"},
        {"boucle de liens", false,
         [&](const tests::DossierTemporaire& D) {
             D.CreerLien("a.csv", "b.csv");
             D.CreerLien("b.csv", "a.csv");
             return std::string("a.csv");
         },
         "Le nom du fichier ne peut pas être résolu par le système"},
        {"tube sans lecteur", false,
         [&](const tests::DossierTemporaire& D) {
             // A fifo with no reader. The write is expected to fail with the "device not ready"
             // description rather than wait for a reader.
             EXPECT_EQ(mkfifo((D / "tube.csv").c_str(), 0666), 0);
             return std::string("tube.csv");
         },
         "Le périphérique n'est pas prêt"},
    };
    for (const CasEchec& C : Table) VerifierEchecCreation(C);
}

TEST(FichierCsvEchec, MessageAvecCheminAbsoluDepuisUnNomRelatif) {
    tests::DossierTemporaire Dossier;
    Dossier.CreerDossier("sous");
    const Issue Resultat = DansUnEnfant(false, Dossier / "sous", [] {
        // Expected in the message as root/manque/liste.csv. The path is cleaned lexically: "." and
        // the double slash are dropped, ".." leaves sous, and x/.. cancels out. This works even
        // though manque does not exist and cannot be resolved on disk.
        EcrireFichierCSV("./../manque//x/../liste.csv", "a\r\n", "UTF-8");
    });
    EXPECT_EQ(Resultat.Message, MessageCreation(CheminReel(Dossier.Chemin()) + "/manque/liste.csv",
                                                "Le chemin d'accès spécifié est introuvable"));
}

TEST(FichierCsvEchec, SystemeDeFichiersEnLectureSeule) {
    tests::DossierTemporaire Dossier;
    const std::string Point = Dossier.CreerDossier("montage");
    // A 64 kB tmpfs, mounted only if the process has the rights to mount it.
    PetitTmpfs Montage(Point, "size=64k,mode=0755");
    if (!Montage.Monte()) GTEST_SKIP() << "montage d'un tmpfs refusé : " << std::strerror(errno);
    Dossier.CreerFichier("montage/liste.csv", "ancien\r\n");
    ASSERT_TRUE(Montage.PasserEnLectureSeule()) << std::strerror(errno);
    const Etat Avant = EtatDe(Dossier.Chemin());
    // Both an existing file and a new name must fail at creation with the write-protected
    // description.
    for (const char* Nom : {"liste.csv", "nouveau.csv"}) {
        const std::string Chemin = Point + "/" + Nom;
        try {
            EcrireFichierCSV(Chemin, "a\r\n", "UTF-8");
            ADD_FAILURE() << Nom << " : aucune erreur";
        } catch (const catalogue::EFCreateError& E) {
            EXPECT_EQ(std::string(E.what()), MessageCreation(CheminReel(Point) + "/" + Nom,
                                                             "Le support est protégé en écriture"));
        }
    }
    // The snapshot includes the mounted tmpfs, so the old file inside it must also be unchanged.
    EXPECT_EQ(EtatDe(Dossier.Chemin()), Avant);
}

// Échec pendant l'écriture d'un fichier déjà créé.
void VerifierEchecEcriture(const tests::DossierTemporaire& Dossier, const std::string& Chemin,
                           const std::function<void()>& Action, const std::string& Description) {
    const Etat Avant = EtatDe(Dossier.Chemin());
    // Runs in a child without changing directory or user, so RLIMIT_FSIZE and ignoring SIGXFSZ
    // apply only there.
    const Issue Resultat = DansUnEnfant(false, {}, Action);
    EXPECT_EQ(Resultat.Classe, "EWriteError") << Resultat;
    EXPECT_EQ(Resultat.Message, MessageEcriture(Description)) << Chemin;
    EXPECT_EQ(EtatDe(Dossier.Chemin()), Avant) << "arborescence changée";
}

// Le texte dépasse la taille de fichier permise au processus : write échoue
// après un début d'écriture partielle (EFBIG).
void VerifierLimiteDeTaille(const tests::DossierTemporaire& Dossier) {
    const std::string Chemin = Dossier.CreerFichier("limite/liste.csv", "ancien\r\n");
    VerifierEchecEcriture(
        Dossier, Chemin,
        [&] {
            // By default, going past the file size limit sends SIGXFSZ, which kills the process.
            // Ignoring it makes the write fail with EFBIG instead.
            signal(SIGXFSZ, SIG_IGN);
            // 16384 bytes is far below the 200000 bytes of text, so the write fails after a
            // partial write.
            const rlimit Limite{16384, 16384};
            if (setrlimit(RLIMIT_FSIZE, &Limite) != 0) throw std::runtime_error("setrlimit");
            EcrireFichierCSV(Chemin, GrandTexte(200000), "UTF-8");
        },
        "La taille du fichier dépasse la limite autorisée et ne peut pas être enregistrée");
}

TEST(FichierCsvEchec, DisquePlein) {
    tests::DossierTemporaire Dossier;
    const std::string Point = Dossier.CreerDossier("montage");
    // 64 kB of space against 300000 bytes of text, so the write runs out of space.
    PetitTmpfs Montage(Point, "size=64k,mode=0755");
    if (!Montage.Monte()) {
        // errno still holds the mount failure, because nothing has run since the PetitTmpfs
        // constructor.
        std::cout << "note : montage d'un tmpfs refusé (" << std::strerror(errno)
                  << "), défaut injecté par RLIMIT_FSIZE à la place\n";
        VerifierLimiteDeTaille(Dossier);
        return;
    }
    const std::string Chemin = Dossier.CreerFichier("montage/liste.csv", "ancien\r\n");
    // The existing file and, in the next call, a new name must both leave the tree unchanged.
    // Chemin is passed to the second call only to label its message.
    VerifierEchecEcriture(
        Dossier, Chemin, [&] { EcrireFichierCSV(Chemin, GrandTexte(300000), "UTF-8"); },
        "Espace insuffisant sur le disque");
    // Nouveau fichier sur le même disque plein : rien ne reste.
    VerifierEchecEcriture(
        Dossier, Chemin,
        [&] { EcrireFichierCSV(Point + "/nouveau.csv", GrandTexte(300000), "UTF-8"); },
        "Espace insuffisant sur le disque");
}

TEST(FichierCsvEchec, LimiteDeTailleDeFichier) {
    tests::DossierTemporaire Dossier;
    VerifierLimiteDeTaille(Dossier);
}

TEST(FichierCsvEchec, PeripheriquePlein) {
    struct stat Infos {};
    // Writes to /dev/full always fail for lack of space. The test is skipped if it is missing or
    // not a character device.
    if (stat("/dev/full", &Infos) != 0 || !S_ISCHR(Infos.st_mode))
        GTEST_SKIP() << "pas de /dev/full sur cette machine";
    try {
        // Runs in the test process itself; only the exception and the device node are checked.
        EcrireFichierCSV("/dev/full", "a\r\n", "UTF-8");
        ADD_FAILURE() << "aucune erreur";
    } catch (const catalogue::EWriteError& E) {
        EXPECT_EQ(std::string(E.what()), MessageEcriture("Espace insuffisant sur le disque"));
    }
    struct stat Apres {};
    ASSERT_EQ(lstat("/dev/full", &Apres), 0);
    EXPECT_TRUE(S_ISCHR(Apres.st_mode)) << "/dev/full remplacé";
    // The same device number shows that /dev/full was written in place, not replaced by a new
    // file.
    EXPECT_EQ(Apres.st_rdev, Infos.st_rdev);
}

// ---------------------------------------------------------------- Messages

TEST(MessagesSystemeCsv, ChaqueCodeAttenduALibelleSansPointFinal) {
    // Each errno the file code can meet must have a non-empty description without a final full
    // stop, because messages add their own full stop before it. None may fall back to the unknown
    // text.
    for (const int Code : {EACCES, EPERM, ENOENT, ENOTDIR, EROFS, ENOSPC, EDQUOT, EISDIR,
                           ENAMETOOLONG, EEXIST, EIO, EFBIG, ELOOP, EMFILE, ENFILE, ETXTBSY}) {
        const std::string Texte = catalogue::DescriptionErreurSysteme(Code);
        EXPECT_FALSE(Texte.empty()) << Code;
        EXPECT_NE(Texte.back(), '.') << Texte;
        EXPECT_EQ(Texte.find("inconnue"), std::string::npos) << Code << " : " << Texte;
    }
    // An unknown code gets a fallback description that includes the number.
    EXPECT_EQ(catalogue::DescriptionErreurSysteme(98765), "Erreur système inconnue (code 98765)");
}

}  // namespace
