// Le gestionnaire des signaux de fin : il supprime les noms surveillés, et eux seuls,
// puis le processus finit par le signal reçu.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/systeme/Descripteur.h"
#include "catalogue/systeme/SignauxDeFin.h"
#include "outils/DossierTemporaire.h"

namespace {

namespace fs = std::filesystem;
using catalogue::TemporaireSurveille;

// Statut d'un enfant qui installe les gestionnaires, fait Action dans Dossier ouvert,
// puis reçoit Signal ; il sort par 0 s'il y survit.
int StatutApres(const std::string& Dossier, int Signal, const std::function<void(int)>& Action,
                bool IgnoreAvant = false) {
    // The child installs the handlers and raises the signal; the parent only waits, so its own
    // signal dispositions and files stay untouched.
    const pid_t Enfant = fork();
    if (Enfant == 0) {
        // Ignoring is set before InstallerSignauxDeFin runs, so the installer finds the signal
        // already ignored.
        if (IgnoreAvant) signal(Signal, SIG_IGN);
        catalogue::InstallerSignauxDeFin();
        // O_PATH with O_DIRECTORY gives a directory descriptor for the guards to name files
        // relative to, without needing read rights on the directory.
        const catalogue::Descripteur Ouvert(open(Dossier.c_str(), O_PATH | O_DIRECTORY));
        Action(Ouvert.Valeur());
        // If the handler ends the process by this signal, _exit(0) is never reached. An exit
        // status of 0 therefore means the child survived.
        raise(Signal);
        // _exit skips the static destructors and atexit handlers copied from the test process.
        _exit(0);
    }
    // Statut stays -1 if waitpid fails.
    int Statut = -1;
    waitpid(Enfant, &Statut, 0);
    return Statut;
}

TEST(SignauxDeFin, SupprimeLesNomsSurveillesSeulement) {
    struct Cas {
        const char* Nom;
        int Signal;
        std::function<void(int)> Action;
        std::vector<std::string> Restants;
    };
    const Cas Table[] = {
        {"nom surveillé",
         SIGINT,
         // Statique : gardée jusqu'au signal.
         [](int D) { static const TemporaireSurveille Garde(D, "a"); },
         {"b"}},
        {"garde détruite avant le signal",
         SIGTERM,
         [](int D) { const TemporaireSurveille Garde(D, "a"); },
         {"a", "b"}},
        {"deux gardes, une détruite",
         SIGHUP,
         [](int D) {
             // The static guard outlives the lambda, but the local guard is destroyed on return.
             // So only "b" is removed and "a" remains.
             static const TemporaireSurveille Gardee(D, "b");
             const TemporaireSurveille Garde(D, "a");
         },
         {"a"}},
        {"places libérées et reprises",
         SIGINT,
         [](int D) {
             // Each of the 100 guards is destroyed before the next is built. If slots were not
             // freed, the table would fill and "b" would go unwatched.
             for (int I = 0; I < 100; ++I) const TemporaireSurveille Garde(D, "a");
             static const TemporaireSurveille Gardee(D, "b");
         },
         {"a"}},
    };
    for (const Cas& C : Table) {
        tests::DossierTemporaire Dossier;
        Dossier.CreerFichier("a");
        Dossier.CreerFichier("b");
        const int Statut = StatutApres(Dossier.Chemin(), C.Signal, C.Action);
        EXPECT_TRUE(WIFSIGNALED(Statut) && WTERMSIG(Statut) == C.Signal)
            << C.Nom << " : statut " << Statut;
        std::vector<std::string> Restants;
        for (const fs::directory_entry& E : fs::directory_iterator(Dossier.Chemin()))
            Restants.push_back(E.path().filename());
        // directory_iterator order is unspecified, so the names are sorted before comparing.
        std::sort(Restants.begin(), Restants.end());
        EXPECT_EQ(Restants, C.Restants) << C.Nom;
    }
}

// nohup ou une tâche de fond ignorent un signal : il le reste, rien n'est supprimé.
TEST(SignauxDeFin, SignalIgnoreAuLancementLeReste) {
    tests::DossierTemporaire Dossier;
    Dossier.CreerFichier("a");
    const int Statut = StatutApres(
        Dossier.Chemin(), SIGHUP, [](int D) { static const TemporaireSurveille Garde(D, "a"); },
        true);
    EXPECT_TRUE(WIFEXITED(Statut) && WEXITSTATUS(Statut) == 0) << "statut " << Statut;
    EXPECT_TRUE(fs::exists(Dossier / "a"));
}

TEST(SignauxDeFin, SansPlaceLibreRienNEstSurveille) {
    std::vector<std::unique_ptr<TemporaireSurveille>> Gardes;
    // Guards are added until one is refused. The cap of 1000 stops the loop, and the check below
    // fails if no refusal came by then.
    while (Gardes.size() < 1000) {
        Gardes.push_back(std::make_unique<TemporaireSurveille>(-1, "x"));
        if (!Gardes.back()->Surveille()) break;
    }
    EXPECT_FALSE(Gardes.back()->Surveille());
    // Destroying every guard frees all the slots, so a new guard is watched again.
    Gardes.clear();
    EXPECT_TRUE(TemporaireSurveille(-1, "x").Surveille());
    // A 300-byte name is refused even with free slots.
    EXPECT_FALSE(TemporaireSurveille(-1, std::string(300, 'n')).Surveille());
}

}  // namespace
