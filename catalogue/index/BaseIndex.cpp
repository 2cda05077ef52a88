#include "catalogue/index/BaseIndex.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <optional>
#include <utility>

#include "catalogue/index/RevisionLecteur.h"
#include "catalogue/systeme/Descripteur.h"

namespace catalogue {

namespace {

// Un autre parcours qui écrit : on l'attend peu, puis on continue sans lui.
constexpr int AttenteMs = 200;
constexpr std::int64_t JoursDeGarde = 180;

constexpr const char* Schema =
    "CREATE TABLE IF NOT EXISTS dates_v1("
    "chemin BLOB PRIMARY KEY NOT NULL, taille INTEGER NOT NULL, "
    "modification INTEGER NOT NULL, changement INTEGER NOT NULL, inode INTEGER NOT NULL, "
    "peripherique INTEGER NOT NULL, revision INTEGER NOT NULL, genre INTEGER NOT NULL, "
    "valeur INTEGER NOT NULL, milli INTEGER NOT NULL, decalage INTEGER NOT NULL, "
    "origine INTEGER NOT NULL, vu INTEGER NOT NULL, controle INTEGER NOT NULL) WITHOUT ROWID";
constexpr const char* Selection =
    "SELECT chemin, taille, modification, changement, inode, peripherique, genre, valeur, "
    "milli, decalage, origine, vu, controle FROM dates_v1 "
    "WHERE chemin >= ?1 AND chemin < ?2 AND revision = ?3";
constexpr const char* Insertion =
    "INSERT OR REPLACE INTO dates_v1 VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
    "?13, ?14)";
constexpr const char* Revue = "UPDATE dates_v1 SET vu = ?2 WHERE chemin = ?1";
constexpr const char* Purge = "DELETE FROM dates_v1 WHERE vu < ?1";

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

Reponse Executer(sqlite3* Base, const char* Texte) {
    sqlite3_stmt* Preparee = nullptr;
    Reponse R;
    R.Code = sqlite3_prepare_v2(Base, Texte, -1, &Preparee, nullptr);
    const Requete Tenue(Preparee);
    if (R.Code != SQLITE_OK) return R;
    R.Code = sqlite3_step(Preparee);
    if (R.Code == SQLITE_ROW) {
        if (const unsigned char* T = sqlite3_column_text(Preparee, 0))
            R.Texte = reinterpret_cast<const char*>(T);
        R.Entier = sqlite3_column_int64(Preparee, 0);
        R.Code = SQLITE_OK;
    } else if (R.Code == SQLITE_DONE) {
        R.Code = SQLITE_OK;
    }
    return R;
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
    // Le journal WAL est reversé dans la base par le point de contrôle automatique d'une
    // écriture, pas à chaque fermeture : sinon chaque parcours recopie ses pages et attend
    // le disque deux fois de plus.
    sqlite3_db_config(Base, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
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
    if (Mode.Texte == "wal") Executer(Base, "PRAGMA synchronous=NORMAL");
    const Reponse Table =
        Executer(Base, "SELECT count(*) FROM sqlite_schema WHERE name = 'dates_v1'");
    if (Table.Code != SQLITE_OK) return Qualifier(Table.Code);
    if (Table.Entier == 0) return Qualifier(Executer(Base, Schema).Code);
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

// Une ligne lue : rien quand un champ n'est pas du type attendu ou que le contrôle diffère.
std::optional<EntreeIndex> EntreeDeLaLigne(sqlite3_stmt* Ligne, std::string_view Chemin,
                                           std::int64_t Revision) {
    for (int Colonne = 1; Colonne <= 12; ++Colonne)
        if (sqlite3_column_type(Ligne, Colonne) != SQLITE_INTEGER) return std::nullopt;
    const auto Entier = [Ligne](int Colonne) { return sqlite3_column_int64(Ligne, Colonne); };
    EntreeIndex Entree;
    Entree.Cle = {static_cast<std::uint64_t>(Entier(1)), Entier(2), Entier(3),
                  static_cast<std::uint64_t>(Entier(4)), static_cast<std::uint64_t>(Entier(5))};
    const ValeursDate Valeurs{Entier(6), Entier(7), Entier(8), Entier(9), Entier(10)};
    Entree.Vu = Entier(11);
    if (Entier(12) != ControleDe(Chemin, Entree.Cle, Revision, Valeurs)) return std::nullopt;
    auto Date = Decoder(Valeurs);
    if (!Date) return std::nullopt;
    Entree.DateEnTete = *Date;
    return Entree;
}

bool Noter(sqlite3_stmt* Preparee, const NotesIndex::Nouvelle& Note, std::int64_t Revision) {
    const CleFichier& Cle = Note.Entree.Cle;
    const ValeursDate Valeurs = Coder(Note.Entree.DateEnTete);
    sqlite3_reset(Preparee);
    LierBlob(Preparee, 1, Note.Chemin);
    int Place = 2;
    for (const std::int64_t Champ :
         {static_cast<std::int64_t>(Cle.Taille), Cle.Modification, Cle.Changement,
          static_cast<std::int64_t>(Cle.Inode), static_cast<std::int64_t>(Cle.Peripherique),
          Revision, Valeurs.Genre, Valeurs.Valeur, Valeurs.Milli, Valeurs.Decalage, Valeurs.Origine,
          Note.Entree.Vu, ControleDe(Note.Chemin, Cle, Revision, Valeurs)})
        sqlite3_bind_int64(Preparee, Place++, Champ);
    return sqlite3_step(Preparee) == SQLITE_DONE;
}

bool Revoir(sqlite3_stmt* Preparee, const std::string& Chemin, std::int64_t Jour) {
    sqlite3_reset(Preparee);
    LierBlob(Preparee, 1, Chemin);
    sqlite3_bind_int64(Preparee, 2, Jour);
    return sqlite3_step(Preparee) == SQLITE_DONE;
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

BaseIndex::~BaseIndex() { sqlite3_close_v2(Base_); }

bool BaseIndex::Refaire() {
    sqlite3_close_v2(Base_);
    Base_ = nullptr;
    Dossier_.SupprimerLaBase();
    auto [Base, Etat] = OuvrirDans(Chemin_, Dossier_);
    Base_ = Base.release();
    return Base_ != nullptr;
}

std::shared_ptr<const InstantaneIndex> BaseIndex::LireSous(const std::string& Racine,
                                                           std::int64_t Jour, std::int64_t Debut) {
    if (Base_ == nullptr) return nullptr;
    const std::string Prefixe = Racine.ends_with('/') ? Racine : Racine + "/";
    std::string Haut = Prefixe;
    Haut.back() = '/' + 1;
    const Requete Lecture = Preparer(Base_, Selection);
    if (!Lecture) {
        if (EstAbimee(sqlite3_errcode(Base_)) && Refaire())
            return std::make_shared<const InstantaneIndex>(Jour, Debut);
        return nullptr;
    }
    const std::int64_t Revision = RevisionDuLecteur();
    LierBlob(Lecture.get(), 1, Prefixe);
    LierBlob(Lecture.get(), 2, Haut);
    sqlite3_bind_int64(Lecture.get(), 3, Revision);
    auto Instantane = std::make_shared<InstantaneIndex>(Jour, Debut);
    int Code = SQLITE_ROW;
    while ((Code = sqlite3_step(Lecture.get())) == SQLITE_ROW) {
        if (sqlite3_column_type(Lecture.get(), 0) != SQLITE_BLOB) continue;
        const auto* Octets = static_cast<const char*>(sqlite3_column_blob(Lecture.get(), 0));
        const auto Longueur = static_cast<std::size_t>(sqlite3_column_bytes(Lecture.get(), 0));
        const std::string_view Chemin(Octets == nullptr ? "" : Octets, Longueur);
        if (!Chemin.starts_with(Prefixe)) continue;
        if (auto Entree = EntreeDeLaLigne(Lecture.get(), Chemin, Revision))
            Instantane->Ajouter(Chemin, *Entree);
    }
    if (Code != SQLITE_DONE) {
        if (EstAbimee(Code) && Refaire())
            return std::make_shared<const InstantaneIndex>(Jour, Debut);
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
    const Reponse Entretien = Executer(Base_, "PRAGMA user_version");
    const bool Purger = Entretien.Code == SQLITE_OK && Entretien.Entier != Jour;
    if (EstAbimee(Entretien.Code)) return Entretien.Code;
    if (Notes.Vides() && !Purger) return SQLITE_OK;
    if (const int Debut = Executer(Base_, "BEGIN IMMEDIATE").Code; Debut != SQLITE_OK) return Debut;
    bool Reussi = true;
    const std::int64_t Revision = RevisionDuLecteur();
    if (const Requete Nouvelle = Preparer(Base_, Insertion)) {
        for (const NotesIndex::Nouvelle& Note : Notes.Nouvelles)
            if (!(Reussi = Noter(Nouvelle.get(), Note, Revision))) break;
    } else {
        Reussi = false;
    }
    if (const Requete Vue = Preparer(Base_, Revue); Vue && Reussi) {
        for (const std::string& Chemin : Notes.Revues)
            if (!(Reussi = Revoir(Vue.get(), Chemin, Jour))) break;
    } else {
        Reussi = false;
    }
    if (Reussi && Purger) {
        const Requete Retrait = Preparer(Base_, Purge);
        Reussi = Retrait != nullptr;
        if (Reussi) {
            sqlite3_bind_int64(Retrait.get(), 1, Jour - JoursDeGarde);
            Reussi = sqlite3_step(Retrait.get()) == SQLITE_DONE;
        }
        const std::string Version = "PRAGMA user_version = " + std::to_string(Jour);
        Reussi = Reussi && Executer(Base_, Version.c_str()).Code == SQLITE_OK;
    }
    const int Code = Reussi ? Executer(Base_, "COMMIT").Code : sqlite3_extended_errcode(Base_);
    if (Code != SQLITE_OK) Executer(Base_, "ROLLBACK");
    return Code;
}

void SupprimerIndex(const std::string& Chemin) {
    if (const auto Dossier = DossierDeLIndex::Ouvrir(Chemin, false)) Dossier->SupprimerLaBase();
}

}  // namespace catalogue
