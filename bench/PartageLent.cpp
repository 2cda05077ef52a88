// Partage lent pour les mesures : la copie en lecture seule d'un dossier, montée avec FUSE,
// qui répond à chaque requête (recherche, attributs, ouverture, lecture, listage...) après
// un délai fixe, comme un partage réseau où chaque requête fait l'aller-retour.
//   partage_lent SOURCE POINT_DE_MONTAGE --latence MS [-f] [--bilan FICHIER]
// Le travail se fait dès l'arrivée de la requête ; seule la réponse attend, rangée dans la
// minuterie : les fils de la session ne dorment jamais et le noyau garde autant de requêtes
// en vol qu'il veut, comme un client réseau a beaucoup de créneaux.
// Sans -f, la commande rend la main une fois le partage monté. --bilan écrit, au démontage,
// le nombre de requêtes de chaque sorte.
// FLUSH, ACCESS et les attributs étendus ne sont pas servis : le noyau l'apprend à leur
// première requête (ENOSYS, sans délai) et ne les demande plus ; fermer un fichier lu ne
// fait pas non plus d'aller-retour en NFSv3.
#include <dirent.h>
#include <fcntl.h>
#include <fuse_lowlevel.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CorrectifInit.h"
#include "Minuterie.h"
#include "Noeuds.h"
#include "catalogue/systeme/Descripteur.h"

namespace {

using catalogue::Descripteur;
using partage::Minuterie;
using partage::Noeuds;

static_assert(Noeuds::Racine == FUSE_ROOT_ID);

// Pendant un montage, le noyau garde noms et attributs une minute, comme le cache
// d'attributs d'un client NFS (acregmax, acdirmax : 60 s) ; chaque mesure monte un partage
// neuf, qui ne sait encore rien.
constexpr double DureeCache = 60.0;

// Un client réseau a des dizaines de créneaux ; le noyau n'en laisse que 12 par défaut
// aux requêtes de fond (lectures anticipées, fermetures).
constexpr unsigned RequetesDeFond = 256;
constexpr unsigned SeuilEncombrement = 192;

enum class Sorte : std::size_t {
    Recherche,
    Attributs,
    Lien,
    Ouverture,
    Lecture,
    Fermeture,
    OuvertureDossier,
    Listage,
    ListagePlus,
    FermetureDossier,
    Oubli,
    Volume,
    Nombre
};

constexpr std::array<const char*, static_cast<std::size_t>(Sorte::Nombre)> NomsSortes{
    "lookup",  "getattr", "readlink",    "open",       "read",   "release",
    "opendir", "readdir", "readdirplus", "releasedir", "forget", "statfs"};

struct EntreeDossier {
    std::string Nom;
    ino_t Inode = 0;
    unsigned char Type = DT_UNKNOWN;
};

// Le contenu d'un dossier est lu en entier à l'ouverture : le rang d'une entrée sert de
// position au noyau pour reprendre le listage, sans seekdir.
struct DossierOuvert {
    std::string Chemin;
    std::vector<EntreeDossier> Entrees;
};

bool EstPointOuPointPoint(const std::string& Nom) { return Nom == "." || Nom == ".."; }

class Partage {
  public:
    Partage(Descripteur Source, Minuterie::Horloge::duration Delai)
        : Source_(std::move(Source)), Reponses_(Delai) {}

    Minuterie& Reponses() { return Reponses_; }
    partage::CorrectifInit& Correctif() { return Correctif_; }

    // Toute réponse passe par ici : comptée, puis différée.
    void Repondre(Sorte S, std::function<void()> Envoi) {
        ++Comptes_[static_cast<std::size_t>(S)];
        Reponses_.Programmer(std::move(Envoi));
    }
    void RepondreErreur(Sorte S, fuse_req_t Requete, int Erreur) {
        Repondre(S, [Requete, Erreur] { fuse_reply_err(Requete, Erreur); });
    }

    void Rechercher(fuse_req_t Requete, fuse_ino_t Parent, const char* Nom) {
        const auto Dossier = Noeuds_.Chemin(Parent);
        if (!Dossier) return RepondreErreur(Sorte::Recherche, Requete, ESTALE);
        fuse_entry_param Entree{};
        if (const int Erreur = Decrire(partage::Joindre(*Dossier, Nom), Entree))
            return RepondreErreur(Sorte::Recherche, Requete, Erreur);
        Repondre(Sorte::Recherche, [Requete, Entree] { fuse_reply_entry(Requete, &Entree); });
    }

    void Attributs(fuse_req_t Requete, fuse_ino_t Numero) {
        const auto Chemin = Noeuds_.Chemin(Numero);
        if (!Chemin) return RepondreErreur(Sorte::Attributs, Requete, ESTALE);
        struct stat Etat {};
        if (fstatat(Source_.Valeur(), partage::PourLaSource(*Chemin), &Etat, AT_SYMLINK_NOFOLLOW) !=
            0)
            return RepondreErreur(Sorte::Attributs, Requete, errno);
        Repondre(Sorte::Attributs,
                 [Requete, Etat] { fuse_reply_attr(Requete, &Etat, DureeCache); });
    }

    void LireLien(fuse_req_t Requete, fuse_ino_t Numero) {
        const auto Chemin = Noeuds_.Chemin(Numero);
        if (!Chemin) return RepondreErreur(Sorte::Lien, Requete, ESTALE);
        std::string Cible(PATH_MAX, '\0');
        const ssize_t Taille = readlinkat(Source_.Valeur(), partage::PourLaSource(*Chemin),
                                          Cible.data(), Cible.size());
        if (Taille < 0) return RepondreErreur(Sorte::Lien, Requete, errno);
        Cible.resize(static_cast<std::size_t>(Taille));
        Repondre(Sorte::Lien, [Requete, Cible = std::move(Cible)] {
            fuse_reply_readlink(Requete, Cible.c_str());
        });
    }

    void Ouvrir(fuse_req_t Requete, fuse_ino_t Numero, fuse_file_info* Infos) {
        const auto Chemin = Noeuds_.Chemin(Numero);
        if (!Chemin) return RepondreErreur(Sorte::Ouverture, Requete, ESTALE);
        if ((Infos->flags & O_ACCMODE) != O_RDONLY)
            return RepondreErreur(Sorte::Ouverture, Requete, EROFS);
        Descripteur Fichier(openat(Source_.Valeur(), partage::PourLaSource(*Chemin),
                                   O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (Fichier.Valeur() < 0) return RepondreErreur(Sorte::Ouverture, Requete, errno);
        fuse_file_info Reponse = *Infos;
        Reponse.fh = static_cast<std::uint64_t>(Fichier.Valeur());
        {
            const std::lock_guard Garde(Verrou_);
            Fichiers_.emplace(Reponse.fh, std::move(Fichier));
        }
        Repondre(Sorte::Ouverture, [Requete, Reponse] { fuse_reply_open(Requete, &Reponse); });
    }

    void Lire(fuse_req_t Requete, std::size_t Taille, off_t Position, const fuse_file_info* Infos) {
        std::vector<char> Octets(Taille);
        const ssize_t Lu =
            pread(static_cast<int>(Infos->fh), Octets.data(), Octets.size(), Position);
        if (Lu < 0) return RepondreErreur(Sorte::Lecture, Requete, errno);
        Octets.resize(static_cast<std::size_t>(Lu));
        Repondre(Sorte::Lecture, [Requete, Octets = std::move(Octets)] {
            fuse_reply_buf(Requete, Octets.data(), Octets.size());
        });
    }

    void Fermer(fuse_req_t Requete, const fuse_file_info* Infos) {
        {
            const std::lock_guard Garde(Verrou_);
            Fichiers_.erase(Infos->fh);
        }
        RepondreErreur(Sorte::Fermeture, Requete, 0);
    }

    void OuvrirDossier(fuse_req_t Requete, fuse_ino_t Numero, fuse_file_info* Infos) {
        const auto Chemin = Noeuds_.Chemin(Numero);
        if (!Chemin) return RepondreErreur(Sorte::OuvertureDossier, Requete, ESTALE);
        auto Dossier = std::make_shared<DossierOuvert>();
        Dossier->Chemin = *Chemin;
        if (const int Erreur = LireDossier(*Chemin, Dossier->Entrees))
            return RepondreErreur(Sorte::OuvertureDossier, Requete, Erreur);
        fuse_file_info Reponse = *Infos;
        {
            const std::lock_guard Garde(Verrou_);
            Reponse.fh = ProchainDossier_++;
            Dossiers_.emplace(Reponse.fh, std::move(Dossier));
        }
        Repondre(Sorte::OuvertureDossier,
                 [Requete, Reponse] { fuse_reply_open(Requete, &Reponse); });
    }

    // Avec Plus (READDIRPLUS, comme NFS), chaque entrée vient avec ses attributs et compte
    // pour le noyau comme une recherche.
    void Lister(fuse_req_t Requete, std::size_t Taille, off_t Position, const fuse_file_info* Infos,
                bool Plus) {
        const Sorte S = Plus ? Sorte::ListagePlus : Sorte::Listage;
        std::shared_ptr<const DossierOuvert> Dossier;
        {
            const std::lock_guard Garde(Verrou_);
            const auto Trouve = Dossiers_.find(Infos->fh);
            if (Trouve != Dossiers_.end()) Dossier = Trouve->second;
        }
        if (!Dossier || Position < 0) return RepondreErreur(S, Requete, EBADF);
        std::vector<char> Tampon(Taille);
        std::size_t Rempli = 0;
        for (auto Rang = static_cast<std::size_t>(Position); Rang < Dossier->Entrees.size();
             ++Rang) {
            const EntreeDossier& E = Dossier->Entrees[Rang];
            const auto Suivante = static_cast<off_t>(Rang + 1);
            char* Place = Tampon.data() + Rempli;
            const std::size_t Reste = Taille - Rempli;
            if (!Plus) {
                struct stat Etat {};
                Etat.st_ino = E.Inode;
                Etat.st_mode = static_cast<mode_t>(E.Type) << 12;
                const std::size_t Ecrit =
                    fuse_add_direntry(Requete, Place, Reste, E.Nom.c_str(), &Etat, Suivante);
                if (Ecrit > Reste) break;
                Rempli += Ecrit;
                continue;
            }
            // La place d'abord : une entrée retenue doit partir, sinon le noyau ne l'oubliera pas.
            if (fuse_add_direntry_plus(Requete, nullptr, 0, E.Nom.c_str(), nullptr, 0) > Reste)
                break;
            fuse_entry_param Entree{};
            if (EstPointOuPointPoint(E.Nom)) {
                // Numéro nul : le noyau ne crée pas de nœud pour « . » et « .. ».
                Entree.attr.st_ino = E.Inode;
                Entree.attr.st_mode = static_cast<mode_t>(E.Type) << 12;
            } else if (Decrire(partage::Joindre(Dossier->Chemin, E.Nom.c_str()), Entree) != 0) {
                continue;  // disparue depuis l'ouverture du dossier
            }
            Rempli +=
                fuse_add_direntry_plus(Requete, Place, Reste, E.Nom.c_str(), &Entree, Suivante);
        }
        Tampon.resize(Rempli);
        Repondre(S, [Requete, Tampon = std::move(Tampon)] {
            fuse_reply_buf(Requete, Tampon.data(), Tampon.size());
        });
    }

    void FermerDossier(fuse_req_t Requete, const fuse_file_info* Infos) {
        {
            const std::lock_guard Garde(Verrou_);
            Dossiers_.erase(Infos->fh);
        }
        RepondreErreur(Sorte::FermetureDossier, Requete, 0);
    }

    void Oublier(fuse_req_t Requete, fuse_ino_t Numero, std::uint64_t Recherches) {
        Noeuds_.Oublier(Numero, Recherches);
        Repondre(Sorte::Oubli, [Requete] { fuse_reply_none(Requete); });
    }

    void OublierPlusieurs(fuse_req_t Requete, std::size_t Nombre, const fuse_forget_data* Oublis) {
        for (std::size_t I = 0; I < Nombre; ++I) Noeuds_.Oublier(Oublis[I].ino, Oublis[I].nlookup);
        Repondre(Sorte::Oubli, [Requete] { fuse_reply_none(Requete); });
    }

    void Volume(fuse_req_t Requete) {
        struct statvfs Etat {};
        if (fstatvfs(Source_.Valeur(), &Etat) != 0)
            return RepondreErreur(Sorte::Volume, Requete, errno);
        Repondre(Sorte::Volume, [Requete, Etat] { fuse_reply_statfs(Requete, &Etat); });
    }

    bool EcrireBilan(const std::filesystem::path& Fichier) const {
        std::ofstream Flux(Fichier, std::ios::trunc);
        for (std::size_t I = 0; I < Comptes_.size(); ++I)
            Flux << NomsSortes[I] << ' ' << Comptes_[I].load() << '\n';
        Flux << "noeuds_restants " << Noeuds_.Nombre() << '\n';
        Flux << "en_vol_max " << Reponses_.EnVolMax() << '\n';
        Flux << "dirops_paralleles " << (Correctif_.Applique() ? 1 : 0) << '\n';
        return static_cast<bool>(Flux);
    }

  private:
    // 0, ou l'errno qui empêche de décrire Chemin ; une entrée décrite est retenue.
    int Decrire(const std::string& Chemin, fuse_entry_param& Entree) {
        if (fstatat(Source_.Valeur(), partage::PourLaSource(Chemin), &Entree.attr,
                    AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
        Entree.ino = Noeuds_.Retenir(Chemin);
        Entree.attr_timeout = DureeCache;
        Entree.entry_timeout = DureeCache;
        return 0;
    }

    int LireDossier(const std::string& Chemin, std::vector<EntreeDossier>& Entrees) const {
        const int Ouvert = openat(Source_.Valeur(), partage::PourLaSource(Chemin),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (Ouvert < 0) return errno;
        const std::unique_ptr<DIR, int (*)(DIR*)> Flux(fdopendir(Ouvert), closedir);
        if (!Flux) {
            const int Erreur = errno;
            close(Ouvert);
            return Erreur;
        }
        while (const dirent* Entree = readdir(Flux.get()))
            Entrees.push_back({Entree->d_name, Entree->d_ino, Entree->d_type});
        return 0;
    }

    const Descripteur Source_;
    Minuterie Reponses_;
    partage::CorrectifInit Correctif_;
    Noeuds Noeuds_;
    std::array<std::atomic<std::uint64_t>, static_cast<std::size_t>(Sorte::Nombre)> Comptes_{};
    std::mutex Verrou_;  // garde les fichiers et dossiers ouverts
    std::map<std::uint64_t, Descripteur> Fichiers_;
    std::map<std::uint64_t, std::shared_ptr<const DossierOuvert>> Dossiers_;
    std::uint64_t ProchainDossier_ = 1;
};

Partage& De(fuse_req_t Requete) { return *static_cast<Partage*>(fuse_req_userdata(Requete)); }

void Initialiser(void*, fuse_conn_info* Connexion) {
    if (Connexion->capable & FUSE_CAP_READDIRPLUS) Connexion->want |= FUSE_CAP_READDIRPLUS;
    // Toujours READDIRPLUS, sans l'heuristique du noyau : un listage NFS vient avec ses
    // attributs, et la mesure ne dépend pas de ce que le client a cherché avant.
    Connexion->want &= ~static_cast<unsigned>(FUSE_CAP_READDIRPLUS_AUTO);
    // Des recherches en même temps dans un même dossier ; libfuse avant 3.16 ne le dit pas
    // au noyau sans le correctif d'INIT.
    if (Connexion->capable & FUSE_CAP_PARALLEL_DIROPS) Connexion->want |= FUSE_CAP_PARALLEL_DIROPS;
    Connexion->max_background = RequetesDeFond;
    Connexion->congestion_threshold = SeuilEncombrement;
}

fuse_lowlevel_ops Operations() {
    fuse_lowlevel_ops O{};
    O.init = Initialiser;
    O.lookup = [](fuse_req_t R, fuse_ino_t Parent, const char* Nom) {
        De(R).Rechercher(R, Parent, Nom);
    };
    O.getattr = [](fuse_req_t R, fuse_ino_t Numero, fuse_file_info*) {
        De(R).Attributs(R, Numero);
    };
    O.readlink = [](fuse_req_t R, fuse_ino_t Numero) { De(R).LireLien(R, Numero); };
    O.open = [](fuse_req_t R, fuse_ino_t Numero, fuse_file_info* Infos) {
        De(R).Ouvrir(R, Numero, Infos);
    };
    O.read = [](fuse_req_t R, fuse_ino_t, std::size_t Taille, off_t Position,
                fuse_file_info* Infos) { De(R).Lire(R, Taille, Position, Infos); };
    O.release = [](fuse_req_t R, fuse_ino_t, fuse_file_info* Infos) { De(R).Fermer(R, Infos); };
    O.opendir = [](fuse_req_t R, fuse_ino_t Numero, fuse_file_info* Infos) {
        De(R).OuvrirDossier(R, Numero, Infos);
    };
    O.readdir = [](fuse_req_t R, fuse_ino_t, std::size_t Taille, off_t Position,
                   fuse_file_info* Infos) { De(R).Lister(R, Taille, Position, Infos, false); };
    O.readdirplus = [](fuse_req_t R, fuse_ino_t, std::size_t Taille, off_t Position,
                       fuse_file_info* Infos) { De(R).Lister(R, Taille, Position, Infos, true); };
    O.releasedir = [](fuse_req_t R, fuse_ino_t, fuse_file_info* Infos) {
        De(R).FermerDossier(R, Infos);
    };
    O.forget = [](fuse_req_t R, fuse_ino_t Numero, std::uint64_t Recherches) {
        De(R).Oublier(R, Numero, Recherches);
    };
    O.forget_multi = [](fuse_req_t R, std::size_t Nombre, fuse_forget_data* Oublis) {
        De(R).OublierPlusieurs(R, Nombre, Oublis);
    };
    O.statfs = [](fuse_req_t R, fuse_ino_t) { De(R).Volume(R); };
    return O;
}

// Arguments donnés à la bibliothèque, libérés avec elle.
class ArgumentsFuse {
  public:
    explicit ArgumentsFuse(const char* Programme) {
        fuse_opt_add_arg(&Args_, Programme);
        // default_permissions : les droits vérifiés par le noyau sur les attributs reçus.
        fuse_opt_add_arg(&Args_, "-o");
        fuse_opt_add_arg(&Args_, "ro,default_permissions,fsname=partage_lent");
    }
    ~ArgumentsFuse() { fuse_opt_free_args(&Args_); }
    ArgumentsFuse(const ArgumentsFuse&) = delete;
    ArgumentsFuse& operator=(const ArgumentsFuse&) = delete;
    fuse_args* Brut() { return &Args_; }

  private:
    fuse_args Args_ = FUSE_ARGS_INIT(0, nullptr);
};

// Session FUSE : démontée puis détruite en sortant, quel que soit le chemin de sortie.
class Session {
  public:
    Session(ArgumentsFuse& Arguments, const fuse_lowlevel_ops& Ops, Partage& P)
        : Brute_(fuse_session_new(Arguments.Brut(), &Ops, sizeof Ops, &P)) {}
    ~Session() {
        if (!Brute_) return;
        if (Signaux_) fuse_remove_signal_handlers(Brute_);
        if (Montee_) fuse_session_unmount(Brute_);
        fuse_session_destroy(Brute_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool Valide() const { return Brute_ != nullptr; }
    // SIGINT, SIGTERM et SIGHUP arrêtent la boucle ; le démontage suit.
    bool GererSignaux() { return Signaux_ = fuse_set_signal_handlers(Brute_) == 0; }
    bool Monter(const std::string& Point) {
        return Montee_ = fuse_session_mount(Brute_, Point.c_str()) == 0;
    }
    // Les échanges avec /dev/fuse passent par le correctif d'INIT de P, sur le descripteur
    // déjà ouvert par le montage.
    bool Corriger() {
        fuse_custom_io Io{};
        Io.read = [](int Fd, void* Tampon, std::size_t Taille, void* Donnees) {
            return static_cast<Partage*>(Donnees)->Correctif().Lire(Fd, Tampon, Taille);
        };
        Io.writev = [](int Fd, iovec* Morceaux, int Nombre, void* Donnees) {
            return static_cast<Partage*>(Donnees)->Correctif().Ecrire(Fd, Morceaux, Nombre);
        };
        return fuse_session_custom_io(Brute_, &Io, fuse_session_fd(Brute_)) == 0;
    }
    fuse_session* Brute() { return Brute_; }

  private:
    fuse_session* Brute_;
    bool Signaux_ = false;
    bool Montee_ = false;
};

// Le fil de la minuterie vit le temps de la boucle : tout est répondu avant le démontage.
class MinuterieEnMarche {
  public:
    explicit MinuterieEnMarche(Minuterie& M) : M_(M) { M_.Demarrer(); }
    ~MinuterieEnMarche() { M_.Arreter(); }
    MinuterieEnMarche(const MinuterieEnMarche&) = delete;
    MinuterieEnMarche& operator=(const MinuterieEnMarche&) = delete;

  private:
    Minuterie& M_;
};

struct Options {
    std::string Source;
    std::string Point;
    double LatenceMs = -1;
    bool AvantPlan = false;
    std::filesystem::path Bilan;
};

bool LireOptions(int argc, char** argv, Options& O) {
    std::vector<std::string> Positionnels;
    for (int I = 1; I < argc; ++I) {
        if (std::strcmp(argv[I], "--latence") == 0 && I + 1 < argc) {
            char* Fin = nullptr;
            O.LatenceMs = std::strtod(argv[++I], &Fin);
            if (*Fin != '\0' || O.LatenceMs < 0) return false;
        } else if (std::strcmp(argv[I], "--bilan") == 0 && I + 1 < argc) {
            // Absolu : sans -f, le démon change de dossier courant.
            O.Bilan = std::filesystem::absolute(argv[++I]);
        } else if (std::strcmp(argv[I], "-f") == 0) {
            O.AvantPlan = true;
        } else {
            Positionnels.emplace_back(argv[I]);
        }
    }
    if (Positionnels.size() != 2 || O.LatenceMs < 0) return false;
    O.Source = Positionnels[0];
    O.Point = Positionnels[1];
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options O;
    if (!LireOptions(argc, argv, O)) {
        std::fputs(
            "usage : partage_lent SOURCE POINT_DE_MONTAGE --latence MS [-f] [--bilan FICHIER]\n",
            stderr);
        return 2;
    }
    Descripteur Source(open(O.Source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (Source.Valeur() < 0) {
        std::fprintf(stderr, "partage_lent : %s : %s\n", O.Source.c_str(), std::strerror(errno));
        return 1;
    }
    const auto Delai = std::chrono::duration_cast<Minuterie::Horloge::duration>(
        std::chrono::duration<double, std::milli>(O.LatenceMs));
    Partage P(std::move(Source), Delai);
    ArgumentsFuse Arguments(argv[0]);
    const fuse_lowlevel_ops Ops = Operations();
    Session S(Arguments, Ops, P);
    if (!S.Valide() || !S.GererSignaux() || !S.Monter(O.Point) || !S.Corriger()) return 1;
    // Le fil de la minuterie naît après la mise en arrière-plan, qui ne garde qu'un fil.
    if (fuse_daemonize(O.AvantPlan ? 1 : 0) != 0) return 1;
    int Resultat = 0;
    {
        const MinuterieEnMarche EnMarche(P.Reponses());
        fuse_loop_config Boucle{};
        Boucle.clone_fd = 0;
        Boucle.max_idle_threads = 10;
        Resultat = fuse_session_loop_mt(S.Brute(), &Boucle);
    }
    // Un résultat positif est le signal qui a arrêté la boucle : une fin ordinaire.
    if (!O.Bilan.empty() && !P.EcrireBilan(O.Bilan)) Resultat = -1;
    return Resultat < 0 ? 1 : 0;
}
