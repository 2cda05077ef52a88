// Ce qui peut arriver à la base de l'index ou à son dossier ne change ni ne fait échouer un
// parcours : ses textes sont ceux d'un parcours sans index, et rien n'est suivi hors du dossier.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "outils/DossierTemporaire.h"
#include "outils/EssaisIndex.h"
#include "outils/Photos.h"
#include "outils/Processus.h"

namespace {

namespace fs = std::filesystem;
using tests::ParcourirAvecIndex;
using tests::TextesDe;

// The user id that DonnerANobody hands files to with lchown when the test runs as root.
constexpr uid_t Nobody = 65534;

// Checks the effective user id, because root ignores permission bits and the read-only and
// foreign-owner cases have to run as another user.
bool EnRoot() { return geteuid() == 0; }

// Une base faite par un vrai parcours de Racine.
void FaireUneBase(const std::string& Racine, const std::string& Base) {
    // Waits for the clock to tick first, because a file changed in the same tick as a run is read
    // but not recorded, and the base would then lack the photos just copied.
    tests::AttendreLHorloge();
    ASSERT_GT(ParcourirAvecIndex(Racine, Base).Ouverts, 0);
    ASSERT_TRUE(fs::is_regular_file(Base));
}

// The fixed seed 7 gives the same bytes on every run. The in|out open overwrites without
// truncating, and when the file does not exist the out-only open creates it. Writing Combien bytes
// from Depuis leaves earlier bytes untouched.
void EcrireAuHasard(const std::string& Chemin, std::uintmax_t Depuis, std::size_t Combien) {
    std::mt19937 Hasard(7);
    std::string Octets(Combien, '\0');
    for (char& C : Octets) C = static_cast<char>(Hasard());
    std::fstream Fichier(Chemin, std::ios::in | std::ios::out | std::ios::binary);
    if (!Fichier) Fichier.open(Chemin, std::ios::out | std::ios::binary);
    Fichier.seekp(static_cast<std::streamoff>(Depuis));
    Fichier.write(Octets.data(), static_cast<std::streamsize>(Octets.size()));
}

// Donne le dossier et ce qu'il contient à nobody : l'identité sous laquelle le cas tourne
// quand le test est root, que les droits n'arrêtent pas.
void DonnerANobody(const std::string& Chemin) {
    // Outside root this does nothing. lchown and symlink_status change a link itself rather than
    // its target, and a link to a directory is not descended into.
    if (!EnRoot()) return;
    ASSERT_EQ(lchown(Chemin.c_str(), Nobody, Nobody), 0);
    if (fs::is_directory(fs::symlink_status(Chemin)))
        for (const auto& Entree : fs::recursive_directory_iterator(Chemin)) {
            ASSERT_EQ(lchown(Entree.path().c_str(), Nobody, Nobody), 0);
        }
}

// Ce qu'un cas prépare : le chemin de l'index à donner au parcours, et ce qu'il vérifie après.
struct Preparation {
    std::string Base;
    // Defaults to a check that does nothing, so a case can return Preparation{Base}.
    std::function<void()> Verifier = [] {};
};

// The flags are set by position after Preparer, in the order CommeNobody, DisquePlein, BaseNeuve.
// For example, "false, false, true" sets only BaseNeuve.
struct Faute {
    const char* Nom;
    std::function<Preparation(const tests::DossierTemporaire& Temp, const std::string& Racine)>
        Preparer;
    // Le parcours tourne sous nobody quand le test est root (droits, propriétaire).
    bool CommeNobody = false;
    // Le parcours tourne dans un enfant dont les fichiers ne peuvent grossir.
    bool DisquePlein = false;
    // Une base neuve remplace l'abîmée : le parcours suivant n'ouvre rien.
    bool BaseNeuve = false;
};

// Une base tenue par un autre, au milieu d'une transaction d'écriture, le temps d'un cas.
class VerrouDEcriture {
  public:
    explicit VerrouDEcriture(const std::string& Base) {
        EXPECT_EQ(sqlite3_open(Base.c_str(), &Connexion_), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once, and the uncommitted DELETE keeps it held.
        // Other connections see a locked base until the destructor runs.
        EXPECT_EQ(sqlite3_exec(Connexion_, "BEGIN IMMEDIATE; DELETE FROM dossiers_v2;", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
    }
    ~VerrouDEcriture() {
        // Rolling back means the emptied table is never committed, so the base keeps its rows.
        sqlite3_exec(Connexion_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(Connexion_);
    }
    // Not copyable, so a case shares it through a shared_ptr to keep the lock alive.
    VerrouDEcriture(const VerrouDEcriture&) = delete;
    VerrouDEcriture& operator=(const VerrouDEcriture&) = delete;

  private:
    sqlite3* Connexion_ = nullptr;
};

// Holds the content and the size, so any write to the file between two calls shows up as a
// difference.
std::string Empreinte(const std::string& Chemin) {
    return tests::LireFichier(Chemin) + "|" + std::to_string(fs::file_size(Chemin));
}

const std::vector<Faute> Fautes = {
    {"base abîmée au milieu",
     [](const tests::DossierTemporaire& Temp, const std::string& Racine) {
         const std::string Base = Temp / "cache/index.sqlite";
         FaireUneBase(Racine, Base);
         // Keeps the first 4096 bytes, which hold the SQLite file header, and scrambles everything
         // after them without changing the size.
         EcrireAuHasard(Base, 4096, fs::file_size(Base) - 4096);
         return Preparation{Base};
     },
     false, false, true},
    {"base tronquée",
     [](const tests::DossierTemporaire& Temp, const std::string& Racine) {
         const std::string Base = Temp / "cache/index.sqlite";
         FaireUneBase(Racine, Base);
         // Cuts the file to 4196 bytes, so the header survives but the pages it describes are
         // gone.
         fs::resize_file(Base, 4096 + 100);
         return Preparation{Base};
     },
     false, false, true},
    {"base remplie d'octets au hasard",
     [](const tests::DossierTemporaire& Temp, const std::string&) {
         const std::string Base = Temp.CreerDossier("cache") + "/index.sqlite";
         // With no file yet, the fallback open creates it, filled with 65536 random bytes from
         // offset 0.
         EcrireAuHasard(Base, 0, 65536);
         return Preparation{Base};
     },
     false, false, true},
    {"base vide",
     [](const tests::DossierTemporaire& Temp, const std::string&) {
         return Preparation{Temp.CreerFichier("cache/index.sqlite")};
     },
     false, false, true},
    {"base verrouillée par une écriture d'un autre",
     [](const tests::DossierTemporaire& Temp, const std::string& Racine) {
         const std::string Base = Temp / "cache/index.sqlite";
         FaireUneBase(Racine, Base);
         auto Verrou = std::make_shared<VerrouDEcriture>(Base);
         // The lambda does nothing, but it owns the lock. The lock is held through the run and
         // released only when Prete is reset.
         return Preparation{Base, [Verrou] {}};
     }},
    {"base en lecture seule",
     [](const tests::DossierTemporaire& Temp, const std::string& Racine) {
         const std::string Dossier = Temp.CreerDossier("cache");
         const std::string Base = Dossier + "/index.sqlite";
         FaireUneBase(Racine, Base);
         // Root would write through these modes, so the directory goes to nobody and the case runs
         // under that identity.
         DonnerANobody(Dossier);
         chmod(Base.c_str(), 0444);
         chmod(Dossier.c_str(), 0555);
         const std::string Avant = Empreinte(Base);
         return Preparation{Base, [Base, Avant, Dossier] {
                                EXPECT_EQ(Empreinte(Base), Avant);
                                // Gives write permission back to the directory so its entries can
                                // be removed afterwards.
                                chmod(Dossier.c_str(), 0755);
                            }};
     },
     true},
    {"disque plein",
     [](const tests::DossierTemporaire& Temp, const std::string&) {
         // Nothing is prepared here. The limit set in the child means any attempt to grow a file
         // past 4096 bytes fails.
         return Preparation{Temp / "cache/index.sqlite"};
     },
     false, true},
    {"un dossier à la place de la base",
     [](const tests::DossierTemporaire& Temp, const std::string&) {
         const std::string Base = Temp.CreerDossier("cache/index.sqlite");
         // The directory must still be empty afterwards: nothing is written inside it.
         return Preparation{Base, [Base] { EXPECT_TRUE(fs::is_empty(Base)); }};
     }},
    {"un lien à la place de la base",
     [](const tests::DossierTemporaire& Temp, const std::string& Racine) {
         const std::string Cible = Temp / "ailleurs/index.sqlite";
         FaireUneBase(Racine, Cible);
         const std::string Base = Temp.CreerLien("cache/index.sqlite", Cible);
         const std::string Avant = Empreinte(Cible);
         // The target of the link must stay byte for byte the same, so the link was not written
         // through.
         return Preparation{Base, [Cible, Avant] { EXPECT_EQ(Empreinte(Cible), Avant); }};
     }},
    {"un lien à la place du dossier de la base",
     [](const tests::DossierTemporaire& Temp, const std::string&) {
         const std::string Cible = Temp.CreerDossier("ailleurs");
         Temp.CreerLien("cache", Cible);
         // The directory the link points to must still be empty afterwards.
         return Preparation{Temp / "cache/index.sqlite",
                            [Cible] { EXPECT_TRUE(fs::is_empty(Cible)); }};
     }},
    {"un dossier de cache impossible à créer",
     [](const tests::DossierTemporaire& Temp, const std::string&) {
         Temp.CreerFichier("fichier");
         // A regular file stands where a directory is needed, so the cache directory cannot be
         // created.
         return Preparation{Temp / "fichier/cache/index.sqlite"};
     }},
    {"un dossier de cache d'un autre utilisateur",
     [](const tests::DossierTemporaire& Temp, const std::string&) {
         // Sans root, la racine du système appartient à un autre ; en root, nobody prend le
         // dossier.
         const std::string Dossier = EnRoot() ? Temp.CreerDossier("cache") : std::string("/");
         if (EnRoot()) {
             EXPECT_EQ(chown(Dossier.c_str(), Nobody, Nobody), 0);
         }
         // Avoids a doubled slash when the directory is the system root.
         const std::string Base = (Dossier == "/" ? "" : Dossier) + "/clicharbre-index.sqlite";
         return Preparation{Base, [Base] { EXPECT_FALSE(fs::exists(Base)); }};
     }},
    {"un dossier de cache que d'autres peuvent écrire",
     [](const tests::DossierTemporaire& Temp, const std::string&) {
         const std::string Dossier = Temp.CreerDossier("cache");
         // Mode 0777 makes the directory writable by others, and the verifier requires that no
         // base is created in it.
         chmod(Dossier.c_str(), 0777);
         const std::string Base = Dossier + "/index.sqlite";
         return Preparation{Base, [Base] { EXPECT_FALSE(fs::exists(Base)); }};
     }},
};

// Le parcours avec index dans un enfant : sous nobody, ou les fichiers bornés à 4 Kio.
std::string ParcourirDansUnEnfant(const std::string& Racine, const std::string& Base,
                                  const Faute& Cas) {
    const auto Parcours = [&] {
        if (Cas.DisquePlein) {
            // With SIGXFSZ ignored, an oversized write fails with an error instead of killing the
            // child. The limit applies only inside the child.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit Limite{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &Limite);
        }
        return TextesDe(ParcourirAvecIndex(Racine, Base));
    };
    const tests::ResultatProcessus R =
        Cas.CommeNobody ? tests::ExecuterCommeNobody(Parcours) : tests::ExecuterFonction(Parcours);
    // The child must exit with 0 and write nothing to its error output.
    EXPECT_EQ(R.CodeSortie, 0) << R.Erreurs;
    EXPECT_EQ(R.Erreurs, "");
    return R.Sortie;
}

TEST(IndexFautes, AucuneNeChangeNiNArreteLeParcours) {
    SAUTER_SANS_PHOTOS();
    for (const Faute& Cas : Fautes) {
        SCOPED_TRACE(Cas.Nom);
        tests::DossierTemporaire Temp;
        // Opens the temporary directory so that, in cases run as nobody, the tree and the cache
        // under it can be reached.
        chmod(Temp.Chemin().c_str(), 0755);
        const std::string Racine = Temp.CreerDossier("arbre");
        tests::CopierLesPhotos(Racine);
        // The expected texts come from a run with an empty base path, which means no index.
        const std::string Attendu = TextesDe(ParcourirAvecIndex(Racine, ""));
        Preparation Prete = Cas.Preparer(Temp, Racine);
        tests::AttendreLHorloge();
        if (Cas.CommeNobody || Cas.DisquePlein) {
            EXPECT_EQ(ParcourirDansUnEnfant(Racine, Prete.Base, Cas), Attendu);
        } else {
            EXPECT_EQ(TextesDe(ParcourirAvecIndex(Racine, Prete.Base)), Attendu);
            // A second run, with the third argument set to 1, must give the same texts, reading
            // the base the first run left behind.
            EXPECT_EQ(TextesDe(ParcourirAvecIndex(Racine, Prete.Base, 1)), Attendu);
        }
        Prete.Verifier();
        if (Cas.BaseNeuve) {
            // The first run has replaced the damaged base, so nothing needs reopening.
            EXPECT_EQ(ParcourirAvecIndex(Racine, Prete.Base).Ouverts, 0);
        }
        // Drops Verifier and everything it captured, such as the write lock, before the next case
        // starts.
        Prete = {};
    }
}

// Deux parcours à la fois sur des arbres qui se recouvrent, avec la même base.
TEST(IndexFautes, DeuxParcoursALaFoisSurDesArbresQuiSeRecouvrent) {
    SAUTER_SANS_PHOTOS();
    tests::DossierTemporaire Temp;
    const std::string Racine = Temp.CreerDossier("arbre");
    tests::CopierLesPhotos(Racine);
    // A subdirectory of the copied photos, so the two trees overlap.
    const std::string Sous = Racine + "/Vacances";
    const std::string Base = Temp / "cache/index.sqlite";
    const std::string AttenduRacine = TextesDe(ParcourirAvecIndex(Racine, ""));
    const std::string AttenduSous = TextesDe(ParcourirAvecIndex(Sous, ""));
    tests::AttendreLHorloge();
    for (int Tour = 0; Tour < 5; ++Tour) {
        std::string Premier;
        std::string Second;
        // Both threads use the same base at the same time, and each must still produce exactly the
        // texts of a run without an index.
        std::thread A([&] { Premier = TextesDe(ParcourirAvecIndex(Racine, Base)); });
        std::thread B([&] { Second = TextesDe(ParcourirAvecIndex(Sous, Base)); });
        A.join();
        B.join();
        EXPECT_EQ(Premier, AttenduRacine);
        EXPECT_EQ(Second, AttenduSous);
    }
    // After the concurrent rounds, the base must hold every file of Racine.
    EXPECT_EQ(ParcourirAvecIndex(Racine, Base).Ouverts, 0);
}

// ViderIndex retire la base et ses journaux ; le parcours suivant relit tout.
TEST(IndexFautes, ViderIndexRetireLaBase) {
    SAUTER_SANS_PHOTOS();
    tests::DossierTemporaire Temp;
    const std::string Racine = Temp.CreerDossier("arbre");
    const std::size_t Images = tests::CopierLesPhotos(Racine).size();
    const std::string Base = Temp / "cache/index.sqlite";
    FaireUneBase(Racine, Base);
    catalogue::ViderIndex(Base);
    EXPECT_FALSE(fs::exists(Base));
    EXPECT_EQ(ParcourirAvecIndex(Racine, Base).Ouverts, static_cast<int>(Images));
    // Called on a path whose directory does not exist; the test passes only if this returns
    // without throwing.
    catalogue::ViderIndex(Temp / "rien/index.sqlite");
}

}  // namespace
