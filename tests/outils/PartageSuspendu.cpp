/*
 * Starts the partage_bloque FUSE server as a child and waits until its mount point is mounted.
 * Relacher kills it and then lazily unmounts. The constructor checks the mount every 10 ms for up
 * to 10 s. A server that exits early is only reaped, while one that never mounts is released
 * before the throw. Serveur_ at -1 makes Relacher do nothing, so calling it before destruction is
 * harmless.
 */
#include "outils/PartageSuspendu.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "outils/Processus.h"

namespace tests {

namespace {

// The final "" is reached only for a value outside the three enumerators.
const char* Option(PartageSuspendu::Requete Sorte) {
    switch (Sorte) {
        case PartageSuspendu::Requete::Lecture:
            return "--lecture";
        case PartageSuspendu::Requete::Ouverture:
            return "--ouverture";
        case PartageSuspendu::Requete::Listage:
            return "--listage";
    }
    return "";
}

// Monté : le point de montage n'est plus sur le système de son dossier parent.
bool EstMonte(const std::string& PointDeMontage) {
    struct stat Point {};
    // Different st_dev values between the point and its ".." mean another file system is mounted
    // there.
    struct stat Parent {};
    return stat(PointDeMontage.c_str(), &Point) == 0 &&
           stat((PointDeMontage + "/..").c_str(), &Parent) == 0 && Point.st_dev != Parent.st_dev;
}

}  // namespace

bool PartageSuspendu::Possible(std::string& Raison) {
    if (access("/dev/fuse", F_OK) != 0) {
        Raison = "skipped: no /dev/fuse";
        return false;
    }
    return true;
}

PartageSuspendu::PartageSuspendu(const std::string& Source, const std::string& PointDeMontage,
                                 Requete Sorte, const std::string& Chemin)
    : PointDeMontage_(PointDeMontage) {
    // The argument order follows the server's usage: source, mount point, option, path.
    const std::vector<std::string> Arguments = {CLICHARBRE_PARTAGE_BLOQUE, Source, PointDeMontage,
                                                Option(Sorte), Chemin};
    // Préparé avant le fork : l'enfant n'alloue rien (malloc peut y être verrouillé).
    std::vector<char*> Argv;
    for (const std::string& A : Arguments) Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    Serveur_ = fork();
    if (Serveur_ < 0) throw std::runtime_error("fork");
    if (Serveur_ == 0) {
        // execv doesn't search PATH, so the server path must be usable as it is; exit code 127
        // marks a failed exec.
        execv(Argv[0], Argv.data());
        _exit(127);
    }
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!EstMonte(PointDeMontage_)) {
        int Etat = 0;
        // The child has already exited and is reaped here, so there is no process to kill and
        // nothing to unmount.
        if (waitpid(Serveur_, &Etat, WNOHANG) == Serveur_) {
            Serveur_ = -1;
            throw std::runtime_error("partage_bloque n'a pas pu monter " + PointDeMontage_);
        }
        if (std::chrono::steady_clock::now() > Limite) {
            // A throwing constructor doesn't run the destructor, so the server must be released
            // here.
            Relacher();
            throw std::runtime_error("partage_bloque : pas de montage en 10 s");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

PartageSuspendu::~PartageSuspendu() { Relacher(); }

void PartageSuspendu::Relacher() {
    if (Serveur_ < 0) return;
    // Le serveur tué, /dev/fuse se ferme : chaque requête en attente finit en erreur.
    kill(Serveur_, SIGKILL);
    // Retried on EINTR so the killed child is reaped before the unmount.
    while (waitpid(Serveur_, nullptr, 0) < 0 && errno == EINTR) {
    }
    Serveur_ = -1;
    // -z detaches the mount even while it is still busy; the result is not checked.
    ExecuterProgramme({"fusermount3", "-u", "-z", PointDeMontage_});
}

}  // namespace tests
