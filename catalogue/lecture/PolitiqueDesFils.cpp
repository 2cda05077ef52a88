#include "catalogue/lecture/PolitiqueDesFils.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <thread>
#include <vector>

#include "catalogue/lecture/BudgetDescripteurs.h"
#include "catalogue/systeme/AnneauES.h"
#include "catalogue/systeme/Descripteur.h"
#include "catalogue/systeme/PartageReseau.h"

namespace catalogue {

namespace {

// Chaque fil tient au moins trois descripteurs à la fois (un dossier, son anneau et une
// image) ; au-delà de quelques centaines de fils, rien ne se gagne plus.
constexpr std::size_t FilsAuPlus = 256;
constexpr std::size_t DescripteursParFil = 3;

std::optional<std::uint64_t> Entier(std::string_view Texte) {
    std::uint64_t Valeur = 0;
    const char* const Fin = Texte.data() + Texte.size();
    const auto [Suite, Erreur] = std::from_chars(Texte.data(), Fin, Valeur);
    if (Erreur != std::errc{} || Suite != Fin || Texte.empty()) return std::nullopt;
    return Valeur;
}

// Un petit fichier du noyau, lu par read : sans les flux de la bibliothèque, dont la
// première ouverture coûtait au démarrage de chaque parcours.
std::string LireTout(const char* Chemin) {
    std::string Contenu;
    const Descripteur Fichier(open(Chemin, O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!Fichier.Valide()) return Contenu;
    std::array<char, 4096> Tampon;
    for (;;) {
        const ssize_t Lu = read(Fichier.Valeur(), Tampon.data(), Tampon.size());
        if (Lu < 0 && errno == EINTR) continue;
        if (Lu <= 0) return Contenu;
        Contenu.append(Tampon.data(), static_cast<std::size_t>(Lu));
    }
}

// Les mots d'un texte, séparés de blancs.
std::vector<std::string_view> Mots(std::string_view Texte) {
    std::vector<std::string_view> Resultat;
    constexpr std::string_view Blancs = " \t\n\r\v\f";
    for (std::size_t Debut = Texte.find_first_not_of(Blancs); Debut != std::string_view::npos;) {
        const std::size_t Fin = std::min(Texte.find_first_of(Blancs, Debut), Texte.size());
        Resultat.push_back(Texte.substr(Debut, Fin - Debut));
        Debut = Texte.find_first_not_of(Blancs, Fin);
    }
    return Resultat;
}

// « max 100000 » : pas de borne ; « 150000 100000 » : 1,5 cœur, soit 2.
std::optional<std::size_t> CoeursDeCpuMax(const std::filesystem::path& Fichier) {
    const std::string Contenu = LireTout(Fichier.c_str());
    const std::vector<std::string_view> Champs = Mots(Contenu);
    if (Champs.size() != 2) return std::nullopt;
    const std::optional<std::uint64_t> Q = Entier(Champs[0]);
    const std::optional<std::uint64_t> P = Entier(Champs[1]);
    if (!Q || !P || *Q == 0 || *P == 0) return std::nullopt;
    return static_cast<std::size_t>(*Q / *P + (*Q % *P != 0 ? 1 : 0));
}

// Le chemin de la ligne « 0::/chemin » du cgroup v2.
std::optional<std::string> CheminDuCgroup(std::string_view Contenu) {
    while (!Contenu.empty()) {
        const std::size_t Fin = std::min(Contenu.find('\n'), Contenu.size());
        const std::string_view Ligne = Contenu.substr(0, Fin);
        if (Ligne.starts_with("0::/")) return std::string(Ligne.substr(3));
        Contenu.remove_prefix(std::min(Fin + 1, Contenu.size()));
    }
    return std::nullopt;
}

}  // namespace

std::size_t CoeursDeLAffinite() {
    // Un cpu_set_t tient 1 024 processeurs ; une machine qui en a davantage veut plus grand.
    for (std::size_t Ensembles = 1; Ensembles <= 64; Ensembles *= 2) {
        std::vector<cpu_set_t> Masque(Ensembles);
        const std::size_t Taille = Ensembles * sizeof(cpu_set_t);
        if (sched_getaffinity(0, Taille, Masque.data()) == 0)
            return static_cast<std::size_t>(CPU_COUNT_S(Taille, Masque.data()));
        if (errno != EINVAL) return 0;
    }
    return 0;
}

std::optional<std::size_t> CoeursDuQuota(const std::string& RacineCgroup,
                                         std::string_view ContenuCgroup) {
    const std::optional<std::string> Chemin = CheminDuCgroup(ContenuCgroup);
    if (!Chemin) return std::nullopt;
    std::optional<std::size_t> Plus;
    // Une borne posée sur un parent vaut pour tous ses descendants.
    for (std::filesystem::path Dossier = std::filesystem::path(*Chemin).lexically_normal();;
         Dossier = Dossier.parent_path()) {
        const std::optional<std::size_t> Ici = CoeursDeCpuMax(std::filesystem::path(RacineCgroup) /
                                                              Dossier.relative_path() / "cpu.max");
        if (Ici) Plus = std::min(Plus.value_or(*Ici), *Ici);
        if (!Dossier.has_relative_path()) break;
    }
    return Plus;
}

PolitiqueDesFils PolitiqueDesFils::DuProcessus() {
    std::size_t Coeurs = CoeursDeLAffinite();
    if (Coeurs == 0) Coeurs = std::thread::hardware_concurrency();
    if (const std::optional<std::size_t> Quota =
            CoeursDuQuota("/sys/fs/cgroup", LireTout("/proc/self/cgroup")))
        Coeurs = std::min(Coeurs, *Quota);
    return PolitiqueDesFils(Coeurs);
}

PolitiqueDesFils::PolitiqueDesFils(std::size_t Coeurs)
    : Coeurs_(std::max<std::size_t>(1, Coeurs)) {}

// Sur un partage où chaque requête attend 1 ou 5 ms, 32 fils font mieux que 16 et autant
// que 64 (1 000 images : 0,15 s contre 0,19 s à 1 ms ; 0,34 s contre 0,57 s à 5 ms). Sur
// un disque local, la régulation n'en fait travailler qu'autant que de cœurs.
// Avec l'anneau du noyau, chaque fil garde à lui seul un groupe d'images en cours : deux par
// cœur suffisent (mesuré à froid sur 20 000 images : 4 fils, 0,47 s ; jusqu'à 32, 0,64 s).
// Sans lui, chaque requête en cours est un fil qui l'attend.
std::size_t PolitiqueDesFils::FilsParDefaut(bool AvecAnneau) const {
    if (AvecAnneau) return 2 * Coeurs_;
    return std::max<std::size_t>(32, 4 * Coeurs_);
}

std::size_t PolitiqueDesFils::FilsDeLaReserve(std::size_t Demandes, bool AvecAnneau) const {
    std::size_t Fils = Demandes == 0 ? FilsParDefaut(AvecAnneau) : Demandes;
    Fils = std::min({Fils, FilsAuPlus, DescripteursDuParcours() / DescripteursParFil});
    return Fils <= 1 ? 0 : Fils;
}

// Sur un partage, l'anneau ne fait que confier chaque requête à un fil du noyau, l'une après
// l'autre : des fils à nous, un par requête en cours, font mieux (1 000 images à 1 ms par
// requête : 0,16 s contre 0,22 s avec l'anneau et 32 fils).
ChoixDesFils PolitiqueDesFils::Choisir(const std::string& Racine, std::size_t Demandes) const {
    ChoixDesFils Choix;
    Choix.AvecAnneau = !EstSurUnPartage(Racine) && AnneauES::Creer(1) != nullptr;
    Choix.Fils = FilsDeLaReserve(Demandes, Choix.AvecAnneau);
    Choix.Coeurs = Coeurs_;
    return Choix;
}

}  // namespace catalogue
