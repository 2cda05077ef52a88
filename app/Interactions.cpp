#include "app/Interactions.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>

namespace {

std::optional<QString> MontrerDialogue(QFileDialog& Dialogue) {
    if (Dialogue.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList Noms = Dialogue.selectedFiles();
    if (Noms.isEmpty()) return std::nullopt;
    return Noms.first();
}

void MontrerBoite(QWidget* Fenetre, const QString& Titre, const QString& Texte,
                  QMessageBox::Icon Icone) {
    QMessageBox Boite(Icone, Titre, Texte, QMessageBox::Ok, Fenetre);
    // Centrée sur la zone de travail de l'écran de la fenêtre, non sur la fenêtre.
    QScreen* Ecran = Fenetre != nullptr ? Fenetre->screen() : QGuiApplication::primaryScreen();
    if (Ecran != nullptr) {
        Boite.adjustSize();
        Boite.move(Ecran->availableGeometry().center() - Boite.rect().center());
    }
    Boite.exec();
}

void ListerAvecLeMoteur(const std::string& DossierRacine, std::string& TexteTXT,
                        std::string& TexteCSV, const catalogue::SuiviCatalogue* Suivi) {
    catalogue::ListerImagesJpeg(DossierRacine, TexteTXT, TexteCSV, Suivi);
}

}  // namespace

InteractionsFenetre InteractionsReelles() {
    return {MontrerDialogue, MontrerDialogue, MontrerBoite, ListerAvecLeMoteur};
}
