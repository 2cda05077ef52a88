// Un parcours du catalogue sur un fil de travail. Ses avis (progression, fin)
// arrivent sur le fil de la fenêtre.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "app/Interactions.h"
#include "app/TexteIndexe.h"

class ExecutionCatalogue : public QObject {
    Q_OBJECT

  public:
    struct Resultat {
        TexteIndexe TexteMemo;      // la liste arborescente, prête pour Memo1
        std::string TexteCSV;       // vide après une erreur
        std::exception_ptr Erreur;  // nul : le parcours a réussi
    };

    ExecutionCatalogue(ListeurImages Lister, std::string DossierRacine, bool TousFormats,
                       QObject* Parent = nullptr);
    // Demande l'arrêt et attend la fin du fil.
    ~ExecutionCatalogue() override;

    void Demarrer();
    void DemanderArret() noexcept;
    bool ArretDemande() const noexcept;
    // Valide après Terminee.
    Resultat& LireResultat() { return Resultat_; }

  signals:
    void Progression(const catalogue::Progression& Etat);
    void Terminee();

  private:
    void Executer() noexcept;
    void SignalerProgression(const catalogue::Progression& Etat);

    ListeurImages Lister_;
    std::string DossierRacine_;
    // Pris à la création, sur le fil de la fenêtre, qui tient à jour ceux de la locale.
    const catalogue::OptionsCatalogue Options_;
    std::atomic<bool> ArretDemande_{false};
    std::mutex AccesProgression_;
    catalogue::Progression DerniereProgression_;
    // Un seul avis de progression à la fois dans la file de la fenêtre.
    std::atomic<bool> AvisEnAttente_{false};
    Resultat Resultat_;
    std::thread Fil_;
};
