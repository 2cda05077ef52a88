// Outils des tests de la fenêtre : témoins des dialogues et des boîtes, arborescences d'essai.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "app/Interactions.h"

class QFileDialog;
class TForm1;

namespace essais {

struct MessageVu {
    QString Titre;
    QString Texte;
    QMessageBox::Icon Icone;
    // Le curseur d'attente était déjà retiré quand la boîte s'est ouverte.
    bool CurseurNormal = true;
};

// Ce qu'un dialogue a proposé quand la fenêtre l'a montré.
struct DialogueVu {
    int Mode;  // QFileDialog::FileMode
    QString NomPropose;
    QString DossierPropose;
};

// Tient lieu d'utilisateur : répond aux dialogues, note les boîtes et les parcours.
struct Temoin {
    // Réponses aux prochains dialogues ; rien : l'utilisateur annule.
    std::optional<QString> Dossier;
    std::optional<QString> Fichier;
    // Nom tapé dans le dialogue d'enregistrement avant de valider.
    QString NomTape;
    // Appelé juste après le choix du dossier (pour le supprimer, par exemple).
    std::function<void()> ApresChoixDossier;
    // Remplace le moteur ; vide : le vrai.
    ListeurImages Listeur;
    // Réponse du bureau aux prochaines ouvertures.
    bool BureauOuvre = true;

    QList<MessageVu> Messages;
    QList<DialogueVu> DialoguesDossier;
    QList<DialogueVu> DialoguesFichier;
    // Ce que la fenêtre a demandé au bureau d'ouvrir.
    QList<QUrl> Ouvertures;
    std::atomic<int> Parcours{0};
};

// Interactions qui passent par le témoin (il doit vivre plus longtemps que la fenêtre).
InteractionsFenetre InteractionsDe(Temoin& T);

// Clique Button1 et attend la fin du parcours ; faux si aucun parcours n'a commencé.
bool ParcourirEtAttendre(TForm1& Fenetre);

using Textes = catalogue::TextesCatalogue;
// Ce que le moteur rend pour ce dossier, appelé sans fenêtre.
Textes TextesDuMoteur(const QString& Dossier);
// Message que le moteur lève pour ce dossier.
std::string ErreurDuMoteur(const QString& Dossier);

// Quelques images et dossiers, dont des noms accentués et un dossier vide.
void RemplirArborescence(const QString& Racine);

std::string LireOctets(const QString& Chemin);

// Un parcours réel qui, après son premier dossier de la passe choisie, attend qu'on lui
// demande de s'arrêter.
struct Retenue {
    catalogue::Progression::Passe Passe = catalogue::Progression::Passe::Lecture;
    std::atomic<bool> Retenu{false};
    std::atomic<bool> Relache{false};
    std::atomic<std::uint64_t> DossiersTrouves{0};
    std::atomic<std::uint64_t> DossiersVus{0};
    std::atomic<std::uint64_t> ImagesVues{0};
    // Le moteur a levé EArretDemande.
    std::atomic<bool> ArreteParLeMoteur{false};
};
ListeurImages ListeurRetenu(std::shared_ptr<Retenue> Etat);

// Le décor des tests d'une fenêtre : une arborescence remplie par RemplirArborescence, le
// témoin qui la choisit, la fenêtre branchée sur lui, pas encore montrée. Les membres sont
// détruits fenêtre d'abord, dossier en dernier.
struct FenetreEssai {
    FenetreEssai();
    ~FenetreEssai();
    FenetreEssai(const FenetreEssai&) = delete;
    FenetreEssai& operator=(const FenetreEssai&) = delete;

    enum class Attente { Exposee, Active };
    // Montre la fenêtre et attend qu'elle soit exposée, ou active pour recevoir le clavier.
    bool Montrer(Attente Jusqua);
    // Remplace le moteur par le parcours retenu d'Etat, clique Button1 et attend qu'il soit
    // retenu ; faux s'il ne l'est pas au bout d'une minute.
    bool LancerRetenu();

    QTemporaryDir Racine;
    Temoin T;
    std::shared_ptr<Retenue> Etat = std::make_shared<Retenue>();
    std::unique_ptr<TForm1> Fenetre;
};

}  // namespace essais
