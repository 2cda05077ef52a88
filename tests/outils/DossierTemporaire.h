// Outils des tests : dossier temporaire et fabrication d'arborescences.
#pragma once

#include <ctime>
#include <string>

namespace tests {

// Dossier créé sous /tmp, supprimé avec tout son contenu à la destruction.
class DossierTemporaire {
  public:
    DossierTemporaire();
    ~DossierTemporaire();
    DossierTemporaire(const DossierTemporaire&) = delete;
    DossierTemporaire& operator=(const DossierTemporaire&) = delete;

    const std::string& Chemin() const { return Chemin_; }
    // Chemin d'un élément relatif au dossier.
    std::string operator/(const std::string& Relatif) const;

    // Crée les dossiers intermédiaires au besoin.
    std::string CreerDossier(const std::string& Relatif) const;
    std::string CreerFichier(const std::string& Relatif, const std::string& Contenu = {}) const;
    std::string CreerLien(const std::string& Relatif, const std::string& Cible) const;

  private:
    std::string Chemin_;
};

// Fixe la date de modification (secondes UTC depuis 1970).
void FixerDateModification(const std::string& Chemin, std::time_t SecondesUTC,
                           long Nanosecondes = 0);

// Lit un fichier entier.
std::string LireFichier(const std::string& Chemin);

// Change une variable d'environnement le temps d'une portée (TZ, LANG...), puis rétablit.
class VariableTemporaire {
  public:
    VariableTemporaire(const char* Nom, const char* Valeur);
    ~VariableTemporaire();
    VariableTemporaire(const VariableTemporaire&) = delete;
    VariableTemporaire& operator=(const VariableTemporaire&) = delete;

  private:
    std::string Nom_;
    bool AvaitValeur_;
    std::string Ancienne_;
};

}  // namespace tests
