// Une entrée remplacée entre le listage et l'ouverture : un tube mis à la place d'une image
// n'est jamais lu, un tube derrière un lien jamais ouvert, un périphérique jamais lu ; l'image
// garde alors la date de ce qui a pris sa place, comme un fichier illisible.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "catalogue/Catalogue.h"
#include "catalogue/systeme/Descripteur.h"
#include "catalogue/systeme/OuvertureFichier.h"
#include "outils/DossierTemporaire.h"
#include "outils/FabriqueJpeg.h"

namespace {

using catalogue::Descripteur;
using tests::DossierTemporaire;

constexpr std::time_t An2020 = 1577836800;
constexpr auto Patience = std::chrono::seconds(10);
const std::string OctetsDuTube = "personne ne doit lire ceci";

// Datée de 2001, longue d'au moins un secteur pour qu'un disque de boucle la montre.
std::string ImageDatee() {
    std::string Image = tests::TexteDe(
        tests::ImageJpeg({tests::SegmentExif({tests::Ascii(36867, "2001:02:03 04:05:06")})}));
    Image.resize(std::max<std::size_t>(Image.size(), 4096), '\0');
    return Image;
}

// Les deux chemins de lecture, avec des fils ou sur le fil appelant.
struct CheminDeLecture {
    const char* Nom;
    std::size_t Fils;
    bool SansAnneau;
};
const CheminDeLecture Chemins[] = {{"anneau, fils", 0, false},
                                   {"sans anneau, fils", 0, true},
                                   {"anneau, un fil", 1, false},
                                   {"sans anneau, un fil", 1, true}};

catalogue::TextesCatalogue Lister(const std::string& Racine, const CheminDeLecture& Chemin,
                                  const catalogue::SuiviCatalogue* Suivi = nullptr) {
    const std::optional<tests::VariableTemporaire> Sans =
        Chemin.SansAnneau
            ? std::make_optional<tests::VariableTemporaire>("CLICHARBRE_SANS_IO_URING", "1")
            : std::nullopt;
    catalogue::OptionsCatalogue Options;
    Options.FilsDeLecture = Chemin.Fils;
    return catalogue::ListerImagesJpeg(Racine, Options, Suivi);
}

// La date que montre la ligne d'une image.
std::string DateDe(const std::string& TXT, const std::string& Nom) {
    const std::string Debut = "  " + Nom + " \xE2\x80\x94 ";
    const std::size_t Place = TXT.find(Debut);
    if (Place == std::string::npos) return "(absente)";
    const std::size_t Date = Place + Debut.size();
    return TXT.substr(Date, TXT.find('\r', Date) - Date);
}

// Un tube nommé, daté de 2020, et ce que son autre bout en voit.
class Tube {
  public:
    // NonLu : le test en tient les deux bouts, des octets en attente, que seul un lecteur
    // prendrait. NonOuvert : un écrivain attend qu'un lecteur l'ouvre.
    enum class Preuve { NonLu, NonOuvert };

    Tube(const std::string& Chemin, Preuve Voulue) : Chemin_(Chemin), Preuve_(Voulue) {
        if (mkfifo(Chemin.c_str(), 0644) != 0) throw std::runtime_error("mkfifo " + Chemin);
        if (Voulue == Preuve::NonLu) {
            Bouts_.emplace(open(Chemin.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
            if (write(Bouts_->Valeur(), OctetsDuTube.data(), OctetsDuTube.size()) !=
                static_cast<ssize_t>(OctetsDuTube.size()))
                throw std::runtime_error("écriture dans le tube");
            tests::FixerDateModification(Chemin, An2020);  // après l'écriture, qui la change
            return;
        }
        tests::FixerDateModification(Chemin, An2020);
        Ecrivain_ = std::thread([this] {
            Parti_ = true;
            const int Ecriture = open(Chemin_.c_str(), O_WRONLY | O_CLOEXEC);
            OuvertParUnAutre_ = !Fini_.load();
            if (Ecriture >= 0) close(Ecriture);
            Revenu_ = true;
        });
        // Qu'il soit dans open() avant le parcours, autant que possible : une ouverture
        // manquée ne ferait que rater un défaut, jamais en inventer un.
        while (!Parti_) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~Tube() { Liberer(); }
    Tube(const Tube&) = delete;
    Tube& operator=(const Tube&) = delete;

    // Vrai quand un autre que le test a lu le tube, ou l'a seulement ouvert (NonOuvert).
    bool Atteint() {
        if (Preuve_ == Preuve::NonLu) {
            int EnAttente = 0;
            return ioctl(Bouts_->Valeur(), FIONREAD, &EnAttente) != 0 ||
                   EnAttente != static_cast<int>(OctetsDuTube.size());
        }
        Liberer();
        return OuvertParUnAutre_;
    }

  private:
    // L'écrivain rend la main quand le test ouvre enfin le tube en lecture.
    void Liberer() {
        if (!Ecrivain_.joinable()) return;
        Fini_ = true;
        const auto Limite = std::chrono::steady_clock::now() + Patience;
        while (!Revenu_ && std::chrono::steady_clock::now() < Limite) {
            const Descripteur Lecture(open(Chemin_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (Revenu_) {
            Ecrivain_.join();
        } else {
            Ecrivain_.detach();  // ne devrait jamais arriver : le test échoue sur Revenu_
            ADD_FAILURE() << "l'écrivain du tube ne revient pas";
        }
    }

    std::string Chemin_;
    Preuve Preuve_;
    std::optional<Descripteur> Bouts_;
    std::atomic<bool> Parti_{false};
    std::atomic<bool> Fini_{false};
    std::atomic<bool> Revenu_{false};
    bool OuvertParUnAutre_ = false;
    std::thread Ecrivain_;
};

// Un périphérique bloc qui lit une image datée (un disque de boucle sur un fichier), dont le
// nœud est créé dans le dossier : le lire montrerait la date de l'image.
class PeripheriqueDeBoucle {
  public:
    explicit PeripheriqueDeBoucle(const std::string& Fichier) {
        const Descripteur Controle(open("/dev/loop-control", O_RDWR | O_CLOEXEC));
        const Descripteur Contenu(open(Fichier.c_str(), O_RDONLY | O_CLOEXEC));
        if (!Controle.Valide() || !Contenu.Valide()) return;
        for (int Essai = 0; Essai < 20; ++Essai) {
            const int Numero = ioctl(Controle.Valeur(), LOOP_CTL_GET_FREE);
            if (Numero < 0) return;
            Boucle_.emplace(
                open(("/dev/loop" + std::to_string(Numero)).c_str(), O_RDONLY | O_CLOEXEC));
            if (Boucle_->Valide() && ioctl(Boucle_->Valeur(), LOOP_SET_FD, Contenu.Valeur()) == 0)
                break;
            Boucle_.reset();  // pris par un autre entre-temps
        }
        if (!Boucle_) return;
        loop_info64 Infos{};
        Infos.lo_flags = LO_FLAGS_AUTOCLEAR;  // libéré avec son dernier descripteur
        ioctl(Boucle_->Valeur(), LOOP_SET_STATUS64, &Infos);
        struct stat Etat;
        if (fstat(Boucle_->Valeur(), &Etat) == 0) Numeros_ = Etat.st_rdev;
    }
    ~PeripheriqueDeBoucle() {
        if (Boucle_) ioctl(Boucle_->Valeur(), LOOP_CLR_FD, 0);
    }
    PeripheriqueDeBoucle(const PeripheriqueDeBoucle&) = delete;
    PeripheriqueDeBoucle& operator=(const PeripheriqueDeBoucle&) = delete;

    bool Pret() const { return Boucle_.has_value(); }
    // Son nœud, daté de 2020.
    void CreerNoeud(const std::string& Chemin) const {
        if (mknod(Chemin.c_str(), S_IFBLK | 0600, Numeros_) != 0)
            throw std::runtime_error("mknod " + Chemin);
        tests::FixerDateModification(Chemin, An2020);
    }

  private:
    std::optional<Descripteur> Boucle_;
    dev_t Numeros_ = 0;
};

// R/x.jpg, image datée de 2001 ; R/l.jpg, lien vers cible (la même) ; R/t.jpg, témoin sans
// date, daté de 2020 comme ce qui remplace x.jpg ou l.jpg.
std::string ArbreARemplacer(const DossierTemporaire& Temp) {
    Temp.CreerFichier("R/x.jpg", ImageDatee());
    Temp.CreerFichier("R/cible", ImageDatee());
    Temp.CreerLien("R/l.jpg", "cible");
    tests::FixerDateModification(Temp.CreerFichier("R/t.jpg", tests::TexteDe(tests::ImageJpeg({}))),
                                 An2020);
    return Temp / "R";
}

void Remplacer(const DossierTemporaire& Temp, const std::string& Par, const std::string& Nom) {
    if (std::rename((Temp / Par).c_str(), (Temp / ("R/" + Nom)).c_str()) != 0)
        throw std::runtime_error("rename " + Par);
}

// Remplacée après le listage, avant toute lecture (le premier avis du parcours) : chaque cas
// sur chaque chemin de lecture.
TEST(RemplacementApresLeListage, RienDautreQuUnFichierOrdinaireNestLu) {
    struct Cas {
        const char* Nom;
        const char* Image;  // l'entrée remplacée
        // Prépare dans R/ ce qui prend sa place (rendu : son nom), et la preuve.
        std::function<std::string(const DossierTemporaire&, std::optional<Tube>&)> Preparer;
    };
    const Cas Table[] = {
        {"un tube à la place d'une image", "x.jpg",
         [](const DossierTemporaire& T, std::optional<Tube>& Preuve) {
             Preuve.emplace(T / "R/tube", Tube::Preuve::NonLu);
             return std::string("R/tube");
         }},
        {"un lien vers un tube à la place d'une image", "x.jpg",
         [](const DossierTemporaire& T, std::optional<Tube>& Preuve) {
             Preuve.emplace(T / "R/tube", Tube::Preuve::NonOuvert);
             T.CreerLien("R/nouveau", "tube");
             return std::string("R/nouveau");
         }},
        {"un lien vers un tube à la place d'un lien", "l.jpg",
         [](const DossierTemporaire& T, std::optional<Tube>& Preuve) {
             Preuve.emplace(T / "R/tube", Tube::Preuve::NonOuvert);
             T.CreerLien("R/nouveau", "tube");
             return std::string("R/nouveau");
         }},
    };
    for (const CheminDeLecture& Chemin : Chemins) {
        for (const Cas& C : Table) {
            const DossierTemporaire Temp;
            const std::string Racine = ArbreARemplacer(Temp);
            std::optional<Tube> Preuve;
            const std::string Remplacant = C.Preparer(Temp, Preuve);
            bool Fait = false;
            catalogue::SuiviCatalogue Suivi;
            Suivi.SurProgression = [&](const catalogue::Progression& P) {
                if (Fait || P.Etape != catalogue::Progression::Passe::Profondeur) return;
                Remplacer(Temp, Remplacant, C.Image);
                Fait = true;
            };
            const std::string TXT = Lister(Racine, Chemin, &Suivi).TXT;
            ASSERT_TRUE(Fait);
            EXPECT_FALSE(Preuve->Atteint()) << C.Nom << " (" << Chemin.Nom << ")";
            EXPECT_EQ(DateDe(TXT, C.Image), DateDe(TXT, "t.jpg"))
                << C.Nom << " (" << Chemin.Nom << ")\n"
                << TXT;
        }
    }
}

// Root crée des nœuds de périphériques : un disque de boucle sur une image datée, mis à la
// place d'une image ou derrière un lien, n'est jamais lu.
TEST(RemplacementApresLeListage, UnPeripheriqueNestJamaisLu) {
    if (geteuid() != 0) GTEST_SKIP() << "seul root crée des nœuds de périphériques";
    for (const CheminDeLecture& Chemin : Chemins) {
        for (const char* Image : {"x.jpg", "l.jpg"}) {
            const DossierTemporaire Temp;
            const std::string Racine = ArbreARemplacer(Temp);
            const PeripheriqueDeBoucle Disque(Temp / "R/cible");
            if (!Disque.Pret()) GTEST_SKIP() << "pas de disque de boucle ici";
            Disque.CreerNoeud(Temp / "R/disque");
            const bool ParUnLien = std::string(Image) == "l.jpg";
            if (ParUnLien) Temp.CreerLien("R/nouveau", "disque");
            bool Fait = false;
            catalogue::SuiviCatalogue Suivi;
            Suivi.SurProgression = [&](const catalogue::Progression& P) {
                if (Fait || P.Etape != catalogue::Progression::Passe::Profondeur) return;
                Remplacer(Temp, ParUnLien ? "R/nouveau" : "R/disque", Image);
                Fait = true;
            };
            const std::string TXT = Lister(Racine, Chemin, &Suivi).TXT;
            ASSERT_TRUE(Fait);
            // Lu, le disque montrerait la date de l'image (2001).
            EXPECT_EQ(DateDe(TXT, Image), DateDe(TXT, "t.jpg"))
                << Image << " (" << Chemin.Nom << ")\n"
                << TXT;
        }
    }
}

// La règle d'ouverture, entrée par entrée, selon le type que le listage lui donnait.
TEST(OuvrirPourLire, SeulUnFichierOrdinaireSouvreEnLecture) {
    const DossierTemporaire Temp;
    Temp.CreerFichier("ordinaire", "contenu");
    Temp.CreerLien("lien", "ordinaire");
    Temp.CreerLien("lien-tube", "tube");
    Tube NonOuvert(Temp / "tube", Tube::Preuve::NonOuvert);
    struct Cas {
        const char* Nom;
        unsigned char Type;
        bool Ouvert;     // un descripteur à lire
        bool EtatConnu;  // sinon, l'appelant fera stat
        mode_t Mode;     // ce que désigne l'état
    };
    const Cas Table[] = {
        {"ordinaire", DT_REG, true, true, S_IFREG},
        {"ordinaire", DT_UNKNOWN, true, true, S_IFREG},
        {"lien", DT_LNK, true, true, S_IFREG},
        {"lien", DT_UNKNOWN, true, true, S_IFREG},
        {"lien", DT_REG, false, false, 0},  // un lien à la place d'un fichier : ELOOP
        {"lien-tube", DT_REG, false, false, 0},
        {"lien-tube", DT_LNK, false, true, S_IFIFO},
        {"lien-tube", DT_UNKNOWN, false, true, S_IFIFO},
        {"tube", DT_LNK, false, true, S_IFIFO},
        {"absent", DT_REG, false, false, 0},
        {"absent", DT_LNK, false, false, 0},
    };
    const Descripteur Dossier(open(Temp.Chemin().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const Cas& C : Table) {
        const catalogue::FichierOuvert Ouvert =
            catalogue::OuvrirPourLire(Dossier.Valeur(), C.Nom, C.Type);
        const std::string Quoi = std::string(C.Nom) + ", type " + std::to_string(C.Type);
        EXPECT_EQ(Ouvert.Fichier.Valide(), C.Ouvert) << Quoi;
        ASSERT_EQ(Ouvert.Etat.has_value(), C.EtatConnu) << Quoi;
        if (Ouvert.Etat) {
            EXPECT_EQ(Ouvert.Etat->Mode & S_IFMT, C.Mode) << Quoi;
        }
        if (!Ouvert.Fichier.Valide()) continue;
        char Lu[16];
        EXPECT_EQ(read(Ouvert.Fichier.Valeur(), Lu, sizeof Lu), 7) << Quoi;
        EXPECT_EQ(Ouvert.Etat->Taille, 7U) << Quoi;
    }
    EXPECT_FALSE(NonOuvert.Atteint());
}

// Échange sans cesse deux entrées d'un dossier, jusqu'à sa destruction.
class Echangeur {
  public:
    Echangeur(const std::string& Dossier, std::string A, std::string B)
        : Dossier_(open(Dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
          Fil_([this, A = std::move(A), B = std::move(B)] {
              while (!Fin_.load(std::memory_order_relaxed))
                  renameat2(Dossier_.Valeur(), A.c_str(), Dossier_.Valeur(), B.c_str(),
                            RENAME_EXCHANGE);
          }) {}
    ~Echangeur() {
        Fin_ = true;
        Fil_.join();
    }
    Echangeur(const Echangeur&) = delete;
    Echangeur& operator=(const Echangeur&) = delete;

  private:
    const Descripteur Dossier_;
    std::atomic<bool> Fin_{false};
    std::thread Fil_;
};

// Sans synchronisation : un fil échange l'entrée pendant que des parcours la lisent, 250 fois
// par chemin de lecture et par cas (2 000 parcours en tout).
TEST(RemplacementEnCourse, NiTubeLuNiTubeOuvertDerriereUnLien) {
    constexpr int Parcours = 250;
    for (const CheminDeLecture& Chemin : Chemins) {
        {
            // x.jpg, tantôt l'image, tantôt un tube.
            const DossierTemporaire Temp;
            Temp.CreerFichier("R/a.jpg", ImageDatee());
            Temp.CreerFichier("R/x.jpg", ImageDatee());
            Temp.CreerFichier("R/b.jpg", ImageDatee());
            Tube Preuve(Temp / "R/.autre", Tube::Preuve::NonLu);
            const Echangeur Course(Temp / "R", "x.jpg", ".autre");
            for (int N = 0; N < Parcours && !Preuve.Atteint(); ++N) Lister(Temp / "R", Chemin);
            EXPECT_FALSE(Preuve.Atteint()) << "tube lu (" << Chemin.Nom << ")";
        }
        {
            // l.jpg, tantôt un lien vers l'image, tantôt un lien vers un tube.
            const DossierTemporaire Temp;
            Temp.CreerFichier("R/a.jpg", ImageDatee());
            Temp.CreerFichier("R/cible", ImageDatee());
            Temp.CreerLien("R/l.jpg", "cible");
            Temp.CreerLien("R/.autre", "tube");
            Tube Preuve(Temp / "R/tube", Tube::Preuve::NonOuvert);
            {
                const Echangeur Course(Temp / "R", "l.jpg", ".autre");
                for (int N = 0; N < Parcours; ++N) Lister(Temp / "R", Chemin);
            }
            EXPECT_FALSE(Preuve.Atteint()) << "tube ouvert (" << Chemin.Nom << ")";
        }
    }
}

}  // namespace
