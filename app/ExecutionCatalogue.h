// Un parcours du catalogue sur un fil de travail. Ses avis (progression, fin)
// arrivent sur le fil de la fenêtre.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "app/Interactions.h"
#include "app/TexteIndexe.h"

// Ce que l'utilisateur a choisi pour un parcours (les cases du panneau).
struct ReglagesParcours {
    bool TousFormats = false;
    bool Videos = false;
    bool Annexes = false;
    bool Source = false;
};

class ExecutionCatalogue : public QObject {
    Q_OBJECT

  public:
    struct Resultat {
        TexteIndexe TexteMemo;       // la liste arborescente, prête pour Memo1
        std::string TexteCSV;        // vide après une erreur
        std::string Entrees;         // l'entrée de chaque ligne de la liste (SortieEntrees)
        std::uint64_t Images = 0;    // lignes d'image (ou de vidéo) de la liste
        std::uint64_t Dossiers = 0;  // lignes de dossier, la racine comprise
        std::exception_ptr Erreur;   // nul : le parcours a réussi
    };

    // Attente la plus longue du fil à la destruction : un fil bloqué dans le noyau (partage
    // suspendu) est laissé à son retour, la fenêtre ne l'attend pas.
    static constexpr std::chrono::milliseconds AttenteDuFil{300};

    ExecutionCatalogue(ListeurImages Lister, std::string DossierRacine,
                       const ReglagesParcours& Choix, QObject* Parent = nullptr);
    // Demande l'arrêt et attend la fin du fil, AttenteDuFil au plus.
    ~ExecutionCatalogue() override;

    void Demarrer();
    void DemanderArret() noexcept;
    // Demande l'arrêt, puis ne donne plus aucun avis : le fil est attendu Attente au plus,
    // puis laissé à son retour. Une seule fois ; la destruction le fait sinon.
    void Lacher(std::chrono::milliseconds Attente) noexcept;
    bool ArretDemande() const noexcept;
    // Le dossier tel que le moteur le parcourt (chemin absolu) : les entrées sont sous lui.
    const std::string& DossierRacine() const;
    // Valide après Terminee.
    Resultat& LireResultat();
    // Fils de parcours lâchés encore en vie : le programme les laisse au noyau en sortant.
    static int FilsLaisses() noexcept;

  signals:
    void Progression(const catalogue::Progression& Etat);
    void Terminee();

  private:
    struct Partage;

    static void Executer(const std::shared_ptr<Partage>& Commun) noexcept;
    static void SignalerProgression(const std::shared_ptr<Partage>& Commun,
                                    const catalogue::Progression& Etat);

    // Ce que le fil de travail tient avec la fenêtre ; il vit tant que l'un d'eux en a besoin.
    std::shared_ptr<Partage> Partage_;
};
