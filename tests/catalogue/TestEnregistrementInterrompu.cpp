// Un enregistrement interrompu par un signal à un moment tiré au hasard : le dossier
// garde l'ancien fichier ou le nouveau entier, et rien d'autre.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/sorties/FichierCsv.h"
#include "catalogue/systeme/SignauxDeFin.h"
#include "outils/DossierTemporaire.h"

namespace {

namespace fs = std::filesystem;
using catalogue::EcrireFichierCSV;

constexpr int Essais = 20;
const std::string Ancien = "\"ancien\"\r\n";

// Environ 200 000 lignes (9 Mo) : l'écriture dure assez pour être interrompue.
const std::string& GrandCsv() {
    static const std::string Texte = [] {
        std::string T;
        char Ligne[96];
        for (int I = 0; I < 200000; ++I) {
            const int N =
                std::snprintf(Ligne, sizeof Ligne,
                              "\"dossier\";\"IMG_%06d.jpg\";\"01/02/2024\";\"10:11:12\"\r\n", I);
            T.append(Ligne, static_cast<std::size_t>(N));
        }
        return T;
    }();
    return Texte;
}

const std::string& OctetsNouveaux() {
    static const std::string Octets = catalogue::EncoderTexteCSV(GrandCsv(), "UTF-8");
    return Octets;
}

bool FichierAnonymePossible(const std::string& Dossier) {
    const int F = open(Dossier.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (F < 0) return false;
    close(F);
    return true;
}

struct Cas {
    const char* Nom;
    bool Anonyme;  // faux : chemin du fichier nommé, forcé par CLICHARBRE_SANS_O_TMPFILE
    int Signal;
};

std::ostream& operator<<(std::ostream& Flux, const Cas& C) { return Flux << C.Nom; }

// Graine tirée, ou fixée par CLICHARBRE_GRAINE pour rejouer un échec.
unsigned GraineDuTest() {
    if (const char* Fixee = std::getenv("CLICHARBRE_GRAINE"); Fixee && *Fixee)
        return static_cast<unsigned>(std::strtoul(Fixee, nullptr, 10));
    return std::random_device()();
}

// L'enfant prévient ("p") juste avant d'enregistrer, puis ("f") après ; il attend
// ensuite le signal, pour toujours finir par lui.
pid_t LancerEnregistrement(const std::string& Chemin, bool Anonyme, int& Lecture) {
    int Tube[2];
    if (pipe2(Tube, O_CLOEXEC) != 0) return -1;
    const pid_t Enfant = fork();
    if (Enfant != 0) {
        close(Tube[1]);
        Lecture = Tube[0];
        return Enfant;
    }
    close(Tube[0]);
    if (!Anonyme) setenv("CLICHARBRE_SANS_O_TMPFILE", "1", 1);
    catalogue::InstallerSignauxDeFin();
    if (write(Tube[1], "p", 1) != 1) _exit(3);
    try {
        EcrireFichierCSV(Chemin, GrandCsv(), "UTF-8");
    } catch (...) {
        _exit(4);
    }
    if (write(Tube[1], "f", 1) != 1) _exit(3);
    for (;;) pause();
}

// Attend un octet de l'enfant, au plus 10 s ; vide s'il n'en vient pas.
std::string LireOctet(int Lecture) {
    pollfd Attente{Lecture, POLLIN, 0};
    if (poll(&Attente, 1, 10000) != 1) return {};
    char Octet = 0;
    return read(Lecture, &Octet, 1) == 1 ? std::string(1, Octet) : std::string();
}

// Durée d'un enregistrement entier dans un enfant, la plus courte de trois : les
// signaux tombent dans cet intervalle. Zéro en cas d'échec.
std::chrono::microseconds DureeDansUnEnfant(const std::string& Chemin, bool Anonyme) {
    auto Duree = std::chrono::microseconds::max();
    for (int Mesure = 0; Mesure < 3; ++Mesure) {
        int Lecture = -1;
        const pid_t Enfant = LancerEnregistrement(Chemin, Anonyme, Lecture);
        if (Enfant < 0) return {};
        const bool Commence = LireOctet(Lecture) == "p";
        const auto Debut = std::chrono::steady_clock::now();
        const bool Fini = Commence && LireOctet(Lecture) == "f";
        Duree = std::min(Duree, std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::steady_clock::now() - Debut));
        close(Lecture);
        kill(Enfant, SIGKILL);
        waitpid(Enfant, nullptr, 0);
        if (!Fini) return {};
    }
    return Duree;
}

class EnregistrementInterrompu : public ::testing::TestWithParam<Cas> {
  protected:
    tests::DossierTemporaire Dossier;
};

TEST_P(EnregistrementInterrompu, AncienOuNouveauEntierEtRienDAutre) {
    const Cas& C = GetParam();
    if (C.Anonyme && !FichierAnonymePossible(Dossier.Chemin()))
        GTEST_SKIP() << "O_TMPFILE refusé par le système de fichiers de " << Dossier.Chemin();
    const std::string Chemin = Dossier / "liste.csv";

    const auto Duree = DureeDansUnEnfant(Chemin, C.Anonyme);
    ASSERT_GT(Duree.count(), 0) << "l'enregistrement sans signal a échoué";

    const unsigned Graine = GraineDuTest();
    std::cout << C.Nom << " : graine " << Graine << " (CLICHARBRE_GRAINE=" << Graine
              << " pour rejouer), enregistrement de " << Duree.count() << " µs\n";
    std::mt19937 Alea(Graine);
    std::uniform_int_distribution<long> Tirage(0, Duree.count());
    int Pendant = 0;
    int CopiesRestees = 0;
    for (int Essai = 0; Essai < Essais; ++Essai) {
        Dossier.CreerFichier("liste.csv", Ancien);
        const long Delai = Tirage(Alea);
        SCOPED_TRACE("graine " + std::to_string(Graine) + ", essai " + std::to_string(Essai) +
                     ", signal après " + std::to_string(Delai) + " µs");
        int Lecture = -1;
        const pid_t Enfant = LancerEnregistrement(Chemin, C.Anonyme, Lecture);
        ASSERT_GT(Enfant, 0) << std::strerror(errno);
        ASSERT_EQ(LireOctet(Lecture), "p") << "l'enfant n'a pas commencé";
        std::this_thread::sleep_for(std::chrono::microseconds(Delai));
        ASSERT_EQ(kill(Enfant, C.Signal), 0);
        int Statut = 0;
        ASSERT_EQ(waitpid(Enfant, &Statut, 0), Enfant);
        const std::string Fin = LireOctet(Lecture);
        close(Lecture);
        if (Fin.empty()) ++Pendant;
        ASSERT_TRUE(WIFSIGNALED(Statut)) << "statut " << Statut;
        EXPECT_EQ(WTERMSIG(Statut), C.Signal);

        for (const fs::directory_entry& Entree : fs::directory_iterator(Dossier.Chemin())) {
            const std::string Nom = Entree.path().filename();
            const std::string Contenu = tests::LireFichier(Entree.path());
            if (Nom == "liste.csv") {
                EXPECT_TRUE(Contenu == Ancien || Contenu == OctetsNouveaux())
                    << "liste.csv partiel : " << Contenu.size() << " octets";
                continue;
            }
            // Seul un SIGKILL entre le lien et le renommage, un instant de quelques
            // microsecondes, laisse un nom temporaire, sur une copie entière : une fois
            // sur les essais au plus (un fichier nommé, lui, reste entier pendant tout fsync).
            const bool Tolere = C.Signal == SIGKILL && C.Anonyme && Contenu == OctetsNouveaux() &&
                                CopiesRestees++ == 0;
            EXPECT_TRUE(Tolere) << "fichier resté : " << Nom << " (" << Contenu.size()
                                << " octets)";
            fs::remove(Entree.path());
        }
    }
    std::cout << C.Nom << " : " << Pendant << " signaux sur " << Essais
              << " pendant l'enregistrement\n";
}

// Un fichier nommé ne survit pas à SIGKILL : ce chemin n'est essayé qu'avec les signaux
// que le programme reçoit.
INSTANTIATE_TEST_SUITE_P(
    Signaux, EnregistrementInterrompu,
    ::testing::Values(Cas{"AnonymeSIGKILL", true, SIGKILL}, Cas{"AnonymeSIGINT", true, SIGINT},
                      Cas{"AnonymeSIGTERM", true, SIGTERM}, Cas{"AnonymeSIGHUP", true, SIGHUP},
                      Cas{"NommeSIGINT", false, SIGINT}, Cas{"NommeSIGTERM", false, SIGTERM},
                      Cas{"NommeSIGHUP", false, SIGHUP}),
    [](const ::testing::TestParamInfo<Cas>& Info) { return std::string(Info.param.Nom); });

}  // namespace
