// Ce que la fenêtre demande au monde extérieur : dialogues, boîtes et parcours.
// Les tests les remplacent pour que rien ne bloque.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "catalogue/Catalogue.h"

class QFileDialog;
class QUrl;
class QWidget;
class SelecteurDossier;

// Boîte modale à un seul bouton "OK".
using AfficheurMessage = std::function<void(QWidget* Fenetre, const QString& Titre,
                                            const QString& Texte, QMessageBox::Icon Icone)>;
// Montrent le dialogue ; rien quand l'utilisateur annule.
using DemandeDossier = std::function<std::optional<QString>(SelecteurDossier& Dialogue)>;
using DemandeNom = std::function<std::optional<QString>(QFileDialog& Dialogue)>;
// Ouvre un fichier ou un dossier avec le programme que le bureau lui associe ; faux si le
// bureau n'a pu le lancer.
using OuvreurBureau = std::function<bool(const QUrl& Adresse)>;
// Même contrat que catalogue::ListerImagesJpeg, appelé sur le fil de travail.
using ListeurImages = std::function<catalogue::TextesCatalogue(
    const std::string& DossierRacine, const catalogue::OptionsCatalogue& Options,
    const catalogue::SuiviCatalogue* Suivi)>;

struct InteractionsFenetre {
    DemandeDossier DemanderDossier;
    DemandeNom DemanderFichier;
    AfficheurMessage AfficherMessage;
    ListeurImages ListerImages;
    OuvreurBureau OuvrirAvecLeBureau;
};

// Les vrais dialogues, les vraies boîtes et le vrai moteur.
InteractionsFenetre InteractionsReelles();
// Le vrai sélecteur de dossier, seul (les tests le pilotent par ses propres éléments).
std::optional<QString> MontrerSelecteur(SelecteurDossier& Dialogue);
// Le vrai dialogue d'enregistrement, seul, pour la même raison.
std::optional<QString> MontrerDialogueFichier(QFileDialog& Dialogue);
