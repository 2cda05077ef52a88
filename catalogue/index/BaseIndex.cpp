#include "catalogue/index/BaseIndex.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

#include "catalogue/index/DossierIndex.h"
#include "catalogue/index/RevisionLecteur.h"
#include "catalogue/systeme/Descripteur.h"

namespace catalogue {

namespace {

// Un autre parcours qui écrit : on l'attend peu, puis on continue sans lui.
constexpr int AttenteMs = 200;
constexpr std::int64_t JoursDeGarde = 180;

// Une ligne par dossier : ses entrées tiennent dans une valeur, lue et écrite d'un coup.
constexpr const char* Schema =
    "CREATE TABLE dossiers_v2(dossier BLOB NOT NULL UNIQUE, revision INTEGER NOT NULL, "
    "vu INTEGER NOT NULL, entrees BLOB NOT NULL, controle INTEGER NOT NULL); "
    "DROP TABLE IF EXISTS dates_v1";
constexpr const char* Selection =
    "SELECT dossier, entrees, controle FROM dossiers_v2 "
    "WHERE (dossier = ?1 OR (dossier >= ?2 AND dossier < ?3)) AND revision = ?4";
constexpr const char* SelectionDUnDossier =
    "SELECT dossier, entrees, controle FROM dossiers_v2 WHERE dossier = ?1 AND revision = ?2";
constexpr const char* Insertion = "INSERT OR REPLACE INTO dossiers_v2 VALUES(?1, ?2, ?3, ?4, ?5)";
constexpr const char* Retrait = "DELETE FROM dossiers_v2 WHERE dossier = ?1";
constexpr const char* Purge = "DELETE FROM dossiers_v2 WHERE vu < ?1";

struct FinirRequete {
    void operator()(sqlite3_stmt* Requete) const { sqlite3_finalize(Requete); }
};
using Requete = std::unique_ptr<sqlite3_stmt, FinirRequete>;

struct FermerBase {
    void operator()(sqlite3* Base) const { sqlite3_close_v2(Base); }
};
using BaseTenue = std::unique_ptr<sqlite3, FermerBase>;

bool EstAbimee(int Code) {
    const int Premier = Code & 0xFF;
    return Premier == SQLITE_CORRUPT || Premier == SQLITE_NOTADB;
}

Requete Preparer(sqlite3* Base, const char* Texte) {
    sqlite3_stmt* Preparee = nullptr;
    if (sqlite3_prepare_v2(Base, Texte, -1, &Preparee, nullptr) != SQLITE_OK) {
        sqlite3_finalize(Preparee);
        return nullptr;
    }
    return Requete(Preparee);
}

// Une requête sans ligne, ou dont la première ligne donne un texte ou un entier ; le code de
// SQLite sinon.
struct Reponse {
    int Code = SQLITE_OK;
    std::string Texte;
    std::int64_t Entier = 0;
};

// Une requête préparée, remise à zéro après usage : une requête gardée sert encore.
Reponse Executer(sqlite3_stmt* Preparee) {
    Reponse R;
    R.Code = sqlite3_step(Preparee);
    if (R.Code == SQLITE_ROW) {
        if (const unsigned char* T = sqlite3_column_text(Preparee, 0))
            R.Texte = reinterpret_cast<const char*>(T);
        R.Entier = sqlite3_column_int64(Preparee, 0);
        R.Code = SQLITE_OK;
    } else if (R.Code == SQLITE_DONE) {
        R.Code = SQLITE_OK;
    }
    sqlite3_reset(Preparee);
    return R;
}

Reponse Executer(sqlite3* Base, const char* Texte) {
    sqlite3_stmt* Preparee = nullptr;
    const int Code = sqlite3_prepare_v2(Base, Texte, -1, &Preparee, nullptr);
    const Requete Tenue(Preparee);
    if (Code != SQLITE_OK) return {Code, {}, 0};
    return Executer(Preparee);
}

enum class EtatBase { Prete, Abimee, Inutilisable };

EtatBase Qualifier(int Code) {
    if (Code == SQLITE_OK) return EtatBase::Prete;
    return EstAbimee(Code) ? EtatBase::Abimee : EtatBase::Inutilisable;
}

// Réglages, journal et table. Sur un partage, le journal ordinaire : le mode WAL y partagerait
// une mémoire que deux machines ne partagent pas.
EtatBase PreparerLaBase(sqlite3* Base, bool SurUnPartage) {
    sqlite3_busy_timeout(Base, AttenteMs);
    sqlite3_db_config(Base, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(Base, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // L'index n'est qu'un cache : une coupure de courant au mauvais moment peut l'abîmer, et
    // une base abîmée est refaite, une ligne abîmée jamais servie. Sur un disque à soi, il
    // n'attend donc jamais le disque, pas même pour créer la base et passer en WAL.
    if (!SurUnPartage) Executer(Base, "PRAGMA synchronous=OFF");
    // Chaque page n'est lue qu'une fois dans l'ordre, puis écrite une fois par paquet : un
    // petit cache les reprend, au lieu d'un mégaoctet de mémoire neuve pour un index de
    // 20 000 images, qui coûtait des centaines de fautes de page au parcours (premier
    // parcours, 8 cœurs : 110 ms contre 106 ms avec 16 pages).
    Executer(Base, "PRAGMA cache_size = 16");
    // La première lecture de l'en-tête : une base abîmée le dit ici.
    Reponse Mode = Executer(Base, "PRAGMA journal_mode");
    if (Mode.Code != SQLITE_OK) return Qualifier(Mode.Code);
    const char* Voulu = SurUnPartage ? "delete" : "wal";
    if (Mode.Texte != Voulu) {
        // Refusé (verrou, lecture seule) : la base garde son mode, sauf WAL sur un partage.
        const Reponse Change =
            Executer(Base, SurUnPartage ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=WAL");
        if (EstAbimee(Change.Code)) return EtatBase::Abimee;
        if (Change.Code == SQLITE_OK) Mode.Texte = Change.Texte;
        if (SurUnPartage && Mode.Texte == "wal") return EtatBase::Inutilisable;
    }
    if (Mode.Texte == "wal") {
        // Le journal est reversé dans la base par petits bouts, par le fil de l'index pendant
        // que les images se lisent : il n'a jamais plus de 64 pages, que le parcours suivant
        // relit en un instant pour refaire son index en mémoire partagée. La fermeture, à la
        // fin du parcours, n'a donc rien à reverser.
        sqlite3_wal_autocheckpoint(Base, 64);
        sqlite3_db_config(Base, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    const Reponse Table =
        Executer(Base, "SELECT count(*) FROM sqlite_schema WHERE name = 'dossiers_v2'");
    if (Table.Code != SQLITE_OK) return Qualifier(Table.Code);
    if (Table.Entier == 0) return Qualifier(sqlite3_exec(Base, Schema, nullptr, nullptr, nullptr));
    return EtatBase::Prete;
}

constexpr int DrapeauxOuverture = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                  SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX |
                                  SQLITE_OPEN_EXRESCODE;

std::uint32_t GrandBoutiste(const unsigned char* Octets, int Taille) {
    std::uint32_t Valeur = 0;
    for (int I = 0; I < Taille; ++I) Valeur = (Valeur << 8) | Octets[I];
    return Valeur;
}

// Une base tronquée n'est pas vue par SQLite, qui prend les pages manquantes pour vides : sa
// taille doit tenir les pages que son en-tête compte (quand ce compte est valide), et être
// faite de pages entières.
bool EstTronquee(const DossierDeLIndex& Dossier) {
    const Descripteur Base(openat(Dossier.Descripteur(), Dossier.NomDeLaBase().c_str(),
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat Etat;
    if (!Base.Valide() || fstat(Base.Valeur(), &Etat) != 0 || !S_ISREG(Etat.st_mode)) return false;
    // Octets 16 et 17 : la taille d'une page (1 : 65 536) ; 24 et 92 : le compteur de
    // changements et celui pour lequel le nombre de pages (28) vaut.
    std::array<unsigned char, 100> EnTete{};
    if (pread(Base.Valeur(), EnTete.data(), EnTete.size(), 0) !=
            static_cast<ssize_t>(EnTete.size()) ||
        std::memcmp(EnTete.data(), "SQLite format 3", 16) != 0)
        return false;
    const std::uint32_t Lue = GrandBoutiste(EnTete.data() + 16, 2);
    const std::uint64_t Page = Lue == 1 ? 65536 : Lue;
    if (Page < 512) return false;
    const auto Taille = static_cast<std::uint64_t>(Etat.st_size);
    if (Taille % Page != 0) return true;
    const bool CompteValide =
        GrandBoutiste(EnTete.data() + 24, 4) == GrandBoutiste(EnTete.data() + 92, 4);
    return CompteValide && Taille < GrandBoutiste(EnTete.data() + 28, 4) * Page;
}

// La base ouverte et prête dans le dossier vérifié ; l'état sinon.
std::pair<BaseTenue, EtatBase> OuvrirDans(const std::string& Chemin,
                                          const DossierDeLIndex& Dossier) {
    if (!Dossier.BaseAcceptable()) return {nullptr, EtatBase::Inutilisable};
    if (EstTronquee(Dossier)) return {nullptr, EtatBase::Abimee};
    sqlite3* Ouverte = nullptr;
    const int Code = sqlite3_open_v2(Chemin.c_str(), &Ouverte, DrapeauxOuverture, nullptr);
    BaseTenue Base(Ouverte);
    if (Code != SQLITE_OK) return {nullptr, Qualifier(Code)};
    // Le dossier n'a pas été remplacé entre sa vérification et l'ouverture.
    if (!Dossier.ToujoursLeMeme(Chemin)) return {nullptr, EtatBase::Inutilisable};
    const EtatBase Etat = PreparerLaBase(Base.get(), Dossier.SurUnPartage());
    if (Etat != EtatBase::Prete) return {nullptr, Etat};
    return {std::move(Base), Etat};
}

void LierBlob(sqlite3_stmt* Preparee, int Place, std::string_view Octets) {
    sqlite3_bind_blob64(Preparee, Place, Octets.data(), Octets.size(), SQLITE_TRANSIENT);
}

std::string_view BlobDe(sqlite3_stmt* Ligne, int Colonne) {
    const auto* Octets = static_cast<const char*>(sqlite3_column_blob(Ligne, Colonne));
    const auto Longueur = static_cast<std::size_t>(sqlite3_column_bytes(Ligne, Colonne));
    return Octets == nullptr ? std::string_view() : std::string_view(Octets, Longueur);
}

// Une ligne lue (dossier, entrées, contrôle) dont les colonnes ont leurs types.
bool EstUneLigne(sqlite3_stmt* Ligne) {
    return sqlite3_column_type(Ligne, 0) == SQLITE_BLOB &&
           sqlite3_column_type(Ligne, 1) == SQLITE_BLOB &&
           sqlite3_column_type(Ligne, 2) == SQLITE_INTEGER;
}

// Les entrées d'un dossier après ce parcours : celles de la base que le parcours n'a pas
// remplacées, leur date de vue refaite si le parcours les a servies, puis les nouvelles ;
// celles qu'on n'a pas vues depuis 180 jours s'en vont.
std::vector<EntreeNommee> Fusionner(const EntreesDuDossier& Anciennes,
                                    std::span<const NotesDuDossier> Suite, std::int64_t Jour) {
    std::size_t NombreDeNouvelles = 0;
    std::size_t NombreDeRevues = 0;
    for (const NotesDuDossier& Notes : Suite) {
        NombreDeNouvelles += Notes.Nouvelles.size();
        NombreDeRevues += Notes.Revues.size();
    }
    std::vector<EntreeNommee> Resultat;
    Resultat.reserve(Anciennes.Entrees().size() + NombreDeNouvelles);
    for (const NotesDuDossier& Notes : Suite)
        for (const NotesDuDossier::Nouvelle& N : Notes.Nouvelles)
            Resultat.push_back({N.Nom, N.Entree});
    const auto ParNom = [](const EntreeNommee& A, const EntreeNommee& B) { return A.Nom < B.Nom; };
    std::sort(Resultat.begin(), Resultat.end(), ParNom);
    Resultat.erase(
        std::unique(Resultat.begin(), Resultat.end(),
                    [](const EntreeNommee& A, const EntreeNommee& B) { return A.Nom == B.Nom; }),
        Resultat.end());
    std::vector<std::string_view> Revues;
    Revues.reserve(NombreDeRevues);
    for (const NotesDuDossier& Notes : Suite)
        Revues.insert(Revues.end(), Notes.Revues.begin(), Notes.Revues.end());
    std::sort(Revues.begin(), Revues.end());
    const std::size_t Nouvelles = Resultat.size();
    for (EntreeNommee Ancienne : Anciennes.Entrees()) {
        const auto Nom = [](const EntreeNommee& E, std::string_view N) { return E.Nom < N; };
        const auto Remplacee = std::lower_bound(
            Resultat.begin(), Resultat.begin() + static_cast<std::ptrdiff_t>(Nouvelles),
            Ancienne.Nom, Nom);
        if (Remplacee != Resultat.begin() + static_cast<std::ptrdiff_t>(Nouvelles) &&
            Remplacee->Nom == Ancienne.Nom)
            continue;
        if (std::binary_search(Revues.begin(), Revues.end(), Ancienne.Nom))
            Ancienne.Entree.Vu = Jour;
        if (Ancienne.Entree.Vu < Jour - JoursDeGarde) continue;
        Resultat.push_back(Ancienne);
    }
    std::inplace_merge(Resultat.begin(), Resultat.begin() + static_cast<std::ptrdiff_t>(Nouvelles),
                       Resultat.end(), ParNom);
    return Resultat;
}

// Relue dans la transaction : un autre parcours a pu écrire ce dossier depuis l'instantané.
// Suite : les notes de lots qui se suivent, toutes de ce dossier.
bool EcrireLeDossier(std::span<const NotesDuDossier> Suite, std::int64_t Revision,
                     std::int64_t Jour, sqlite3_stmt* Lecture, sqlite3_stmt* Nouvelle,
                     sqlite3_stmt* Vide) {
    if (std::all_of(Suite.begin(), Suite.end(), [](const NotesDuDossier& N) { return N.Vides(); }))
        return true;
    const NotesDuDossier& Notes = Suite.front();
    sqlite3_reset(Lecture);
    LierBlob(Lecture, 1, Notes.Dossier);
    sqlite3_bind_int64(Lecture, 2, Revision);
    // La valeur copiée : la requête remise à zéro, SQLite ne la garde plus.
    std::string Valeur;
    std::int64_t Controle = 0;
    const int Code = sqlite3_step(Lecture);
    if (Code == SQLITE_ROW && EstUneLigne(Lecture)) {
        Valeur = BlobDe(Lecture, 1);
        Controle = sqlite3_column_int64(Lecture, 2);
    } else if (Code != SQLITE_ROW && Code != SQLITE_DONE) {
        return false;
    }
    sqlite3_reset(Lecture);
    const EntreesDuDossier Anciennes =
        Valeur.empty() ? EntreesDuDossier{}
                       : EntreesDeLaLigne(Notes.Dossier, Revision, Valeur, Controle);
    const std::vector<EntreeNommee> Entrees = Fusionner(Anciennes, Suite, Jour);
    if (Entrees.empty()) {
        sqlite3_reset(Vide);
        LierBlob(Vide, 1, Notes.Dossier);
        return sqlite3_step(Vide) == SQLITE_DONE;
    }
    const std::string Ecrite = EcrireEntrees(Entrees);
    sqlite3_reset(Nouvelle);
    LierBlob(Nouvelle, 1, Notes.Dossier);
    sqlite3_bind_int64(Nouvelle, 2, Revision);
    sqlite3_bind_int64(Nouvelle, 3, Jour);
    LierBlob(Nouvelle, 4, Ecrite);
    sqlite3_bind_int64(Nouvelle, 5, ControleDuDossier(Notes.Dossier, Revision, Ecrite));
    return sqlite3_step(Nouvelle) == SQLITE_DONE;
}

}  // namespace

std::unique_ptr<BaseIndex> BaseIndex::Ouvrir(const std::string& Chemin) {
    std::optional<DossierDeLIndex> Dossier = DossierDeLIndex::Ouvrir(Chemin, true);
    if (!Dossier) return nullptr;
    auto [Base, Etat] = OuvrirDans(Chemin, *Dossier);
    if (Etat == EtatBase::Abimee) {
        Dossier->SupprimerLaBase();
        std::tie(Base, Etat) = OuvrirDans(Chemin, *Dossier);
    }
    if (!Base) return nullptr;
    return std::unique_ptr<BaseIndex>(new BaseIndex(Chemin, std::move(*Dossier), Base.release()));
}

// Un parcours écrit par paquets : préparer ces requêtes à chacun comptait pour un dixième du
// temps de ses écritures.
struct BaseIndex::RequetesDEcriture {
    Requete Version;
    Requete Debut;
    Requete Fin;
    Requete Lecture;
    Requete Nouvelle;
    Requete Vide;
};

BaseIndex::BaseIndex(std::string Chemin, DossierDeLIndex Dossier, sqlite3* Base)
    : Chemin_(std::move(Chemin)), Dossier_(std::move(Dossier)), Base_(Base) {}

BaseIndex::~BaseIndex() { Fermer(); }

void BaseIndex::Fermer() {
    Requetes_.reset();
    sqlite3_close_v2(Base_);
    Base_ = nullptr;
}

const BaseIndex::RequetesDEcriture* BaseIndex::Requetes() {
    if (!Requetes_) {
        auto Preparees = std::make_unique<RequetesDEcriture>(RequetesDEcriture{
            Preparer(Base_, "PRAGMA user_version"), Preparer(Base_, "BEGIN IMMEDIATE"),
            Preparer(Base_, "COMMIT"), Preparer(Base_, SelectionDUnDossier),
            Preparer(Base_, Insertion), Preparer(Base_, Retrait)});
        if (Preparees->Version && Preparees->Debut && Preparees->Fin && Preparees->Lecture &&
            Preparees->Nouvelle && Preparees->Vide)
            Requetes_ = std::move(Preparees);
    }
    return Requetes_.get();
}

bool BaseIndex::Refaire() {
    Fermer();
    Dossier_.SupprimerLaBase();
    auto [Base, Etat] = OuvrirDans(Chemin_, Dossier_);
    Base_ = Base.release();
    return Base_ != nullptr;
}

std::shared_ptr<const InstantaneIndex> BaseIndex::LireSous(const std::string& Racine,
                                                           std::int64_t Jour, std::int64_t Debut) {
    if (Base_ == nullptr) return nullptr;
    const std::int64_t Revision = RevisionDuLecteur();
    const std::string Prefixe = Racine.ends_with('/') ? Racine : Racine + "/";
    std::string Haut = Prefixe;
    Haut.back() = '/' + 1;
    const Requete Lecture = Preparer(Base_, Selection);
    if (!Lecture) {
        if (EstAbimee(sqlite3_errcode(Base_)) && Refaire())
            return std::make_shared<const InstantaneIndex>(Jour, Debut, Revision);
        return nullptr;
    }
    LierBlob(Lecture.get(), 1, Racine);
    LierBlob(Lecture.get(), 2, Prefixe);
    LierBlob(Lecture.get(), 3, Haut);
    sqlite3_bind_int64(Lecture.get(), 4, Revision);
    auto Instantane = std::make_shared<InstantaneIndex>(Jour, Debut, Revision);
    int Code = SQLITE_ROW;
    while ((Code = sqlite3_step(Lecture.get())) == SQLITE_ROW) {
        if (!EstUneLigne(Lecture.get())) continue;
        const std::string_view Dossier = BlobDe(Lecture.get(), 0);
        if (Dossier != Racine && !Dossier.starts_with(Prefixe)) continue;
        Instantane->Ajouter(Dossier, BlobDe(Lecture.get(), 1),
                            sqlite3_column_int64(Lecture.get(), 2));
    }
    if (Code != SQLITE_DONE) {
        if (EstAbimee(Code) && Refaire())
            return std::make_shared<const InstantaneIndex>(Jour, Debut, Revision);
        return nullptr;
    }
    Instantane->Ranger();
    return Instantane;
}

void BaseIndex::Ecrire(const NotesIndex& Notes, std::int64_t Jour) {
    // Une base que l'écriture trouve abîmée (tronquée sans que la lecture ne le voie) est
    // refaite, et les notes y sont écrites.
    if (EstAbimee(EcrireUneFois(Notes, Jour)) && Refaire()) EcrireUneFois(Notes, Jour);
}

int BaseIndex::EcrireUneFois(const NotesIndex& Notes, std::int64_t Jour) {
    if (Base_ == nullptr) return SQLITE_OK;
    const RequetesDEcriture* R = Requetes();
    if (R == nullptr) return sqlite3_extended_errcode(Base_);
    const Reponse Entretien = Executer(R->Version.get());
    const bool Purger = Entretien.Code == SQLITE_OK && Entretien.Entier != Jour;
    if (EstAbimee(Entretien.Code)) return Entretien.Code;
    if (Notes.Vides() && !Purger) return SQLITE_OK;
    if (const int Debut = Executer(R->Debut.get()).Code; Debut != SQLITE_OK) return Debut;
    const std::int64_t Revision = RevisionDuLecteur();
    bool Reussi = true;
    for (const std::span<const NotesDuDossier> Suite : Notes.ParDossier()) {
        if (!Reussi) break;
        Reussi = EcrireLeDossier(Suite, Revision, Jour, R->Lecture.get(), R->Nouvelle.get(),
                                 R->Vide.get());
    }
    if (Reussi && Purger) {
        const Requete Anciens = Preparer(Base_, Purge);
        Reussi = Anciens != nullptr;
        if (Reussi) {
            sqlite3_bind_int64(Anciens.get(), 1, Jour - JoursDeGarde);
            Reussi = sqlite3_step(Anciens.get()) == SQLITE_DONE;
        }
        const std::string Version = "PRAGMA user_version = " + std::to_string(Jour);
        Reussi = Reussi && Executer(Base_, Version.c_str()).Code == SQLITE_OK;
    }
    const int Code = Reussi ? Executer(R->Fin.get()).Code : sqlite3_extended_errcode(Base_);
    if (Code != SQLITE_OK) Executer(Base_, "ROLLBACK");
    return Code;
}

void SupprimerIndex(const std::string& Chemin) {
    if (const auto Dossier = DossierDeLIndex::Ouvrir(Chemin, false)) Dossier->SupprimerLaBase();
}

}  // namespace catalogue
