#include "outils/Processus.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace tests {

namespace {

bool DevenirNobody() {
    return getuid() != 0 ||
           (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0);
}

// Vrai si nobody peut exécuter ce fichier : chaque dossier au-dessus lui est traversable.
bool AtteignableParNobody(const std::filesystem::path& Chemin) {
    struct stat Etat {};
    if (stat(Chemin.c_str(), &Etat) != 0 || (Etat.st_mode & S_IXOTH) == 0) return false;
    for (std::filesystem::path Dossier = Chemin.parent_path(); !Dossier.empty();
         Dossier = Dossier.parent_path()) {
        if (stat(Dossier.c_str(), &Etat) != 0 || (Etat.st_mode & S_IXOTH) == 0) return false;
        if (Dossier == Dossier.root_path()) break;
    }
    return true;
}

// Un programme lancé en nobody doit être atteignable par nobody : une extraction sous /root
// (0700) ne l'est pas. Root copie donc les programmes de la ligne que nobody n'atteint pas
// dans un dossier à lui sous /tmp, ouvert en lecture et en traversée, retiré à la fin.
class CopiesAtteignables {
  public:
    CopiesAtteignables() {
        namespace fs = std::filesystem;
        std::string Modele = (fs::temp_directory_path() / "clicharbre-nobody-XXXXXX").string();
        if (mkdtemp(Modele.data()) == nullptr) throw std::runtime_error("mkdtemp");
        Dossier_ = Modele;
        fs::permissions(Dossier_, Ouvert);
    }
    ~CopiesAtteignables() {
        std::error_code Ignoree;
        std::filesystem::remove_all(Dossier_, Ignoree);
    }
    CopiesAtteignables(const CopiesAtteignables&) = delete;
    CopiesAtteignables& operator=(const CopiesAtteignables&) = delete;

    // L'argument tel quel, ou le chemin de sa copie s'il est un programme hors d'atteinte.
    std::string Atteignable(const std::string& Argument) {
        namespace fs = std::filesystem;
        std::error_code Erreur;
        if (Argument.find('/') == std::string::npos || !fs::is_regular_file(Argument, Erreur) ||
            access(Argument.c_str(), X_OK) != 0 || AtteignableParNobody(Argument))
            return Argument;
        std::string Copie = Dossier_ + "/" + std::to_string(Nombre_++) + "-" +
                            fs::path(Argument).filename().string();
        fs::copy_file(Argument, Copie);
        fs::permissions(Copie, Ouvert);
        return Copie;
    }

  private:
    static constexpr std::filesystem::perms Ouvert =
        std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
        std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
        std::filesystem::perms::others_exec;
    std::string Dossier_;
    int Nombre_ = 0;
};

struct Tube {
    int Lecture = -1;
    int Ecriture = -1;
    Tube() {
        int Extremites[2];
        if (pipe2(Extremites, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
        Lecture = Extremites[0];
        Ecriture = Extremites[1];
    }
    ~Tube() {
        FermerLecture();
        FermerEcriture();
    }
    void FermerLecture() {
        if (Lecture >= 0) close(Lecture);
        Lecture = -1;
    }
    void FermerEcriture() {
        if (Ecriture >= 0) close(Ecriture);
        Ecriture = -1;
    }
};

// Lit les deux tubes jusqu'à leur fin, puis attend l'enfant.
ResultatProcessus Recueillir(pid_t Enfant, Tube& Sortie, Tube& Erreurs) {
    ResultatProcessus Resultat;
    Sortie.FermerEcriture();
    Erreurs.FermerEcriture();
    pollfd Attentes[2] = {{Sortie.Lecture, POLLIN, 0}, {Erreurs.Lecture, POLLIN, 0}};
    std::string* Destinations[2] = {&Resultat.Sortie, &Resultat.Erreurs};
    int Ouverts = 2;
    char Tampon[65536];
    while (Ouverts > 0) {
        if (poll(Attentes, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int I = 0; I < 2; ++I) {
            if (Attentes[I].fd < 0 || Attentes[I].revents == 0) continue;
            const ssize_t Lus = read(Attentes[I].fd, Tampon, sizeof Tampon);
            if (Lus > 0) {
                Destinations[I]->append(Tampon, static_cast<std::size_t>(Lus));
            } else if (Lus == 0 || errno != EINTR) {
                Attentes[I].fd = -1;
                --Ouverts;
            }
        }
    }
    int Etat = 0;
    while (waitpid(Enfant, &Etat, 0) < 0 && errno == EINTR) {
    }
    Resultat.CodeSortie = WIFEXITED(Etat) ? WEXITSTATUS(Etat) : -1;
    return Resultat;
}

// L'environnement du test, avec les variables demandées fixées ou retirées.
std::vector<std::string> EnvironnementDeLEnfant(const Environnement& Variables) {
    std::vector<std::string> Resultat;
    for (char** Variable = environ; *Variable != nullptr; ++Variable) {
        const std::string Texte = *Variable;
        const std::string Nom = Texte.substr(0, Texte.find('='));
        bool Remplacee = false;
        for (const auto& Demandee : Variables) Remplacee = Remplacee || Demandee.first == Nom;
        if (!Remplacee) Resultat.push_back(Texte);
    }
    for (const auto& [Nom, Valeur] : Variables)
        if (!Valeur.empty()) Resultat.push_back(Nom + "=" + Valeur);
    return Resultat;
}

// Un nom sans « / » se cherche dans PATH (exiftool, convert), ici, avant le fork.
std::string CheminDuProgramme(const std::string& Nom) {
    if (Nom.find('/') != std::string::npos) return Nom;
    const char* Path = std::getenv("PATH");
    std::string Reste = Path ? Path : "/usr/bin:/bin";
    for (std::size_t Debut = 0; Debut <= Reste.size();) {
        const std::size_t Fin = std::min(Reste.find(':', Debut), Reste.size());
        const std::string Dossier = Fin > Debut ? Reste.substr(Debut, Fin - Debut) : ".";
        const std::string Candidat = Dossier + "/" + Nom;
        if (access(Candidat.c_str(), X_OK) == 0) return Candidat;
        Debut = Fin + 1;
    }
    return Nom;
}

std::vector<char*> Pointeurs(std::vector<std::string>& Textes) {
    std::vector<char*> Resultat;
    Resultat.reserve(Textes.size() + 1);
    for (std::string& T : Textes) Resultat.push_back(T.data());
    Resultat.push_back(nullptr);
    return Resultat;
}

// Le programme dans un enfant, sous l'identité demandée ; sa sortie et ses erreurs recueillies.
// Tout est préparé avant le fork : un fil du test peut tenir le verrou de malloc à cet instant
// (un parcours abandonné qui se réveille), et l'enfant qui allouerait l'attendrait à jamais.
ResultatProcessus Lancer(const std::vector<std::string>& Arguments, const Environnement& Variables,
                         Identite Qui) {
    std::vector<std::string> Ligne = Arguments;
    if (!Ligne.empty()) Ligne.front() = CheminDuProgramme(Ligne.front());
    std::vector<std::string> Variables_ = EnvironnementDeLEnfant(Variables);
    const std::vector<char*> Argv = Pointeurs(Ligne);
    const std::vector<char*> Envp = Pointeurs(Variables_);
    Tube Sortie;
    Tube Erreurs;
    const pid_t Enfant = fork();
    if (Enfant < 0) throw std::runtime_error("fork");
    if (Enfant == 0) {
        // Ici, seulement des appels sûrs après un fork.
        dup2(Sortie.Ecriture, STDOUT_FILENO);
        dup2(Erreurs.Ecriture, STDERR_FILENO);
        const int Vide = open("/dev/null", O_RDONLY);
        if (Vide >= 0) dup2(Vide, STDIN_FILENO);
        if (Qui == Identite::Nobody && !DevenirNobody()) _exit(126);
        if (!Argv.empty() && Argv[0] != nullptr) execve(Argv[0], Argv.data(), Envp.data());
        _exit(127);
    }
    return Recueillir(Enfant, Sortie, Erreurs);
}

}  // namespace

ResultatProcessus ExecuterProgramme(const std::vector<std::string>& Arguments,
                                    const Environnement& Variables, Identite Qui) {
    if (Qui == Identite::Nobody && getuid() == 0) {
        CopiesAtteignables Copies;
        std::vector<std::string> Ligne;
        Ligne.reserve(Arguments.size());
        for (const std::string& A : Arguments) Ligne.push_back(Copies.Atteignable(A));
        return Lancer(Ligne, Variables, Qui);
    }
    return Lancer(Arguments, Variables, Qui);
}

ResultatProcessus ExecuterCommeNobody(const std::function<std::string()>& Fonction) {
    return ExecuterFonction(Fonction, Identite::Nobody);
}

ResultatProcessus ExecuterFonction(const std::function<std::string()>& Fonction, Identite Qui) {
    Tube Sortie;
    Tube Erreurs;
    const pid_t Enfant = fork();
    if (Enfant < 0) throw std::runtime_error("fork");
    if (Enfant == 0) {
        if (Qui == Identite::Nobody && !DevenirNobody()) _exit(126);
        std::string Texte;
        try {
            Texte = Fonction();
        } catch (...) {
            _exit(125);
        }
        std::size_t Ecrits = 0;
        while (Ecrits < Texte.size()) {
            const ssize_t N = write(Sortie.Ecriture, Texte.data() + Ecrits, Texte.size() - Ecrits);
            if (N <= 0) _exit(124);
            Ecrits += static_cast<std::size_t>(N);
        }
        _exit(0);
    }
    return Recueillir(Enfant, Sortie, Erreurs);
}

}  // namespace tests
