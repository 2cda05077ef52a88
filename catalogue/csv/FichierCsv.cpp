#include "catalogue/csv/FichierCsv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "catalogue/Exceptions.h"
#include "catalogue/NomAffichable.h"
#include "catalogue/systeme/Chemins.h"
#include "catalogue/systeme/Descripteur.h"
#include "catalogue/systeme/JeuDeCaracteres.h"
#include "catalogue/systeme/MessagesSysteme.h"

namespace catalogue {

namespace {

// Même borne que le noyau avant ELOOP.
constexpr int LiensMaximum = 40;
constexpr std::size_t NomMaximum = NAME_MAX;
constexpr std::size_t LongueurAlea = 8;
constexpr int EssaisTemporaire = 100;

// Supprime le fichier temporaire sur tout chemin d'échec.
class TemporaireASupprimer {
  public:
    explicit TemporaireASupprimer(std::string Chemin) : Chemin_(std::move(Chemin)) {}
    ~TemporaireASupprimer() {
        if (!Chemin_.empty()) ::unlink(Chemin_.c_str());
    }
    TemporaireASupprimer(const TemporaireASupprimer&) = delete;
    TemporaireASupprimer& operator=(const TemporaireASupprimer&) = delete;

    void Conserver() noexcept { Chemin_.clear(); }

  private:
    std::string Chemin_;
};

[[noreturn]] void ErreurCreation(const std::string& NomFichier, int Code) {
    std::string Chemin = CheminCompletOuVide(NomFichier);
    if (Chemin.empty()) Chemin = NomFichier.substr(0, NomFichier.find('\0'));
    throw EFCreateError("Impossible de créer le fichier \"" + CheminPourMessage(Chemin) + "\". " +
                        DescriptionErreurSysteme(Code));
}

[[noreturn]] void ErreurEcriture(int Code) {
    throw EWriteError("Erreur d'écriture dans le flux: " + DescriptionErreurSysteme(Code));
}

// Dossier d'un chemin, "/" final compris ; vide pour un nom seul (dossier courant).
std::string PrefixeDossier(const std::string& Chemin) {
    const std::size_t Barre = Chemin.rfind('/');
    return Barre == std::string::npos ? std::string() : Chemin.substr(0, Barre + 1);
}

// Le fichier au bout des liens symboliques : c'est lui que l'on remplace, le lien
// reste. Un lien sans cible mène au nom que l'écriture créera.
std::string SuivreLiens(const std::string& NomFichier) {
    std::string Chemin = NomFichier;
    for (int Saut = 0; Saut <= LiensMaximum; ++Saut) {
        struct stat Etat {};
        if (::lstat(Chemin.c_str(), &Etat) != 0 || !S_ISLNK(Etat.st_mode)) return Chemin;
        std::string Cible(PATH_MAX, '\0');
        const ssize_t Longueur = ::readlink(Chemin.c_str(), Cible.data(), Cible.size());
        if (Longueur < 0) return Chemin;
        Cible.resize(static_cast<std::size_t>(Longueur));
        if (Cible.empty() || Cible.front() != '/') Cible.insert(0, PrefixeDossier(Chemin));
        Chemin = std::move(Cible);
    }
    ErreurCreation(NomFichier, ELOOP);
}

void EcrireTout(int Fichier, std::string_view Octets) {
    std::size_t Ecrits = 0;
    while (Ecrits < Octets.size()) {
        const ssize_t Nombre = ::write(Fichier, Octets.data() + Ecrits, Octets.size() - Ecrits);
        if (Nombre < 0) {
            if (errno == EINTR) continue;
            ErreurEcriture(errno);
        }
        // Aucun octet accepté sans erreur : le support ne progressera plus.
        if (Nombre == 0) ErreurEcriture(ENOSPC);
        Ecrits += static_cast<std::size_t>(Nombre);
    }
}

// Nom caché dérivé de la cible, raccourci pour tenir dans NAME_MAX sans couper
// un caractère UTF-8 (certains systèmes de fichiers refusent les noms invalides).
std::string NomTemporaire(const std::string& Cible, std::mt19937& Alea) {
    static constexpr std::string_view Alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::string Prefixe = PrefixeDossier(Cible);
    std::string Nom = Cible.substr(Prefixe.size());
    const std::size_t Place = NomMaximum - 2 - LongueurAlea;
    if (Nom.size() > Place) {
        std::size_t Coupe = Place;
        while (Coupe > 0 && (static_cast<unsigned char>(Nom[Coupe]) & 0xC0) == 0x80) --Coupe;
        Nom.resize(Coupe);
    }
    std::uniform_int_distribution<std::size_t> Tirage(0, Alphabet.size() - 1);
    std::string Resultat = Prefixe + "." + Nom + ".";
    for (std::size_t I = 0; I < LongueurAlea; ++I) Resultat += Alphabet[Tirage(Alea)];
    return Resultat;
}

// Créé avec 0666 : le noyau applique l'umask (et les ACL par défaut du dossier),
// sans lire ni changer l'umask du processus.
Descripteur CreerTemporaire(const std::string& Cible, std::string& Chemin, int& Code) {
    std::random_device Source;
    std::mt19937 Alea(Source());
    for (int Essai = 0; Essai < EssaisTemporaire; ++Essai) {
        Chemin = NomTemporaire(Cible, Alea);
        Descripteur Fichier(
            ::open(Chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (Fichier.Valide()) return Fichier;
        Code = errno;
        if (Code != EEXIST) break;
    }
    return Descripteur();
}

// Le fichier remplacé garde ses droits, et son propriétaire quand le système le permet.
void ReprendreDroits(int Fichier, const struct stat& Existant) {
    struct stat Nouveau {};
    if (::fstat(Fichier, &Nouveau) == 0 &&
        (Nouveau.st_uid != Existant.st_uid || Nouveau.st_gid != Existant.st_gid)) {
        // Refus ignoré : un utilisateur ordinaire ne peut pas donner un fichier.
        if (::fchown(Fichier, Existant.st_uid, Existant.st_gid) != 0) {
        }
    }
    // Refus ignoré : certains systèmes de fichiers n'ont pas de droits Unix.
    if (::fchmod(Fichier, Existant.st_mode & 07777) != 0) {
    }
}

// Durabilité du renommage ; son échec ne change rien au fichier déjà en place.
void SynchroniserDossier(const std::string& Cible) {
    const std::string Prefixe = PrefixeDossier(Cible);
    const Descripteur Dossier(
        ::open(Prefixe.empty() ? "." : Prefixe.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (Dossier.Valide()) ::fsync(Dossier.Valeur());
}

void Remplacer(const std::string& NomFichier, const std::string& Cible, const struct stat* Existant,
               std::string_view Octets) {
    std::string CheminTemporaire;
    int Code = 0;
    Descripteur Fichier = CreerTemporaire(Cible, CheminTemporaire, Code);
    if (!Fichier.Valide()) ErreurCreation(NomFichier, Code);
    TemporaireASupprimer Temporaire(CheminTemporaire);

    if (Existant != nullptr) ReprendreDroits(Fichier.Valeur(), *Existant);
    EcrireTout(Fichier.Valeur(), Octets);
    // EINVAL : un système de fichiers sans synchronisation, rien n'est perdu.
    if (::fsync(Fichier.Valeur()) != 0 && errno != EINVAL) ErreurEcriture(errno);
    if (Fichier.Fermer() != 0) ErreurEcriture(errno);
    if (::rename(CheminTemporaire.c_str(), Cible.c_str()) != 0) ErreurEcriture(errno);
    Temporaire.Conserver();
    SynchroniserDossier(Cible);
}

// Un périphérique ou un tube (/dev/stdout...) ne se remplace pas : on y écrit.
void EcrireSurPlace(Descripteur Fichier, std::string_view Octets) {
    const int Options = ::fcntl(Fichier.Valeur(), F_GETFL);
    if (Options < 0 || ::fcntl(Fichier.Valeur(), F_SETFL, Options & ~O_NONBLOCK) != 0)
        ErreurEcriture(errno);
    EcrireTout(Fichier.Valeur(), Octets);
    if (Fichier.Fermer() != 0) ErreurEcriture(errno);
}

constexpr std::string_view MarqueUTF8 = "\xEF\xBB\xBF";
constexpr std::string_view FinDeLigne = "\r\n";

}  // namespace

std::string EncoderTexteCSV(std::string_view TexteCSV, const std::string& JeuDeCaracteres) {
    const std::string_view Fin =
        !TexteCSV.empty() && !TexteCSV.ends_with(FinDeLigne) ? FinDeLigne : std::string_view();
    if (!EstJeuUtf8(JeuDeCaracteres)) return ConvertirDepuisUtf8(TexteCSV, Fin, JeuDeCaracteres);
    // En UTF-8 les octets restent ceux des noms, même invalides.
    std::string Sortie;
    Sortie.reserve(MarqueUTF8.size() + TexteCSV.size() + Fin.size());
    Sortie += MarqueUTF8;
    Sortie += TexteCSV;
    Sortie += Fin;
    return Sortie;
}

void EcrireFichierCSV(const std::string& NomFichier, std::string_view TexteCSV) {
    EcrireFichierCSV(NomFichier, TexteCSV, JeuDeCaracteresUtilisateur());
}

void EcrireFichierCSV(const std::string& NomFichier, std::string_view TexteCSV,
                      const std::string& JeuDeCaracteres) {
    const std::string Octets = EncoderTexteCSV(TexteCSV, JeuDeCaracteres);
    if (NomFichier.empty()) ErreurCreation(NomFichier, ENOENT);
    if (NomFichier.find('\0') != std::string::npos) ErreurCreation(NomFichier, EINVAL);
    const std::string Cible = SuivreLiens(NomFichier);

    // Sonde sans troncature : un fichier en lecture seule ou un dossier échoue
    // comme une création impossible, avant tout fichier temporaire.
    Descripteur Sonde(::open(Cible.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!Sonde.Valide()) {
        const int Code = errno;
        if (Code != ENOENT) ErreurCreation(NomFichier, Code);
        Remplacer(NomFichier, Cible, nullptr, Octets);
        return;
    }
    struct stat Existant {};
    if (::fstat(Sonde.Valeur(), &Existant) != 0) ErreurCreation(NomFichier, errno);
    if (!S_ISREG(Existant.st_mode)) {
        EcrireSurPlace(std::move(Sonde), Octets);
        return;
    }
    Sonde.Fermer();
    Remplacer(NomFichier, Cible, &Existant, Octets);
}

}  // namespace catalogue
