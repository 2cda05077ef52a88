// L'index des dates lues : après toute suite de changements d'un arbre de vraies
// photographies, les textes sont ceux d'un parcours sans index, et seuls les fichiers changés
// sont ouverts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "outils/DossierTemporaire.h"
#include "outils/EssaisIndex.h"
#include "outils/Photos.h"

namespace {

namespace fs = std::filesystem;
using tests::ParcourirAvecIndex;
using tests::TextesDe;

// Réécrit sur place la première date EXIF du fichier (même taille), puis lui remet ses dates
// d'accès et de modification : seule la date de changement d'état le trahit.
void ReecrireUneDate(const std::string& Chemin, int Annee) {
    struct stat Avant;
    ASSERT_EQ(stat(Chemin.c_str(), &Avant), 0);
    std::string Octets = tests::LireFichier(Chemin);
    const std::regex Date(R"(\d{4}:\d\d:\d\d \d\d:\d\d:\d\d)");
    std::smatch Trouve;
    std::size_t Place = 0;
    if (std::regex_search(Octets, Trouve, Date))
        Place = static_cast<std::size_t>(Trouve.position());
    const std::string Texte = std::to_string(Annee);
    const int Fichier = open(Chemin.c_str(), O_WRONLY);
    ASSERT_GE(Fichier, 0);
    // Sans date à réécrire, un octet à la fin est changé : le fichier change quand même.
    if (Trouve.empty()) {
        Place = Octets.size() - 1;
        ASSERT_EQ(pwrite(Fichier, "\x5A", 1, static_cast<off_t>(Place)), 1);
    } else {
        ASSERT_EQ(pwrite(Fichier, Texte.data(), 4, static_cast<off_t>(Place)), 4);
    }
    close(Fichier);
    const std::array<timespec, 2> Dates = {Avant.st_atim, Avant.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, Chemin.c_str(), Dates.data(), 0), 0);
}

// L'arbre et ce que chaque changement y fait : les fichiers qu'il faut relire.
class ArbreChangeant {
  public:
    ArbreChangeant(const std::string& Racine, unsigned Graine)
        : Racine_(Racine), Images_(tests::CopierLesPhotos(Racine)), Hasard_(Graine) {}

    const std::string& Racine() const { return Racine_; }

    // Un changement au hasard ; rend le nombre d'images qu'il faut relire.
    int ChangerAuHasard(std::string& Quoi) {
        const std::vector<std::function<int()>> Changements = {
            [this] { return ReecrireSurPlace(); }, [this] { return Echanger(); },
            [this] { return Supprimer(); },        [this] { return Ajouter(); },
            [this] { return Renommer(); },         [this] { return ChangerDeFuseau(); },
            [this] { return ChangerDeLocale(); }};
        const std::size_t Choix = Tirer(Changements.size());
        static const std::array<const char*, 7> Noms = {
            "réécrire", "échanger", "supprimer", "ajouter", "renommer", "fuseau", "locale"};
        Quoi = Noms[Choix];
        if (Images_.size() < 3 && Choix != 3) return Ajouter();
        return Changements[Choix]();
    }

  private:
    std::size_t Tirer(std::size_t N) {
        return std::uniform_int_distribution<std::size_t>(0, N - 1)(Hasard_);
    }

    int ReecrireSurPlace() {
        ReecrireUneDate(Images_[Tirer(Images_.size())], static_cast<int>(1995 + Tirer(25)));
        return 1;
    }
    int Echanger() {
        const std::size_t A = Tirer(Images_.size());
        std::size_t B = Tirer(Images_.size() - 1);
        if (B >= A) ++B;
        const std::string Attente = Racine_ + "/echange.tmp";
        fs::rename(Images_[A], Attente);
        fs::rename(Images_[B], Images_[A]);
        fs::rename(Attente, Images_[B]);
        return 2;
    }
    int Supprimer() {
        const std::size_t A = Tirer(Images_.size());
        fs::remove(Images_[A]);
        Images_.erase(Images_.begin() + static_cast<std::ptrdiff_t>(A));
        return 0;
    }
    int Ajouter() {
        const std::string Source = Images_[Tirer(Images_.size())];
        const std::string Copie =
            fs::path(Source).parent_path() / ("ajout_" + std::to_string(Numero_++) + ".jpg");
        fs::copy_file(Source, Copie);
        Images_.push_back(Copie);
        return 1;
    }
    int Renommer() {
        const std::size_t A = Tirer(Images_.size());
        const std::string Nouveau =
            fs::path(Images_[A]).parent_path() / ("renomme_" + std::to_string(Numero_++) + ".jpg");
        fs::rename(Images_[A], Nouveau);
        Images_[A] = Nouveau;
        return 1;
    }
    int ChangerDeFuseau() {
        static const std::array<const char*, 5> Fuseaux = {
            "UTC", "Europe/Paris", "America/New_York", "Asia/Tokyo", "Pacific/Chatham"};
        Fuseau_.emplace("TZ", Fuseaux[Tirer(Fuseaux.size())]);
        return 0;
    }
    int ChangerDeLocale() {
        static const std::array<const char*, 5> Locales = {"C", "fr_FR.UTF-8", "en_US.UTF-8",
                                                           "de_DE.UTF-8", "ja_JP.UTF-8"};
        Locale_.emplace("LC_ALL", Locales[Tirer(Locales.size())]);
        return 0;
    }

    // Une seule variable tenue à la fois : la précédente est rendue avant la suivante.
    class Variable {
      public:
        void emplace(const char* Nom, const char* Valeur) {
            Tenue_.reset();
            Tenue_ = std::make_unique<tests::VariableTemporaire>(Nom, Valeur);
        }

      private:
        std::unique_ptr<tests::VariableTemporaire> Tenue_;
    };

    std::string Racine_;
    std::vector<std::string> Images_;
    std::mt19937 Hasard_;
    int Numero_ = 0;
    Variable Fuseau_;
    Variable Locale_;
};

TEST(Index, SuiteDeChangementsAuHasard) {
    SAUTER_SANS_PHOTOS();
    tests::DossierTemporaire Temp;
    const std::string Base = Temp / "cache/clicharbre/index.sqlite";
    ArbreChangeant Arbre(Temp.CreerDossier("arbre"), 20240611);
    tests::AttendreLHorloge();
    const tests::ParcoursCompte Premier = ParcourirAvecIndex(Arbre.Racine(), Base);
    ASSERT_GT(Premier.Ouverts, 10);
    for (int Etape = 0; Etape < 40; ++Etape) {
        std::string Quoi;
        const int ARelire = Arbre.ChangerAuHasard(Quoi);
        tests::AttendreLHorloge();
        const std::size_t Fils = Etape % 3 == 0 ? 1 : 0;
        // Datés par leurs lots, puis dès leur listage, une étape sur deux.
        const bool AuListage = Etape % 2 == 1;
        const tests::ParcoursCompte Sans = ParcourirAvecIndex(Arbre.Racine(), "", Fils);
        const tests::ParcoursCompte Avec =
            ParcourirAvecIndex(Arbre.Racine(), Base, Fils, AuListage);
        ASSERT_EQ(TextesDe(Avec), TextesDe(Sans)) << "étape " << Etape << " : " << Quoi;
        ASSERT_EQ(Avec.Ouverts, ARelire) << "étape " << Etape << " : " << Quoi;
    }
}

// Chaque changement qui garde la taille, le nom ou la date de modification est vu, par la
// date de changement d'état ou par l'inode.
struct ChangementSournois {
    const char* Nom;
    // Change l'arbre (ses images : Images) ; rend la racine à parcourir ensuite.
    std::function<std::string(const std::string& Racine, const std::vector<std::string>& Images)>
        Changer;
    // Images à relire ; -1 : toutes.
    int ARelire;
};

void RemettreLaDate(const std::string& Chemin, const struct stat& Avant) {
    const std::array<timespec, 2> Dates = {Avant.st_atim, Avant.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, Chemin.c_str(), Dates.data(), 0), 0);
}

struct stat EtatDe(const std::string& Chemin) {
    struct stat Etat {};
    EXPECT_EQ(stat(Chemin.c_str(), &Etat), 0);
    return Etat;
}

void ChangerLaRevision(const std::string& Base) {
    sqlite3* Connexion = nullptr;
    ASSERT_EQ(sqlite3_open(Base.c_str(), &Connexion), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(Connexion, "UPDATE dossiers_v2 SET revision = revision + 1", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(Connexion);
}

const std::vector<ChangementSournois> ChangementsSournois = {
    {"contenu réécrit, taille et dates remises",
     [](const std::string& Racine, const std::vector<std::string>& Images) {
         ReecrireUneDate(Images[0], 2003);
         return Racine;
     },
     1},
    {"remplacé par un autre de même taille et de même date",
     [](const std::string& Racine, const std::vector<std::string>& Images) {
         const struct stat Avant = EtatDe(Images[0]);
         const std::string Autre = Images[0] + ".nouveau";
         fs::copy_file(Images[0], Autre);
         ReecrireUneDate(Autre, 2004);
         RemettreLaDate(Autre, Avant);
         fs::rename(Autre, Images[0]);
         return Racine;
     },
     1},
    {"supprimé puis recréé sous le même nom, même contenu et même date",
     [](const std::string& Racine, const std::vector<std::string>& Images) {
         const struct stat Avant = EtatDe(Images[0]);
         const std::string Octets = tests::LireFichier(Images[0]);
         fs::remove(Images[0]);
         std::ofstream(Images[0], std::ios::binary) << Octets;
         RemettreLaDate(Images[0], Avant);
         return Racine;
     },
     1},
    {"date de modification reculée, contenu inchangé",
     [](const std::string& Racine, const std::vector<std::string>& Images) {
         tests::FixerDateModification(Images[0], 946684800);
         return Racine;
     },
     1},
    {"même date de modification remise (touch -d)",
     [](const std::string& Racine, const std::vector<std::string>& Images) {
         RemettreLaDate(Images[0], EtatDe(Images[0]));
         return Racine;
     },
     1},
    {"arbre déplacé",
     [](const std::string& Racine, const std::vector<std::string>&) {
         std::string Ailleurs = Racine + "-deplace";
         fs::rename(Racine, Ailleurs);
         return Ailleurs;
     },
     -1},
};

TEST(Index, ChaqueChangementSournoisEstRelu) {
    SAUTER_SANS_PHOTOS();
    bool AuListage = false;
    for (const ChangementSournois& Cas : ChangementsSournois) {
        SCOPED_TRACE(Cas.Nom);
        // Datés par leurs lots, puis dès leur listage, un cas sur deux.
        AuListage = !AuListage;
        tests::DossierTemporaire Temp;
        const std::string Base = Temp / "cache/index.sqlite";
        const std::string Racine = Temp.CreerDossier("arbre");
        const std::vector<std::string> Images = tests::CopierLesPhotos(Racine);
        tests::AttendreLHorloge();
        ParcourirAvecIndex(Racine, Base);
        ASSERT_EQ(ParcourirAvecIndex(Racine, Base).Ouverts, 0);
        const std::string Ensuite = Cas.Changer(Racine, Images);
        tests::AttendreLHorloge();
        const tests::ParcoursCompte Avec = ParcourirAvecIndex(Ensuite, Base, 0, AuListage);
        EXPECT_EQ(TextesDe(Avec), TextesDe(ParcourirAvecIndex(Ensuite, "")));
        EXPECT_EQ(Avec.Ouverts, Cas.ARelire < 0 ? static_cast<int>(Images.size()) : Cas.ARelire);
    }
}

// Une entrée d'une autre révision du lecteur n'est jamais servie.
TEST(Index, UneAutreRevisionDuLecteurRelitTout) {
    SAUTER_SANS_PHOTOS();
    tests::DossierTemporaire Temp;
    const std::string Base = Temp / "index.sqlite";
    const std::string Racine = Temp.CreerDossier("arbre");
    const std::vector<std::string> Images = tests::CopierLesPhotos(Racine);
    tests::AttendreLHorloge();
    ParcourirAvecIndex(Racine, Base);
    ChangerLaRevision(Base);
    EXPECT_EQ(ParcourirAvecIndex(Racine, Base).Ouverts, static_cast<int>(Images.size()));
    EXPECT_EQ(ParcourirAvecIndex(Racine, Base).Ouverts, 0);
}

bool MemeTour(const timespec& A, const timespec& B) {
    return A.tv_sec == B.tv_sec && A.tv_nsec == B.tv_nsec;
}

// Un fichier changé juste avant le parcours (dans le même tour d'horloge) est lu sans être
// noté : il pourrait changer encore sans que sa date de changement d'état ne bouge. Essayé
// jusqu'à ce que changement et parcours tiennent dans un même tour.
TEST(Index, UnFichierToutJusteChangeNEstPasNote) {
    SAUTER_SANS_PHOTOS();
    tests::DossierTemporaire Temp;
    const std::string Base = Temp / "index.sqlite";
    const std::string Racine = Temp.CreerDossier("arbre");
    const std::vector<std::string> Images = tests::CopierLesPhotos(Racine);
    tests::AttendreLHorloge();
    ParcourirAvecIndex(Racine, Base);
    for (int Essai = 0; Essai < 200; ++Essai) {
        tests::AttendreLHorloge();
        timespec Avant{};
        clock_gettime(CLOCK_REALTIME_COARSE, &Avant);
        ReecrireUneDate(Images[0], 2011 + Essai % 5);
        const tests::ParcoursCompte Aussitot = ParcourirAvecIndex(Racine, Base, 1);
        timespec Apres{};
        clock_gettime(CLOCK_REALTIME_COARSE, &Apres);
        ASSERT_EQ(Aussitot.Ouverts, 1);
        const int Ensuite = ParcourirAvecIndex(Racine, Base, 1).Ouverts;
        if (!MemeTour(Avant, Apres)) continue;
        EXPECT_EQ(Ensuite, 1);
        return;
    }
    GTEST_SKIP() << "jamais un changement et un parcours dans un même tour d'horloge";
}

}  // namespace
