// L'anneau du noyau : des ouvertures, lectures et fermetures soumises d'un coup, chaque
// résultat à son rang, celui qu'aurait rendu l'appel système.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/lecture/DateImage.h"
#include "catalogue/lecture/LectureGroupee.h"
#include "catalogue/lecture/PolitiqueDesFils.h"
#include "catalogue/lecture/TamponsDuGroupe.h"
#include "catalogue/systeme/AnneauES.h"
#include "catalogue/systeme/Descripteur.h"
#include "outils/DossierTemporaire.h"
#include "outils/Processus.h"

namespace {

using catalogue::AnneauES;
using catalogue::Descripteur;
using catalogue::ImageAOuvrir;

std::string Texte(std::span<const std::uint8_t> Octets) {
    return {reinterpret_cast<const char*>(Octets.data()), Octets.size()};
}

class Anneau : public ::testing::Test {
  protected:
    void SetUp() override {
        Anneau_ = AnneauES::Creer(8);
        if (!Anneau_) GTEST_SKIP() << "noyau sans io_uring";
        ASSERT_TRUE(Dossier_.Valide());
    }

    tests::DossierTemporaire Temp;
    std::unique_ptr<AnneauES> Anneau_;
    const Descripteur Dossier_{open(Temp.Chemin().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
};

// Dans l'ordre où elles sont préparées, quel que soit l'ordre où elles finissent ; une
// lecture reprend où la précédente s'est arrêtée, comme read().
TEST_F(Anneau, ResultatsAuRangDeChaqueRequete) {
    Temp.CreerFichier("a", "premier");
    Temp.CreerFichier("b", std::string(10000, 'b'));
    Anneau_->Ouvrir(Dossier_.Valeur(), "a", catalogue::DrapeauxOuvertureOrdinaire);
    Anneau_->Ouvrir(Dossier_.Valeur(), "absent", catalogue::DrapeauxOuvertureOrdinaire);
    Anneau_->Ouvrir(Dossier_.Valeur(), "b", catalogue::DrapeauxOuvertureOrdinaire);
    const std::vector<int> Ouverts = Anneau_->Executer();
    ASSERT_EQ(Ouverts.size(), 3u);
    EXPECT_GE(Ouverts[0], 0);
    EXPECT_EQ(Ouverts[1], -ENOENT);
    EXPECT_GE(Ouverts[2], 0);

    std::vector<std::uint8_t> A(100), B1(4096), B2(8192);
    Anneau_->Lire(Ouverts[0], A);
    Anneau_->Lire(Ouverts[2], B1);
    EXPECT_EQ(Anneau_->Executer(), (std::vector<int>{7, 4096}));
    EXPECT_EQ(Texte(std::span(A).first(7)), "premier");
    Anneau_->Lire(Ouverts[2], B2);
    Anneau_->Lire(Ouverts[0], A);
    EXPECT_EQ(Anneau_->Executer(), (std::vector<int>{10000 - 4096, 0}));

    Anneau_->Fermer(Ouverts[0]);
    Anneau_->Fermer(Ouverts[2]);
    Anneau_->Fermer(Ouverts[2]);
    EXPECT_EQ(Anneau_->Executer(), (std::vector<int>{0, 0, -EBADF}));
    // Rien de préparé : rien à attendre.
    EXPECT_TRUE(Anneau_->Executer().empty());
}

// Plus de requêtes que de places : la dernière est refusée, les autres partent.
TEST_F(Anneau, PleinRefuseSansPerdreLesAutres) {
    Temp.CreerFichier("a", "x");
    for (unsigned I = 0; I < Anneau_->Places(); ++I)
        Anneau_->Ouvrir(Dossier_.Valeur(), "a", catalogue::DrapeauxOuvertureOrdinaire);
    EXPECT_THROW(Anneau_->Ouvrir(Dossier_.Valeur(), "a", catalogue::DrapeauxOuvertureOrdinaire),
                 std::length_error);
    const std::vector<int> Ouverts = Anneau_->Executer();
    ASSERT_EQ(Ouverts.size(), Anneau_->Places());
    for (const int Fichier : Ouverts) {
        EXPECT_GE(Fichier, 0);
        close(Fichier);
    }
}

TEST(AnneauSansNoyau, VariableDEnvironnementLeRetire) {
    const tests::VariableTemporaire Sans{"CLICHARBRE_SANS_IO_URING", "1"};
    EXPECT_EQ(AnneauES::Creer(8), nullptr);
}

// Dans ce processus, l'appel système Numero échoue avec Erreur, comme sous le seccomp d'un
// conteneur ; les autres passent. Sans regard sur l'architecture : les numéros des appels
// de l'anneau sont les mêmes partout.
bool Refuser(long Numero, int Erreur) {
    std::array<sock_filter, 4> Filtre = {{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(Numero), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(Erreur)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    }};
    const sock_fprog Programme = {static_cast<unsigned short>(Filtre.size()), Filtre.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &Programme) == 0;
}

// Un noyau qui refuse l'anneau, ou qui le monte sans dire ce qu'il y sait faire (avant 5.6,
// ni ouverture ni lecture) : pas d'anneau, et le parcours choisit les fils ordinaires. Le
// refus d'un appel étranger à l'anneau ne change rien.
TEST(AnneauRefuse, LeParcoursPrendLesFilsOrdinaires) {
    if (!AnneauES::Creer(8)) GTEST_SKIP() << "noyau sans io_uring";
    const tests::DossierTemporaire Temp;
    struct Cas {
        const char* Nom;
        long Numero;
        int Erreur;
        bool AvecAnneau;
    };
    const std::vector<Cas> Table = {
        {"montage interdit", __NR_io_uring_setup, EPERM, false},
        {"montage inconnu", __NR_io_uring_setup, ENOSYS, false},
        {"sonde absente", __NR_io_uring_register, EINVAL, false},
        {"autre appel", __NR_getppid, EPERM, true},
    };
    for (const Cas& C : Table) {
        const tests::ResultatProcessus R = tests::ExecuterFonction([&] {
            if (!Refuser(C.Numero, C.Erreur))
                return std::string("filtre refusé : ") + std::strerror(errno);
            std::string Ecarts;
            if ((AnneauES::Creer(8) != nullptr) != C.AvecAnneau) Ecarts += "anneau ";
            const catalogue::PolitiqueDesFils Politique(4);
            if (Politique.Choisir(Temp.Chemin(), 0).AvecAnneau != C.AvecAnneau) Ecarts += "choix ";
            return Ecarts;
        });
        EXPECT_EQ(R.CodeSortie, 0) << C.Nom;
        EXPECT_EQ(R.Sortie, "") << C.Nom;
    }
}

// Un groupe : seules les entrées ordinaires sont ouvertes ; chaque image garde ses octets,
// et la suite se lit derrière eux.
TEST_F(Anneau, GroupeOuvreLesFichiersOrdinairesEtPoursuit) {
    std::string Long;
    for (int I = 0; I < 3000; ++I) Long += std::to_string(I) + ',';
    Temp.CreerFichier("long.jpg", Long);
    Temp.CreerFichier("court.jpg", "court");
    Temp.CreerFichier("vide.jpg");
    ASSERT_EQ(mkfifo((Temp / "tube.jpg").c_str(), 0644), 0);
    const std::vector<ImageAOuvrir> Images = {{"long.jpg", DT_REG},
                                              {"tube.jpg", DT_FIFO},
                                              {"disparu.jpg", DT_REG},
                                              {"court.jpg", DT_REG},
                                              {"vide.jpg", DT_REG}};
    const std::vector<std::size_t> Morceaux(Images.size(), 4096);
    catalogue::TamponsDuGroupe Tampons;
    catalogue::LectureGroupee Groupe(*Anneau_, Dossier_.Valeur(), Images, Morceaux, Tampons);
    EXPECT_EQ(Texte(Groupe[0].Octets), Long.substr(0, 4096));
    EXPECT_EQ(Groupe[1].Fichier, -1);
    EXPECT_EQ(Groupe[2].Fichier, -1);
    EXPECT_EQ(Texte(Groupe[3].Octets), "court");
    EXPECT_GE(Groupe[4].Fichier, 0);
    EXPECT_TRUE(Groupe[4].Octets.empty());

    const std::vector<std::size_t> Indices = {0, 3}, Jusqua = {10000, 4096};
    Groupe.Prolonger(Indices, Jusqua);
    EXPECT_EQ(Texte(Groupe[0].Octets), Long.substr(0, 10000));
    EXPECT_EQ(Texte(Groupe[3].Octets), "court");
    // Le fichier est toujours là, sa position derrière ce qui est lu.
    std::array<char, 4> Suite{};
    ASSERT_EQ(read(Groupe[0].Fichier, Suite.data(), Suite.size()), 4);
    EXPECT_EQ(std::string(Suite.data(), Suite.size()), Long.substr(10000, 4));
}

// Les suites d'un groupe : plusieurs tours pour une même image, des images qui remplissent
// plus d'un bloc, puis un second groupe sur les mêmes tampons : chacune garde ses octets.
TEST_F(Anneau, SuitesDeChaqueImageGardeesSansSeMeler) {
    std::vector<std::string> Contenus;
    std::vector<std::string> Noms;
    for (int I = 0; I < 8; ++I) {
        std::string Contenu;
        while (Contenu.size() < 70000)
            Contenu += std::to_string(I) + ':' + std::to_string(Contenu.size()) + ';';
        Noms.push_back("image" + std::to_string(I) + ".jpg");
        Temp.CreerFichier(Noms.back(), Contenu);
        Contenus.push_back(std::move(Contenu));
    }
    std::vector<ImageAOuvrir> Images;
    for (const std::string& Nom : Noms) Images.push_back({Nom.c_str(), DT_REG});
    const std::vector<std::size_t> Morceaux(Images.size(), 4096);
    catalogue::TamponsDuGroupe Tampons;
    for (int Groupe = 0; Groupe < 2; ++Groupe) {
        catalogue::LectureGroupee Lus(*Anneau_, Dossier_.Valeur(), Images, Morceaux, Tampons);
        // Toutes à 40 000 octets (plus d'un bloc à elles toutes), puis une sur deux à 65 536.
        std::vector<std::size_t> Toutes, Jusqua40;
        for (std::size_t K = 0; K < Images.size(); ++K) {
            Toutes.push_back(K);
            Jusqua40.push_back(40000 + 100 * K);
        }
        Lus.Prolonger(Toutes, Jusqua40);
        const std::vector<std::size_t> Paires = {0, 2, 4, 6}, Jusqua64(4, 65536);
        Lus.Prolonger(Paires, Jusqua64);
        for (std::size_t K = 0; K < Images.size(); ++K) {
            const std::size_t Attendus = K % 2 == 0 ? 65536 : 40000 + 100 * K;
            EXPECT_EQ(Texte(Lus[K].Octets), Contenus[K].substr(0, Attendus))
                << "groupe " << Groupe << ", image " << K;
        }
    }
}

// Une requête qui attend (un tube encore vide) se voit dans les attentes de l'anneau ; une
// lecture d'un fichier en cache finit pendant sa soumission.
TEST_F(Anneau, AttentesSeulementQuandUneRequeteAttend) {
    Temp.CreerFichier("a", "contenu");
    const Descripteur Fichier(openat(Dossier_.Valeur(), "a", O_RDONLY | O_CLOEXEC));
    std::vector<std::uint8_t> Tampon(64);
    Anneau_->Lire(Fichier.Valeur(), Tampon);
    EXPECT_EQ(Anneau_->Executer(), (std::vector<int>{7}));
    EXPECT_EQ(Anneau_->Attentes(), 0u);

    std::array<int, 2> Tube{};
    ASSERT_EQ(pipe2(Tube.data(), O_CLOEXEC), 0);
    const Descripteur Lecture(Tube[0]), Ecriture(Tube[1]);
    std::thread Ecrivain([&Ecriture] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ASSERT_EQ(write(Ecriture.Valeur(), "tard", 4), 4);
    });
    Anneau_->Lire(Lecture.Valeur(), Tampon);
    EXPECT_EQ(Anneau_->Executer(), (std::vector<int>{4}));
    Ecrivain.join();
    EXPECT_EQ(Anneau_->Attentes(), 1u);
}

// Un tube à la place d'une entrée listée ordinaire : ouvert sans bloquer, jamais lu ; un lien
// à sa place ne s'ouvre pas.
TEST_F(Anneau, GroupeNeLitQueDesFichiersOrdinaires) {
    Temp.CreerFichier("a.jpg", "image");
    ASSERT_EQ(mkfifo((Temp / "tube.jpg").c_str(), 0644), 0);
    Temp.CreerLien("lien.jpg", "a.jpg");
    const Descripteur Bouts(open((Temp / "tube.jpg").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    ASSERT_EQ(write(Bouts.Valeur(), "octets", 6), 6);
    const std::vector<ImageAOuvrir> Images = {
        {"tube.jpg", DT_REG}, {"lien.jpg", DT_REG}, {"a.jpg", DT_REG}};
    const std::vector<std::size_t> Morceaux(Images.size(), 4096);
    catalogue::TamponsDuGroupe Tampons;
    const catalogue::LectureGroupee Groupe(*Anneau_, Dossier_.Valeur(), Images, Morceaux, Tampons);
    EXPECT_EQ(Groupe[0].Fichier, -1);
    EXPECT_EQ(Groupe[1].Fichier, -1);
    EXPECT_EQ(Texte(Groupe[2].Octets), "image");
    EXPECT_EQ(Groupe[2].Etat.Taille, 5U);
    int EnAttente = 0;
    ASSERT_EQ(ioctl(Bouts.Valeur(), FIONREAD, &EnAttente), 0);
    EXPECT_EQ(EnAttente, 6);
}

}  // namespace
