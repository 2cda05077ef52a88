// clicharbre-cli --csv : les octets d'un nom Latin-1 sous C, et la fin par un signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "outils/DossierTemporaire.h"
#include "outils/Processus.h"

namespace {

using tests::ExecuterProgramme;

const std::string Marque = "\xEF\xBB\xBF";

// Sous C (Windows-1252), un nom qui n'est pas de l'UTF-8 garde ses octets ; en UTF-8
// aussi, comme avant.
TEST(CliEnregistrement, NomLatin1GardeSesOctets) {
    tests::DossierTemporaire Temp;
    Temp.CreerFichier("R/\xE9t\xE9.jpg");
    struct Cas {
        const char* Nom;
        tests::Environnement Variables;  // valeur vide : variable retirée
        std::string Debut;
    };
    const std::string Ligne = "\"\xE9t\xE9.jpg\";\"";
    const Cas Table[] = {
        {"LANG=C", {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "C"}}, Ligne},
        {"sans LANG", {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", ""}}, Ligne},
        {"LC_ALL=C.UTF-8", {{"LC_ALL", "C.UTF-8"}, {"LANG", ""}}, Marque + Ligne},
    };
    for (const Cas& C : Table) {
        const std::string Fichier = Temp / "liste.csv";
        tests::Environnement Variables = C.Variables;
        Variables.emplace_back("TZ", "UTC");
        const tests::ResultatProcessus R =
            ExecuterProgramme({CLICHARBRE_CLI, "--csv", Fichier, Temp / "R"}, Variables);
        ASSERT_EQ(R.CodeSortie, 0) << C.Nom << " : " << R.Erreurs;
        const std::string Octets = tests::LireFichier(Fichier);
        EXPECT_EQ(Octets.rfind(C.Debut, 0), 0u) << C.Nom << " : " << Octets;
    }
}

// Signaux dont le processus a posé un gestionnaire (ligne SigCgt de /proc).
unsigned long long SignauxCaptes(pid_t Processus) {
    std::ifstream Etat("/proc/" + std::to_string(Processus) + "/status");
    for (std::string Ligne; std::getline(Etat, Ligne);)
        if (Ligne.rfind("SigCgt:", 0) == 0) return std::stoull(Ligne.substr(7), nullptr, 16);
    return 0;
}

// Le CSV écrit dans un tube que personne ne vide : le programme reste bloqué pendant
// l'enregistrement, le temps de lui envoyer le signal.
class CliSignal : public ::testing::TestWithParam<int> {};

TEST_P(CliSignal, GestionnairePoseEtFinParLeMemeSignal) {
    const int Signal = GetParam();
    tests::DossierTemporaire Temp;
    char Nom[32];
    for (int I = 0; I < 4000; ++I) {
        std::snprintf(Nom, sizeof Nom, "R/IMG_%04d.jpg", I);
        Temp.CreerFichier(Nom);
    }
    const std::string Tube = Temp / "tube.csv";
    ASSERT_EQ(mkfifo(Tube.c_str(), 0600), 0);
    const int Lecteur = open(Tube.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(Lecteur, 0);

    const pid_t Enfant = fork();
    ASSERT_GE(Enfant, 0);
    if (Enfant == 0) {
        const int Vide = open("/dev/null", O_RDWR);
        dup2(Vide, STDIN_FILENO);
        dup2(Vide, STDOUT_FILENO);
        dup2(Vide, STDERR_FILENO);
        setenv("LC_ALL", "C.UTF-8", 1);
        const std::string Dossier = Temp / "R";
        execl(CLICHARBRE_CLI, CLICHARBRE_CLI, "--csv", Tube.c_str(), Dossier.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // Les premiers octets du CSV : le programme enregistre.
    pollfd Attente{Lecteur, POLLIN, 0};
    const bool Enregistre = poll(&Attente, 1, 10000) == 1;
    const unsigned long long Captes = SignauxCaptes(Enfant);
    kill(Enfant, Signal);
    int Statut = 0;
    waitpid(Enfant, &Statut, 0);
    close(Lecteur);
    ASSERT_TRUE(Enregistre) << "aucun octet du CSV en 10 s";
    for (const int S : {SIGINT, SIGTERM, SIGHUP})
        EXPECT_NE(Captes & (1ULL << (S - 1)), 0u) << "pas de gestionnaire pour " << strsignal(S);
    ASSERT_TRUE(WIFSIGNALED(Statut)) << "statut " << Statut;
    EXPECT_EQ(WTERMSIG(Statut), Signal);
}

INSTANTIATE_TEST_SUITE_P(Signaux, CliSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& Info) {
                             return std::string(sigabbrev_np(Info.param));
                         });

}  // namespace
