// Lecteur parallèle nu : N fils se partagent une file de travail, dossiers à lister (chacun
// une fois) et fichiers à ouvrir, dont lire les premiers octets, puis à fermer.
// - Plancher parallèle du moteur (bench/comparer) : --octets 4096, autant de fils que de
//   processeurs permis au processus (le défaut).
// - Vérification d'un partage lent avant d'y mesurer le moteur (64 Kio) : sur un partage
//   qui répond en L ms, R requêtes doivent prendre à peu près R × L / N ; sinon le partage
//   fait la queue et ne ressemble pas à un client réseau.
// - Plancher d'un second parcours, quand l'index sert chaque date : --stat, un stat de chaque
//   fichier relatif à son dossier, fait par le fil qui vient de le lister, au lieu de l'ouvrir.
//   lecteur_parallele DOSSIER [--fils N] [--octets N | --stat]
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TailleLue.h"
#include "catalogue/systeme/Descripteur.h"

namespace {

using catalogue::Descripteur;

struct Travail {
    std::string Chemin;
    bool Dossier = false;
};

// Prendre attend tant que la file est vide et qu'un fil au travail peut encore la
// remplir ; rien quand tout est fait.
class FileDeTravail {
  public:
    void Ajouter(Travail T) {
        {
            const std::lock_guard Garde(Verrou_);
            File_.push_back(std::move(T));
        }
        Reveil_.notify_one();
    }

    std::optional<Travail> Prendre() {
        std::unique_lock Garde(Verrou_);
        Reveil_.wait(Garde, [this] { return !File_.empty() || EnCours_ == 0; });
        if (File_.empty()) return std::nullopt;
        Travail T = std::move(File_.front());
        File_.pop_front();
        ++EnCours_;
        return T;
    }

    void Finir() {
        bool ToutFait = false;
        {
            const std::lock_guard Garde(Verrou_);
            ToutFait = --EnCours_ == 0 && File_.empty();
        }
        if (ToutFait) Reveil_.notify_all();
    }

  private:
    std::mutex Verrou_;
    std::condition_variable Reveil_;
    std::deque<Travail> File_;
    std::size_t EnCours_ = 0;
};

struct Bilan {
    std::atomic<unsigned long long> Dossiers = 0;
    std::atomic<unsigned long long> Fichiers = 0;
    std::atomic<unsigned long long> Octets = 0;
};

std::string Joindre(const std::string& Dossier, const char* Nom) {
    return Dossier.back() == '/' ? Dossier + Nom : Dossier + '/' + Nom;
}

// AvecStat : chaque fichier regardé par un stat relatif au dossier, dès qu'il est listé, au
// lieu d'être mis dans la file pour être lu.
void Lister(const std::string& Chemin, FileDeTravail& File, Bilan& B, bool AvecStat) {
    const std::unique_ptr<DIR, int (*)(DIR*)> Flux(opendir(Chemin.c_str()), closedir);
    if (!Flux) return;
    ++B.Dossiers;
    while (const dirent* Entree = readdir(Flux.get())) {
        if (std::strcmp(Entree->d_name, ".") == 0 || std::strcmp(Entree->d_name, "..") == 0)
            continue;
        unsigned char Type = Entree->d_type;
        if (Type == DT_UNKNOWN) {
            struct stat Etat {};
            if (fstatat(dirfd(Flux.get()), Entree->d_name, &Etat, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            Type = S_ISDIR(Etat.st_mode) ? DT_DIR : S_ISREG(Etat.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (Type == DT_REG && AvecStat) {
            struct stat Etat {};
            if (fstatat(dirfd(Flux.get()), Entree->d_name, &Etat, AT_SYMLINK_NOFOLLOW) == 0)
                ++B.Fichiers;
        } else if (Type == DT_DIR || Type == DT_REG) {
            File.Ajouter({Joindre(Chemin, Entree->d_name), Type == DT_DIR});
        }
    }
}

void Lire(const std::string& Chemin, std::vector<char>& Tampon, Bilan& B) {
    const Descripteur Fichier(open(Chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (Fichier.Valeur() < 0) return;
    ++B.Fichiers;
    const ssize_t Lu = read(Fichier.Valeur(), Tampon.data(), Tampon.size());
    if (Lu > 0) B.Octets += static_cast<unsigned long long>(Lu);
}

// Octets : 0 pour un stat de chaque fichier.
void Travailler(FileDeTravail& File, Bilan& B, std::size_t Octets) {
    std::vector<char> Tampon(Octets);
    while (std::optional<Travail> T = File.Prendre()) {
        if (T->Dossier)
            Lister(T->Chemin, File, B, Octets == 0);
        else
            Lire(T->Chemin, Tampon, B);
        File.Finir();
    }
}

int Usage() {
    std::fputs("usage : lecteur_parallele DOSSIER [--fils N] [--octets N | --stat]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string Racine;
    // Par défaut, un fil par processeur que le processus peut utiliser (taskset compris).
    cpu_set_t Permis;
    CPU_ZERO(&Permis);
    unsigned long Fils = sched_getaffinity(0, sizeof Permis, &Permis) == 0 ? CPU_COUNT(&Permis) : 1;
    std::size_t Octets = bancs::TailleLue;
    for (int I = 1; I < argc; ++I) {
        if (std::strcmp(argv[I], "--fils") == 0 && I + 1 < argc) {
            Fils = std::strtoul(argv[++I], nullptr, 10);
            if (Fils == 0 || Fils > 1024) return Usage();
        } else if (std::strcmp(argv[I], "--octets") == 0 && I + 1 < argc) {
            Octets = std::strtoul(argv[++I], nullptr, 10);
            if (Octets == 0 || Octets > (std::size_t{1} << 30)) return Usage();
        } else if (std::strcmp(argv[I], "--stat") == 0) {
            Octets = 0;
        } else if (Racine.empty()) {
            Racine = argv[I];
        } else {
            return Usage();
        }
    }
    if (Racine.empty()) return Usage();

    FileDeTravail File;
    Bilan B;
    const auto Debut = std::chrono::steady_clock::now();
    File.Ajouter({Racine, true});
    {
        std::vector<std::jthread> Travailleurs;
        for (unsigned long I = 0; I < Fils; ++I)
            Travailleurs.emplace_back([&] { Travailler(File, B, Octets); });
    }
    const std::chrono::duration<double> Duree = std::chrono::steady_clock::now() - Debut;
    std::printf("%lu fils : %llu dossiers, %llu fichiers, %llu octets lus, %.3f s\n", Fils,
                B.Dossiers.load(), B.Fichiers.load(), B.Octets.load(), Duree.count());
    return 0;
}
