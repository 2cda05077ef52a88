// La base SQLite de l'index : une ligne par dossier, clé sur son chemin, dont la valeur tient
// les entrées de ses fichiers. Rien de ce qui lui arrive (abîmée, verrouillée, en lecture seule,
// pleine) ne fait échouer un parcours : au pire il se fait sans elle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "catalogue/index/EmplacementIndex.h"
#include "catalogue/index/InstantaneIndex.h"

struct sqlite3;

namespace catalogue {

class BaseIndex {
  public:
    // Rien quand l'index ne peut pas servir ; une base abîmée est remplacée par une neuve.
    static std::unique_ptr<BaseIndex> Ouvrir(const std::string& Chemin);
    ~BaseIndex();
    BaseIndex(const BaseIndex&) = delete;
    BaseIndex& operator=(const BaseIndex&) = delete;

    // Les entrées de la révision du lecteur dont le chemin est sous Racine (un chemin absolu) ;
    // rien quand elles ne peuvent pas être lues.
    std::shared_ptr<const InstantaneIndex> LireSous(const std::string& Racine, std::int64_t Jour,
                                                    std::int64_t Debut);
    // En une transaction, après une courte attente si un autre la tient ; abandonnée sur
    // toute faute. Retire aussi, une fois par jour, les entrées non vues depuis 180 jours.
    void Ecrire(const NotesIndex& Notes, std::int64_t Jour);

  private:
    BaseIndex(std::string Chemin, DossierDeLIndex Dossier, sqlite3* Base);
    // Une base abîmée : retirée, puis une neuve à sa place.
    bool Refaire();
    // Le code de SQLite de la première faute, SQLITE_OK sans faute.
    int EcrireUneFois(const NotesIndex& Notes, std::int64_t Jour);
    // Les requêtes des écritures, préparées à la première ; rien si l'une ne peut l'être.
    struct RequetesDEcriture;
    const RequetesDEcriture* Requetes();
    // Finit les requêtes gardées puis ferme la base.
    void Fermer();

    std::string Chemin_;
    DossierDeLIndex Dossier_;
    sqlite3* Base_;
    std::unique_ptr<RequetesDEcriture> Requetes_;
};

// Supprime la base de ce chemin et ses journaux, sans suivre de lien ; ne lève rien.
void SupprimerIndex(const std::string& Chemin);

}  // namespace catalogue
