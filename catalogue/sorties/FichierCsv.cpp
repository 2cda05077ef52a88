#include "catalogue/sorties/FichierCsv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/Exceptions.h"
#include "catalogue/sorties/NomAffichable.h"
#include "catalogue/systeme/Chemins.h"
#include "catalogue/systeme/Descripteur.h"
#include "catalogue/systeme/JeuDeCaracteres.h"
#include "catalogue/systeme/MessagesSysteme.h"
#include "catalogue/systeme/SignauxDeFin.h"
#include "catalogue/systeme/SuiviDesLiens.h"

namespace catalogue {

namespace {

constexpr std::size_t NomMaximum = NAME_MAX;
constexpr std::size_t LongueurAlea = 8;
constexpr int EssaisTemporaire = 100;

using Morceaux = std::span<const std::string_view>;

// Position dans une suite de morceaux ; les morceaux vides, ou finis, sont sautés.
class Curseur {
  public:
    explicit Curseur(Morceaux Suite) : Suite_(Suite) { Sauter(); }

    bool Fini() const noexcept { return Indice_ == Suite_.size(); }
    // Le reste du morceau courant, jamais vide ; puis les morceaux qui le suivent.
    std::string_view Courant() const { return Suite_[Indice_].substr(Decalage_); }
    Morceaux Suivants() const { return Suite_.subspan(Indice_ + 1); }

    // N octets plus loin ; au plus jusqu'à la fin.
    void Avancer(std::size_t N) {
        while (N > 0 && !Fini()) {
            const std::size_t Pas = std::min(N, Suite_[Indice_].size() - Decalage_);
            Decalage_ += Pas;
            N -= Pas;
            Sauter();
        }
    }

  private:
    void Sauter() noexcept {
        while (Indice_ < Suite_.size() && Decalage_ == Suite_[Indice_].size()) {
            ++Indice_;
            Decalage_ = 0;
        }
    }

    Morceaux Suite_;
    std::size_t Indice_ = 0;
    std::size_t Decalage_ = 0;
};

std::uint64_t TailleTotale(Morceaux Suite) {
    std::uint64_t Taille = 0;
    for (const std::string_view Morceau : Suite) Taille += Morceau.size();
    return Taille;
}

// Nom temporaire dans le dossier de la cible : supprimé sur tout chemin d'échec une
// fois créé, et par le gestionnaire de signaux tant que l'objet vit.
class Temporaire {
  public:
    Temporaire(int Dossier, std::string Nom)
        : Dossier_(Dossier), Nom_(std::move(Nom)), Surveillance_(Dossier_, Nom_) {}
    ~Temporaire() {
        if (Cree_) ::unlinkat(Dossier_, Nom_.c_str(), 0);
    }
    Temporaire(const Temporaire&) = delete;
    Temporaire& operator=(const Temporaire&) = delete;

    const char* Nom() const noexcept { return Nom_.c_str(); }
    void MarquerCree() noexcept { Cree_ = true; }
    // Renommé en la cible : plus rien à supprimer.
    void Conserver() noexcept { Cree_ = false; }

  private:
    int Dossier_;
    std::string Nom_;
    bool Cree_ = false;
    TemporaireSurveille Surveillance_;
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

// Par writev, IOV_MAX morceaux au plus par appel ; une écriture partielle reprend
// au premier octet non écrit.
void EcrireTout(int Fichier, Morceaux Suite) {
    std::array<iovec, IOV_MAX> Paquet{};
    Curseur Position(Suite);
    while (!Position.Fini()) {
        std::size_t Nombre = 0;
        const auto Prendre = [&](std::string_view Morceau) {
            // writev ne modifie pas les octets : iov_base n'est pas const pour readv.
            Paquet[Nombre++] = {const_cast<char*>(Morceau.data()), Morceau.size()};
        };
        Prendre(Position.Courant());
        for (const std::string_view Morceau : Position.Suivants()) {
            if (Nombre == Paquet.size()) break;
            if (!Morceau.empty()) Prendre(Morceau);
        }
        const ssize_t Ecrits = ::writev(Fichier, Paquet.data(), static_cast<int>(Nombre));
        if (Ecrits < 0) {
            if (errno == EINTR) continue;
            ErreurEcriture(errno);
        }
        // Aucun octet accepté sans erreur : le support ne progressera plus.
        if (Ecrits == 0) ErreurEcriture(ENOSPC);
        Position.Avancer(static_cast<std::size_t>(Ecrits));
    }
}

// Nom caché dérivé de la cible, raccourci pour tenir dans NAME_MAX sans couper
// un caractère UTF-8 (certains systèmes de fichiers refusent les noms invalides).
std::string NomTemporaire(std::string Nom, std::mt19937& Alea) {
    static constexpr std::string_view Alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::size_t Place = NomMaximum - 2 - LongueurAlea;
    if (Nom.size() > Place) {
        std::size_t Coupe = Place;
        while (Coupe > 0 && (static_cast<unsigned char>(Nom[Coupe]) & 0xC0) == 0x80) --Coupe;
        Nom.resize(Coupe);
    }
    std::uniform_int_distribution<std::size_t> Tirage(0, Alphabet.size() - 1);
    std::string Resultat = "." + Nom + ".";
    for (std::size_t I = 0; I < LongueurAlea; ++I) Resultat += Alphabet[Tirage(Alea)];
    return Resultat;
}

// Donne un nom temporaire libre au fichier : Creer(Nom) rend 0 ou errno, EEXIST fait
// tirer un autre nom. Le nom est surveillé avant d'exister : un signal entre sa
// création et sa surveillance le laisserait derrière. Rend 0 ou le dernier errno.
int CreerSousNomTemporaire(const EntreeResolue& Cible, std::optional<Temporaire>& Resultat,
                           const std::function<int(const char*)>& Creer) {
    std::random_device Source;
    std::mt19937 Alea(Source());
    for (int Essai = 0; Essai < EssaisTemporaire; ++Essai) {
        Resultat.emplace(Cible.Dossier.Valeur(), NomTemporaire(Cible.Nom, Alea));
        const int Code = Creer(Resultat->Nom());
        if (Code == 0) {
            Resultat->MarquerCree();
            return 0;
        }
        Resultat.reset();
        if (Code != EEXIST) return Code;
    }
    return EEXIST;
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

// Droits, contenu entier, puis synchronisation, avant que le fichier ne prenne un nom.
void Remplir(int Fichier, const struct stat* Existant, Morceaux Octets) {
    if (Existant != nullptr) ReprendreDroits(Fichier, *Existant);
    EcrireTout(Fichier, Octets);
    // EINVAL : un système de fichiers sans synchronisation, rien n'est perdu.
    if (::fsync(Fichier) != 0 && errno != EINVAL) ErreurEcriture(errno);
}

// Durabilité du renommage ; son échec ne change rien au fichier déjà en place.
void SynchroniserDossier(const EntreeResolue& Cible) {
    const Descripteur Dossier(
        ::openat(Cible.Dossier.Valeur(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (Dossier.Valide()) ::fsync(Dossier.Valeur());
}

void RemplacerPar(const EntreeResolue& Cible, Temporaire& Fichier) {
    if (::renameat(Cible.Dossier.Valeur(), Fichier.Nom(), Cible.Dossier.Valeur(),
                   Cible.Nom.c_str()) != 0)
        ErreurEcriture(errno);
    Fichier.Conserver();
    SynchroniserDossier(Cible);
}

// Point d'essai : CLICHARBRE_SANS_O_TMPFILE non vide, lue à chaque enregistrement, fait
// prendre le chemin des systèmes de fichiers qui refusent O_TMPFILE.
bool FichierAnonymeEvite() {
    const char* Sans = std::getenv("CLICHARBRE_SANS_O_TMPFILE");
    return Sans != nullptr && *Sans != '\0';
}

// Refus de O_TMPFILE par le système de fichiers ou un noyau qui l'ignore (EISDIR).
bool FichierAnonymeRefuse(int Code) {
    return Code == EOPNOTSUPP || Code == EISDIR || Code == EINVAL || Code == ENOSYS;
}

// Lien du fichier anonyme : par /proc, permis à tous, sinon AT_EMPTY_PATH, réservé
// aux processus qui ont CAP_DAC_READ_SEARCH. Rend 0 ou errno.
int Lier(int Fichier, int Dossier, const char* Nom) {
    const std::string Proc = "/proc/self/fd/" + std::to_string(Fichier);
    if (::linkat(AT_FDCWD, Proc.c_str(), Dossier, Nom, AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != ENOENT) return errno;
    return ::linkat(Fichier, "", Dossier, Nom, AT_EMPTY_PATH) == 0 ? 0 : errno;
}

// Fichier sans nom (O_TMPFILE) écrit en entier puis lié : un processus tué pendant
// l'écriture ne laisse rien. Faux quand ce chemin est impossible ici : rien n'est fait.
bool RemplacerParAnonyme(const std::string& NomFichier, const EntreeResolue& Cible,
                         const struct stat* Existant, Morceaux Octets) {
    if (FichierAnonymeEvite()) return false;
    Descripteur Fichier(
        ::openat(Cible.Dossier.Valeur(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!Fichier.Valide()) {
        if (FichierAnonymeRefuse(errno)) return false;
        ErreurCreation(NomFichier, errno);
    }
    Remplir(Fichier.Valeur(), Existant, Octets);
    std::optional<Temporaire> Nomme;
    const int Code = CreerSousNomTemporaire(Cible, Nomme, [&](const char* Nom) {
        return Lier(Fichier.Valeur(), Cible.Dossier.Valeur(), Nom);
    });
    // Ni /proc ni le droit de AT_EMPTY_PATH : le chemin d'un fichier nommé reste.
    if (Code == ENOENT || Code == EPERM) return false;
    if (Code != 0) ErreurEcriture(Code);
    if (Fichier.Fermer() != 0) ErreurEcriture(errno);
    RemplacerPar(Cible, *Nomme);
    return true;
}

// Créé avec 0666 : le noyau applique l'umask (et les ACL par défaut du dossier),
// sans lire ni changer l'umask du processus.
void RemplacerParNomme(const std::string& NomFichier, const EntreeResolue& Cible,
                       const struct stat* Existant, Morceaux Octets) {
    std::optional<Temporaire> Nomme;
    std::optional<Descripteur> Fichier;
    const int Code = CreerSousNomTemporaire(Cible, Nomme, [&](const char* Nom) {
        Fichier.emplace(::openat(Cible.Dossier.Valeur(), Nom,
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        return Fichier->Valide() ? 0 : errno;
    });
    if (Code != 0) ErreurCreation(NomFichier, Code);
    Remplir(Fichier->Valeur(), Existant, Octets);
    if (Fichier->Fermer() != 0) ErreurEcriture(errno);
    RemplacerPar(Cible, *Nomme);
}

void Remplacer(const std::string& NomFichier, const EntreeResolue& Cible,
               const struct stat* Existant, Morceaux Octets) {
    if (!RemplacerParAnonyme(NomFichier, Cible, Existant, Octets))
        RemplacerParNomme(NomFichier, Cible, Existant, Octets);
}

// Un périphérique ou un tube (/dev/stdout...) ne se remplace pas : on y écrit.
void EcrireSurPlace(Descripteur Fichier, Morceaux Octets) {
    const int Options = ::fcntl(Fichier.Valeur(), F_GETFL);
    if (Options < 0 || ::fcntl(Fichier.Valeur(), F_SETFL, Options & ~O_NONBLOCK) != 0)
        ErreurEcriture(errno);
    EcrireTout(Fichier.Valeur(), Octets);
    if (Fichier.Fermer() != 0) ErreurEcriture(errno);
}

// Un fichier qui a déjà exactement ces octets n'est pas réécrit : un second catalogue d'une
// archive inchangée ne recopie ni n'attend le disque pour rien (sur un partage surtout). Ses
// octets sont seulement assurés sur le disque, s'ils ne l'étaient pas encore.
bool DejaCesOctets(const EntreeResolue& Cible, const struct stat& Existant, Morceaux Octets) {
    const std::uint64_t Taille = TailleTotale(Octets);
    if (static_cast<std::uint64_t>(Existant.st_size) != Taille) return false;
    const Descripteur Lu(
        ::openat(Cible.Dossier.Valeur(), Cible.Nom.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat Etat {};
    if (!Lu.Valide() || ::fstat(Lu.Valeur(), &Etat) != 0 || Etat.st_ino != Existant.st_ino ||
        Etat.st_dev != Existant.st_dev || Etat.st_size != Existant.st_size)
        return false;
    std::array<char, 65536> Tampon;
    Curseur Attendus(Octets);
    std::uint64_t Compares = 0;
    while (Compares < Taille) {
        const ssize_t N = ::pread(
            Lu.Valeur(), Tampon.data(),
            static_cast<std::size_t>(std::min<std::uint64_t>(Tampon.size(), Taille - Compares)),
            static_cast<off_t>(Compares));
        if (N <= 0) return false;
        // Un bloc lu peut couvrir plusieurs morceaux, ou une partie d'un seul.
        std::string_view Lus(Tampon.data(), static_cast<std::size_t>(N));
        while (!Lus.empty()) {
            if (Attendus.Fini()) return false;
            const std::string_view Partie = Attendus.Courant().substr(0, Lus.size());
            if (!Lus.starts_with(Partie)) return false;
            Lus.remove_prefix(Partie.size());
            Attendus.Avancer(Partie.size());
        }
        Compares += static_cast<std::uint64_t>(N);
    }
    // Un octet de plus qu'au fstat : le fichier grandit, il sera remplacé.
    char Suite = 0;
    if (::pread(Lu.Valeur(), &Suite, 1, static_cast<off_t>(Compares)) != 0) return false;
    return ::fsync(Lu.Valeur()) == 0;
}

constexpr std::string_view MarqueUTF8 = "\xEF\xBB\xBF";
constexpr std::string_view FinDeLigne = "\r\n";

// CR LF ajouté au bout d'un texte non vide qui n'en finit pas déjà ; les deux derniers
// octets peuvent être dans deux morceaux.
std::string_view FinAjoutee(Morceaux Texte) {
    std::array<char, 2> Derniers{};
    std::size_t Pris = 0;
    for (auto Morceau = Texte.rbegin(); Morceau != Texte.rend() && Pris < Derniers.size();
         ++Morceau)
        for (std::size_t I = Morceau->size(); I > 0 && Pris < Derniers.size(); --I)
            Derniers[Derniers.size() - ++Pris] = (*Morceau)[I - 1];
    if (Pris == 0) return {};
    if (std::string_view(Derniers.data(), Derniers.size()) == FinDeLigne) return {};
    return FinDeLigne;
}

std::string Joindre(Morceaux Suite) {
    std::string Joint;
    Joint.reserve(static_cast<std::size_t>(TailleTotale(Suite)));
    for (const std::string_view Morceau : Suite) Joint += Morceau;
    return Joint;
}

// Les octets du fichier pour ce texte CSV, en morceaux. En UTF-8 : la marque, le texte tel
// quel (les octets des noms, même invalides), puis la fin ajoutée, sans rien recopier. Dans un
// autre jeu : le texte converti, d'un seul tenant, gardé dans Converti.
std::vector<std::string_view> OctetsDuFichierCSV(Morceaux Texte, const std::string& Jeu,
                                                 std::string& Converti) {
    const std::string_view Fin = FinAjoutee(Texte);
    if (!EstJeuUtf8(Jeu)) {
        // La conversion veut un texte d'un seul tenant : joint s'il est en plusieurs morceaux.
        Converti = Texte.size() == 1 ? ConvertirDepuisUtf8(Texte.front(), Fin, Jeu)
                                     : ConvertirDepuisUtf8(Joindre(Texte), Fin, Jeu);
        return {Converti};
    }
    std::vector<std::string_view> Fichier;
    Fichier.reserve(Texte.size() + 2);
    Fichier.push_back(MarqueUTF8);
    Fichier.insert(Fichier.end(), Texte.begin(), Texte.end());
    Fichier.push_back(Fin);
    return Fichier;
}

}  // namespace

std::string EncoderTexteCSV(std::string_view TexteCSV, const std::string& JeuDeCaracteres) {
    std::string Converti;
    const std::vector<std::string_view> Fichier =
        OctetsDuFichierCSV(Morceaux(&TexteCSV, 1), JeuDeCaracteres, Converti);
    // Converti : le texte d'un autre jeu, déjà d'un seul tenant.
    return Converti.empty() ? Joindre(Fichier) : Converti;
}

void EcrireFichierCSV(const std::string& NomFichier, std::string_view TexteCSV) {
    EcrireFichierCSV(NomFichier, TexteCSV, JeuDeCaracteresUtilisateur());
}

void EcrireFichierCSV(const std::string& NomFichier, std::string_view TexteCSV,
                      const std::string& JeuDeCaracteres) {
    EcrireFichierCSV(NomFichier, Morceaux(&TexteCSV, 1), JeuDeCaracteres);
}

void EcrireFichierCSV(const std::string& NomFichier, Morceaux Texte) {
    EcrireFichierCSV(NomFichier, Texte, JeuDeCaracteresUtilisateur());
}

void EcrireFichierCSV(const std::string& NomFichier, Morceaux Texte,
                      const std::string& JeuDeCaracteres) {
    std::string Converti;
    EcrireFichierAtomique(NomFichier, OctetsDuFichierCSV(Texte, JeuDeCaracteres, Converti));
}

void EcrireFichierAtomique(const std::string& NomFichier, std::string_view Octets) {
    EcrireFichierAtomique(NomFichier, Morceaux(&Octets, 1));
}

void EcrireFichierAtomique(const std::string& NomFichier, Morceaux Octets) {
    if (NomFichier.empty()) ErreurCreation(NomFichier, ENOENT);
    if (NomFichier.find('\0') != std::string::npos) ErreurCreation(NomFichier, EINVAL);
    // Le fichier au bout des liens : c'est lui que l'on remplace, les liens restent.
    const EntreeResolue Cible = ResoudreChemin(NomFichier);
    if (Cible.Code != 0) ErreurCreation(NomFichier, Cible.Code);

    // Sonde sans troncature : un fichier en lecture seule ou un dossier échoue
    // comme une création impossible, avant tout fichier temporaire.
    Descripteur Sonde(::openat(Cible.Dossier.Valeur(), Cible.Nom.c_str(),
                               O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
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
    if (DejaCesOctets(Cible, Existant, Octets)) return;
    Remplacer(NomFichier, Cible, &Existant, Octets);
}

}  // namespace catalogue
