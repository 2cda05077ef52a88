// clicharbre-cli sur un partage dont le serveur ne répond plus : Ctrl-C le termine, par
// SIGINT, pour qu'une boucle du shell qui l'appelle s'arrête aussi.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "outils/DossierTemporaire.h"
#include "outils/FabriqueJpeg.h"
#include "outils/PartageSuspendu.h"

namespace {

using tests::PartageSuspendu;

// L'état d'un processus dans /proc ('R', 'S', 'D', 'Z'...), ou 0 quand il n'y est plus.
char EtatDuProcessus(pid_t Processus) {
    std::ifstream Stat("/proc/" + std::to_string(Processus) + "/stat");
    std::string Ligne;
    if (!std::getline(Stat, Ligne)) return 0;
    const std::size_t Fin = Ligne.rfind(')');
    return Fin == std::string::npos || Fin + 2 >= Ligne.size() ? 0 : Ligne[Fin + 2];
}

TEST(CliPartageSuspendu, CtrlCTermineParSIGINT) {
    std::string Raison;
    if (!PartageSuspendu::Possible(Raison)) GTEST_SKIP() << Raison;
    tests::DossierTemporaire Temp;
    const std::string Image = tests::TexteDe(tests::ImageJpeg({}));
    for (const char* Nom : {"source/a.jpg", "source/sous/b.jpg", "source/sous/c.jpg"})
        Temp.CreerFichier(Nom, Image);
    Temp.CreerDossier("montage");
    for (const auto Sorte :
         {PartageSuspendu::Requete::Lecture, PartageSuspendu::Requete::Ouverture}) {
        PartageSuspendu Partage(Temp / "source", Temp / "montage", Sorte, "/sous/b.jpg");
        const std::string Montage = Temp / "montage";
        const std::string Liste = Temp / "liste.csv";
        const pid_t Cli = fork();
        ASSERT_GE(Cli, 0);
        if (Cli == 0) {
            execl(CLICHARBRE_CLI, CLICHARBRE_CLI, "--csv", Liste.c_str(), Montage.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        EXPECT_NE(EtatDuProcessus(Cli), 'Z') << "le parcours n'a pas été suspendu";
        kill(Cli, SIGINT);
        // Le fil bloqué dans le noyau retient le processus jusqu'au retour du serveur ;
        // tous les autres, dont le principal, sont déjà finis.
        const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        char Etat = EtatDuProcessus(Cli);
        while (Etat != 'Z' && std::chrono::steady_clock::now() < Limite) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Etat = EtatDuProcessus(Cli);
        }
        EXPECT_EQ(Etat, 'Z') << "SIGINT sans effet en 10 s";
        Partage.Relacher();
        int Statut = 0;
        ASSERT_EQ(waitpid(Cli, &Statut, 0), Cli);
        EXPECT_TRUE(WIFSIGNALED(Statut) && WTERMSIG(Statut) == SIGINT) << Statut;
        EXPECT_FALSE(std::ifstream(Temp / "liste.csv").good());
    }
}

}  // namespace
