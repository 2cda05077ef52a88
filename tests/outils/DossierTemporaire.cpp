/*
 * Implements the test scratch directory and its helpers. The constructor makes a unique directory
 * with mkdtemp. Each creation method builds its path through operator/ and creates missing parents
 * first. The destructor restores owner rights before deleting the tree, ignoring errors.
 * FixerDateModification stamps both times without following links, and VariableTemporaire saves an
 * environment variable, changes it, and restores it on destruction.
 */
#include "outils/DossierTemporaire.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace tests {

namespace fs = std::filesystem;

DossierTemporaire::DossierTemporaire() {
    std::string Modele = (fs::temp_directory_path() / "clicharbre-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so Modele must be a writable buffer, and
    // afterwards it holds the final name.
    if (mkdtemp(Modele.data()) == nullptr) throw std::runtime_error("mkdtemp");
    Chemin_ = Modele;
}

DossierTemporaire::~DossierTemporaire() {
    std::error_code Erreur;
    // Rendre les dossiers rendus illisibles par un test à nouveau supprimables.
    for (auto It = fs::recursive_directory_iterator(
             Chemin_, fs::directory_options::skip_permission_denied, Erreur);
         !Erreur && It != fs::recursive_directory_iterator(); It.increment(Erreur)) {
        // Symlinks are excluded so that restoring permissions never touches a link target outside
        // the tree. Every call takes an error_code, so the destructor never throws, and the loop
        // stops at the first error.
        if (It->is_directory(Erreur) && !It->is_symlink(Erreur))
            fs::permissions(It->path(), fs::perms::owner_all, fs::perm_options::add, Erreur);
    }
    // The root itself is not visited by the iterator.
    fs::permissions(Chemin_, fs::perms::owner_all, fs::perm_options::add, Erreur);
    fs::remove_all(Chemin_, Erreur);
}

std::string DossierTemporaire::operator/(const std::string& Relatif) const {
    // An empty Relatif gives the directory itself, with no trailing slash.
    return Relatif.empty() ? Chemin_ : Chemin_ + "/" + Relatif;
}

std::string DossierTemporaire::CreerDossier(const std::string& Relatif) const {
    const std::string Chemin = *this / Relatif;
    fs::create_directories(Chemin);
    return Chemin;
}

std::string DossierTemporaire::CreerFichier(const std::string& Relatif,
                                            const std::string& Contenu) const {
    const std::string Chemin = *this / Relatif;
    fs::create_directories(fs::path(Chemin).parent_path());
    // Binary and truncating, so the file holds exactly Contenu even if it already existed.
    std::ofstream Flux(Chemin, std::ios::binary | std::ios::trunc);
    if (!Flux) throw std::runtime_error("impossible de créer " + Chemin);
    Flux.write(Contenu.data(), static_cast<std::streamsize>(Contenu.size()));
    return Chemin;
}

std::string DossierTemporaire::CreerLien(const std::string& Relatif,
                                         const std::string& Cible) const {
    const std::string Chemin = *this / Relatif;
    fs::create_directories(fs::path(Chemin).parent_path());
    if (symlink(Cible.c_str(), Chemin.c_str()) != 0)
        throw std::system_error(errno, std::generic_category(), "symlink");
    return Chemin;
}

void FixerDateModification(const std::string& Chemin, std::time_t SecondesUTC, long Nanosecondes) {
    timespec Dates[2];
    Dates[0].tv_sec = SecondesUTC;
    Dates[0].tv_nsec = Nanosecondes;
    // Access and modification times are set to the same value.
    Dates[1] = Dates[0];
    // With AT_SYMLINK_NOFOLLOW, a link gets its own date changed rather than its target's.
    if (utimensat(AT_FDCWD, Chemin.c_str(), Dates, AT_SYMLINK_NOFOLLOW) != 0)
        throw std::system_error(errno, std::generic_category(), "utimensat");
}

std::string LireFichier(const std::string& Chemin) {
    std::ifstream Flux(Chemin, std::ios::binary);
    if (!Flux) throw std::runtime_error("impossible de lire " + Chemin);
    std::ostringstream Contenu;
    Contenu << Flux.rdbuf();
    return Contenu.str();
}

VariableTemporaire::VariableTemporaire(const char* Nom, const char* Valeur) : Nom_(Nom) {
    const char* Actuelle = std::getenv(Nom);
    // Whether the variable existed is remembered, so the destructor unsets it instead of setting
    // it to an empty string.
    AvaitValeur_ = Actuelle != nullptr;
    if (AvaitValeur_) Ancienne_ = Actuelle;
    if (Valeur)
        setenv(Nom, Valeur, 1);
    else
        unsetenv(Nom);
    // tzset makes the C library's local-time functions use the new TZ right away, and the
    // destructor does the same after restoring.
    if (Nom_ == "TZ") tzset();
}

VariableTemporaire::~VariableTemporaire() {
    if (AvaitValeur_)
        setenv(Nom_.c_str(), Ancienne_.c_str(), 1);
    else
        unsetenv(Nom_.c_str());
    if (Nom_ == "TZ") tzset();
}

}  // namespace tests
