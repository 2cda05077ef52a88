#include "app/Interactions.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

#include "app/SelecteurDossier.h"

namespace {

// Une boîte au texte court (« Enregistré ! ») serait plus étroite que sa légende, que le
// gestionnaire de fenêtres couperait : la barre de titre, en gras, porte aussi ses boutons.
void ElargirPourLaLegende(QMessageBox& Boite, const QString& Titre) {
    auto* Grille = qobject_cast<QGridLayout*>(Boite.layout());
    if (Grille == nullptr) return;
    QFont Police = Boite.font();
    Police.setBold(true);
    constexpr int PlaceDesBoutonsDeTitre = 160;
    const int Largeur = QFontMetrics(Police).horizontalAdvance(Titre) + PlaceDesBoutonsDeTitre;
    Grille->addItem(new QSpacerItem(Largeur, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                    Grille->rowCount(), 0, 1, Grille->columnCount());
}

void MontrerBoite(QWidget* Fenetre, const QString& Titre, const QString& Texte,
                  QMessageBox::Icon Icone) {
    QMessageBox Boite(Icone, Titre, Texte, QMessageBox::Ok, Fenetre);
    ElargirPourLaLegende(Boite, Titre);
    // Centrée sur la zone de travail de l'écran de la fenêtre, non sur la fenêtre.
    QScreen* Ecran = Fenetre != nullptr ? Fenetre->screen() : QGuiApplication::primaryScreen();
    if (Ecran != nullptr) {
        Boite.adjustSize();
        Boite.move(Ecran->availableGeometry().center() - Boite.rect().center());
    }
    Boite.exec();
}

}  // namespace

std::optional<QString> MontrerDialogueFichier(QFileDialog& Dialogue) {
    if (Dialogue.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList Noms = Dialogue.selectedFiles();
    if (Noms.isEmpty()) return std::nullopt;
    return Noms.first();
}

std::optional<QString> MontrerSelecteur(SelecteurDossier& Dialogue) {
    if (Dialogue.exec() != QDialog::Accepted) return std::nullopt;
    const QString Dossier = Dialogue.DossierChoisi();
    if (Dossier.isEmpty()) return std::nullopt;
    // La fois suivante, le dialogue propose ce même dossier dans son champ du nom.
    Dialogue.selectFile(Dossier);
    return Dossier;
}

InteractionsFenetre InteractionsReelles() {
    return {MontrerSelecteur, MontrerDialogueFichier, MontrerBoite, catalogue::ListerImagesJpeg,
            [](const QUrl& Adresse) { return QDesktopServices::openUrl(Adresse); }};
}
