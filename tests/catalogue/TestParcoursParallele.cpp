// Parcours avec des fils de lecture : les mêmes textes et les mêmes avis qu'avec un seul fil,
// un arrêt prompt qui ne laisse aucun fil derrière lui, les descripteurs bornés.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/Catalogue.h"
#include "catalogue/Exceptions.h"
#include "catalogue/dates/ParametresFormat.h"
#include "outils/DossierTemporaire.h"
#include "outils/FabriqueJpeg.h"
#include "outils/Processus.h"

namespace {

using catalogue::ListerImagesJpeg;
using catalogue::Progression;
using Textes = catalogue::TextesCatalogue;
using tests::DossierTemporaire;
using tests::FixerDateModification;

constexpr std::time_t An2020 = 1577836800;
const std::size_t NombresDeFils[] = {2, 8, 64};

std::string Deux(int N) {
    return {static_cast<char>('0' + N / 10 % 10), static_cast<char>('0' + N % 10)};
}

// Une image dont la date dit l'indice : une date prise à une autre image se voit.
std::string ImageNumero(int I) {
    const std::string Date = "2021:" + Deux(1 + I / 1440 % 12) + ":" + Deux(1 + I / 60 % 24) + " " +
                             Deux(I / 60 % 24) + ":" + Deux(I % 60) + ":" + Deux(59 - I % 60);
    return tests::TexteDe(tests::ImageJpeg({tests::SegmentExif({tests::Ascii(36867, Date)})}));
}

Textes Lister(const std::string& Racine, std::size_t Fils,
              const catalogue::SuiviCatalogue* Suivi = nullptr) {
    catalogue::OptionsCatalogue Options;
    Options.FilsDeLecture = Fils;
    return ListerImagesJpeg(Racine, Options, Suivi);
}

// Les textes de chaque nombre de fils, comparés à ceux d'un seul ; rendus en un texte pour
// pouvoir venir d'un processus enfant.
std::string Ecarts(const std::string& Racine) {
    const Textes Seul = Lister(Racine, 1);
    std::string Resultat;
    for (const std::size_t Fils : NombresDeFils) {
        const Textes T = Lister(Racine, Fils);
        if (T.TXT != Seul.TXT) Resultat += std::to_string(Fils) + " fils : liste différente\n";
        if (T.CSV != Seul.CSV) Resultat += std::to_string(Fils) + " fils : CSV différent\n";
    }
    return Resultat;
}

std::size_t FilsDuProcessus() {
    std::size_t N = 0;
    for ([[maybe_unused]] const auto& F : std::filesystem::directory_iterator("/proc/self/task"))
        ++N;
    return N;
}

class ParcoursParallele : public ::testing::Test {
  protected:
    void SetUp() override { catalogue::DefinirParametresFormat({"/", ":"}); }

    tests::VariableTemporaire Fuseau{"TZ", "UTC"};
    DossierTemporaire Temp;
};

TEST_F(ParcoursParallele, PhotosDonnentLesTextesDUnSeulFil) {
    if (!std::filesystem::is_directory(CLICHARBRE_PHOTOS)) GTEST_SKIP() << "pas de photos";
    EXPECT_EQ(Ecarts(CLICHARBRE_PHOTOS), "");
}

// Boucles de liens, lien vers le parent, tube et périphérique nommés .jpg, noms de commande
// et octets invalides, dossier illisible (sous nobody), fichiers tronqués ou sans JPEG.
TEST_F(ParcoursParallele, ArbreHostileDonneLesTextesDUnSeulFil) {
    ASSERT_EQ(chmod(Temp.Chemin().c_str(), 0755), 0);
    const std::string Photo = ImageNumero(7);
    Temp.CreerFichier("haut/voisin.jpg", Photo);
    Temp.CreerFichier("haut/R/a/b/c/tronque.jpg", Photo.substr(0, Photo.size() / 2));
    Temp.CreerFichier("haut/R/a/b/hostile.jpg", "\xff\xd8\xff\xe1\xff\xff");
    Temp.CreerFichier("haut/R/a/texte.jpg", "pas une image");
    Temp.CreerFichier("haut/R/a/vide.jpeg");
    Temp.CreerLien("haut/R/boucle/ici", ".");
    Temp.CreerLien("haut/R/boucle/retour", "..");
    Temp.CreerLien("haut/R/parent", "..");
    Temp.CreerLien("haut/R/cible-absente.jpg", "nulle-part");
    Temp.CreerLien("haut/R/null.jpg", "/dev/null");
    ASSERT_EQ(mkfifo((Temp / "haut/R/tube.jpg").c_str(), 0644), 0);
    if (getuid() == 0) {
        ASSERT_EQ(mknod((Temp / "haut/R/zero.jpg").c_str(), S_IFCHR | 0644, makedev(1, 5)), 0);
    }
    Temp.CreerFichier("haut/R/a\rb\nc\td\x1b[31m.jpg", Photo);
    Temp.CreerFichier("haut/R/\xff\xfe.jpg", Photo);
    Temp.CreerFichier("haut/R/\xff\xfe/=1+1.jpg", Photo);
    Temp.CreerFichier("haut/R/ferme/cache.jpg", Photo);
    Temp.CreerDossier("haut/R/ferme/sous");
    for (const char* Dossier : {"haut", "haut/R"})
        ASSERT_EQ(chmod((Temp / Dossier).c_str(), 0755), 0);
    ASSERT_EQ(chmod((Temp / "haut/R/ferme").c_str(), 0), 0);
    const tests::ResultatProcessus R = tests::ExecuterCommeNobody([&] {
        const Textes T = Lister(Temp / "haut/R", 1);
        // Le dossier fermé garde sa ligne, le tube la date du fichier : le cas est bien vu.
        if (T.TXT.find("  [ferme]\r\n  [parent]") == std::string::npos) return "liste : " + T.TXT;
        if (T.TXT.find("tube.jpg \xE2\x80\x94 date inconnue") != std::string::npos)
            return "tube sans date : " + T.TXT;
        return Ecarts(Temp / "haut/R");
    });
    ASSERT_EQ(chmod((Temp / "haut/R/ferme").c_str(), 0755), 0);
    EXPECT_EQ(R.CodeSortie, 0) << R.Erreurs;
    EXPECT_EQ(R.Sortie, "");
    // Root lit le dossier fermé : un autre arbre, les mêmes règles.
    EXPECT_EQ(Ecarts(Temp / "haut/R"), "");
}

// Des milliers d'images dans un dossier, des milliers de dossiers d'une image (liens durs),
// imbriqués par endroits : les lots, la fenêtre et l'ordre des dossiers listés à la fois.
TEST_F(ParcoursParallele, GrandArbreDonneLesTextesDUnSeulFil) {
    for (int I = 0; I < 3000; ++I)
        Temp.CreerFichier("R/grand/" + std::to_string(100000 + I * 7919 % 3000) + ".jpg",
                          ImageNumero(I));
    const std::string Modele = Temp.CreerFichier("modele", ImageNumero(42));
    FixerDateModification(Temp.CreerFichier("R/petit/a/sans-date.jpg"), An2020);
    for (int I = 0; I < 2000; ++I) {
        const std::string Dossier = Temp.CreerDossier("R/d" + std::to_string(I % 40) + "/" +
                                                      (I % 3 == 0 ? "x/" : "") + std::to_string(I));
        ASSERT_EQ(link(Modele.c_str(), (Dossier + "/IMG_" + std::to_string(I) + ".JPG").c_str()),
                  0);
    }
    const Textes Seul = Lister(Temp / "R", 1);
    ASSERT_NE(Seul.TXT.find("100000.jpg"), std::string::npos);
    EXPECT_EQ(std::count(Seul.CSV.begin(), Seul.CSV.end(), '\n'), 3000 + 1 + 2000);
    for (const std::size_t Fils : NombresDeFils) {
        const Textes T = Lister(Temp / "R", Fils);
        EXPECT_TRUE(T.TXT == Seul.TXT) << Fils << " fils";
        EXPECT_TRUE(T.CSV == Seul.CSV) << Fils << " fils";
    }
}

// Sans l'anneau du noyau, chaque image lue une requête après l'autre : les mêmes textes. Les
// en-têtes vont au-delà de chaque tour de lecture groupée, entiers ou coupés.
TEST_F(ParcoursParallele, SansAnneauLesMemesTextes) {
    const tests::Octets Xmp =
        tests::SegmentXmp(tests::PaquetXmp({{"xmp:CreateDate", "2003-03-03T03:03"}}));
    int N = 0;
    for (const std::size_t Avant : {0, 3000, 6000, 12000, 24000, 48000, 100000, 300000}) {
        std::vector<tests::Octets> Segments;
        for (std::size_t Reste = Avant; Reste > 0; Reste -= std::min<std::size_t>(Reste, 60000))
            Segments.push_back(tests::SegmentRemplissage(std::min<std::size_t>(Reste, 60000)));
        const auto Image = [&](std::vector<tests::Octets> Suite) {
            std::vector<tests::Octets> Tous = Segments;
            Tous.insert(Tous.end(), Suite.begin(), Suite.end());
            return tests::TexteDe(tests::ImageJpeg(Tous));
        };
        const std::string Dossier = "R/" + std::to_string(Avant) + "/";
        const std::string Exif = Image({tests::SegmentExif(
            {tests::Ascii(36867, "2001:02:0" + std::to_string(1 + N++ % 9) + " 01:01:01")})});
        Temp.CreerFichier(Dossier + "exif.jpg", Exif);
        Temp.CreerFichier(Dossier + "exif-coupe.jpg", Exif.substr(0, Exif.size() - 20));
        Temp.CreerFichier(Dossier + "xmp.jpg", Image({Xmp}));
        FixerDateModification(Temp.CreerFichier(Dossier + "sans-date.jpg", Image({})), An2020);
    }
    const auto Comparer = [&](const std::string& Racine) {
        for (const std::size_t Fils : {std::size_t{1}, std::size_t{2}, std::size_t{8}}) {
            const Textes AvecAnneau = Lister(Racine, Fils);
            const tests::VariableTemporaire Sans{"CLICHARBRE_SANS_IO_URING", "1"};
            const Textes SansAnneau = Lister(Racine, Fils);
            EXPECT_TRUE(AvecAnneau.TXT == SansAnneau.TXT) << Racine << ", " << Fils << " fils";
            EXPECT_TRUE(AvecAnneau.CSV == SansAnneau.CSV) << Racine << ", " << Fils << " fils";
        }
    };
    Comparer(Temp / "R");
    if (std::filesystem::is_directory(CLICHARBRE_PHOTOS)) Comparer(CLICHARBRE_PHOTOS);
    // Le cas est bien vu : la date de l'en-tête, loin derrière le début.
    EXPECT_NE(Lister(Temp / "R", 2).TXT.find("exif.jpg \xE2\x80\x94 01/02/2001"), std::string::npos)
        << Lister(Temp / "R", 2).TXT;
}

// Les avis viennent du fil appelant, dans l'ordre : dossiers trouvés, puis lus, les mêmes
// qu'avec un seul fil.
TEST_F(ParcoursParallele, AvisDeProgressionCeuxDUnSeulFilSurLeFilAppelant) {
    for (int I = 0; I < 30; ++I)
        Temp.CreerFichier("R/" + std::to_string(I % 5) + "/" + std::to_string(I) + ".jpg",
                          ImageNumero(I));
    Temp.CreerDossier("R/3/vide/plus");
    struct Avis {
        Progression::Passe Etape;
        std::uint64_t Trouves, Lus, Images;
        bool operator==(const Avis&) const = default;
    };
    const auto Recueillir = [&](std::size_t Fils) {
        std::vector<Avis> Vus;
        bool AutreFil = false;
        const std::thread::id Appelant = std::this_thread::get_id();
        catalogue::SuiviCatalogue Suivi;
        Suivi.SurProgression = [&](const Progression& P) {
            AutreFil = AutreFil || std::this_thread::get_id() != Appelant;
            Vus.push_back({P.Etape, P.DossiersTrouves, P.DossiersLus, P.ImagesLues});
        };
        Lister(Temp / "R", Fils, &Suivi);
        EXPECT_FALSE(AutreFil) << Fils << " fils";
        return Vus;
    };
    const std::vector<Avis> Seul = Recueillir(1);
    ASSERT_EQ(Seul.size(), 2u * 8);
    EXPECT_TRUE(Seul.back() == (Avis{Progression::Passe::Lecture, 8, 8, 30}));
    for (const std::size_t Fils : NombresDeFils) EXPECT_TRUE(Recueillir(Fils) == Seul) << Fils;
}

// Un partage lent : chaque lecture attend. L'arrêt demandé d'un autre fil, au milieu des
// lectures ou pendant le listage, se voit vite ; après le retour, aucune lecture ni aucun
// fil ne reste. La borne de temps n'est qu'un garde-fou.
TEST_F(ParcoursParallele, ArretSurUnPartageLentRevientSansLaisserDeFil) {
    for (int I = 0; I < 400; ++I)
        Temp.CreerFichier("R/" + std::to_string(I % 10) + "/" + std::to_string(I) + ".jpg",
                          ImageNumero(I));
    // ThreadSanitizer démarre son propre fil au premier fil créé : il compte dès avant.
    std::thread([] {}).join();
    const std::size_t FilsAvant = FilsDuProcessus();
    for (const std::size_t Fils : {std::size_t{1}, std::size_t{2}, std::size_t{16}}) {
        for (const bool PendantLeListage : {false, true}) {
            std::atomic<bool> Arret{false};
            std::atomic<int> Actives{0};
            std::atomic<int> PlusActives{0};
            std::atomic<int> Lectures{0};
            catalogue::OptionsCatalogue Options;
            Options.FilsDeLecture = Fils;
            Options.AvantLectureImage = [&] {
                const int N = ++Actives;
                int Plus = PlusActives.load();
                while (N > Plus && !PlusActives.compare_exchange_weak(Plus, N)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ++Lectures;
                --Actives;
            };
            catalogue::SuiviCatalogue Suivi;
            Suivi.ArretDemande = &Arret;
            std::chrono::steady_clock::time_point Demande{};
            std::thread Arreteur;
            if (PendantLeListage) {
                Suivi.SurProgression = [&](const Progression& P) {
                    if (P.DossiersTrouves == 3 && !Arret) {
                        Demande = std::chrono::steady_clock::now();
                        Arret = true;
                    }
                };
            } else {
                Arreteur = std::thread([&] {
                    while (Lectures < 30) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    Demande = std::chrono::steady_clock::now();
                    Arret = true;
                });
            }
            EXPECT_THROW(ListerImagesJpeg(Temp / "R", Options, &Suivi), catalogue::EArretDemande)
                << Fils << " fils";
            const auto Retour = std::chrono::steady_clock::now();
            if (Arreteur.joinable()) Arreteur.join();  // Demande est écrite avant
            EXPECT_LT(Retour - Demande, std::chrono::seconds(2)) << Fils << " fils";
            EXPECT_EQ(Actives, 0) << Fils << " fils";
            EXPECT_EQ(FilsDuProcessus(), FilsAvant) << Fils << " fils";
            if (PendantLeListage) {
                EXPECT_EQ(Lectures, 0);
            } else {
                EXPECT_LT(Lectures, 400);
                // Plusieurs lectures en cours à la fois, c'est tout l'intérêt des fils.
                EXPECT_TRUE(Fils == 1 || PlusActives > 1) << Fils << " fils";
            }
        }
    }
}

// Peu de descripteurs : à eux tous, les fils n'en tiennent pas plus d'un huitième de la
// limite, et chaque image garde la date de son en-tête.
TEST_F(ParcoursParallele, DescripteursBornesPourTousLesFils) {
    for (int I = 0; I < 120; ++I)
        Temp.CreerFichier("R/" + std::to_string(I % 2) + "/" + std::to_string(1000 + I) + ".jpg",
                          ImageNumero(I));
    const Textes Attendu = Lister(Temp / "R", 1);
    const tests::ResultatProcessus R = tests::ExecuterFonction([&] {
        const auto Ouverts = [] {
            rlim_t N = 0;
            for ([[maybe_unused]] const auto& F :
                 std::filesystem::directory_iterator("/proc/self/fd"))
                ++N;
            return N;
        };
        const rlim_t Avant = Ouverts();
        const rlimit Limite{Avant + 48, Avant + 48};
        if (setrlimit(RLIMIT_NOFILE, &Limite) != 0) return std::string("setrlimit");
        const rlim_t Part = Limite.rlim_cur / 8;
        std::mutex Compte;
        rlim_t Plus = 0;
        catalogue::OptionsCatalogue Options;
        Options.FilsDeLecture = 64;
        Options.AvantLectureImage = [&] {
            const std::lock_guard Verrou(Compte);
            // Le compte ouvre lui-même un descripteur.
            Plus = std::max(Plus, Ouverts() - Avant - 1);
        };
        const Textes T = ListerImagesJpeg(Temp / "R", Options);
        if (Plus > Part)
            return std::to_string(Plus) + " descripteurs pour une part de " + std::to_string(Part);
        return T.TXT == Attendu.TXT ? std::string("ok") : T.TXT;
    });
    ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs;
    EXPECT_EQ(R.Sortie, "ok");
}

}  // namespace
