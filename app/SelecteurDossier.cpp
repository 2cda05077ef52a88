#include "app/SelecteurDossier.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace {

// Noms des éléments du dialogue de Qt (DontUseNativeDialog).
constexpr const char* ChampNom = "fileNameEdit";
constexpr const char* ListeDossiers = "listView";
constexpr const char* ArbreDossiers = "treeView";

}  // namespace

SelecteurDossier::SelecteurDossier(QWidget* Parent) : DialogueFichiers(Parent) {
    // La forme Qt d'un sélecteur de dossiers : les fichiers n'y figurent pas.
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly);
    PlacesDeQt_ = sidebarUrls();
}

void SelecteurDossier::ProposerRecents(const QStringList& Dossiers) {
    QStringList Existants;
    QList<QUrl> Places = PlacesDeQt_;
    for (const QString& Dossier : Dossiers) {
        if (!QFileInfo(Dossier).isDir()) continue;
        Existants.append(Dossier);
        const QUrl Adresse = QUrl::fromLocalFile(Dossier);
        if (!Places.contains(Adresse)) Places.append(Adresse);
    }
    setSidebarUrls(Places);
    setHistory(Existants);
}

void SelecteurDossier::showEvent(QShowEvent* Evenement) {
    DossierChoisi_.clear();
    DialogueFichiers::showEvent(Evenement);
}

// Le champ du nom dit le dernier geste : Qt y écrit le dossier cliqué, l'utilisateur y tape
// un nom ou un chemin ; vide, c'est le dossier ouvert (double clic) qui est choisi.
QString SelecteurDossier::CheminDuChampNom() const {
    const auto* Champ = findChild<QLineEdit*>(ChampNom);
    QString Texte = Champ != nullptr ? Champ->text() : QString();
    if (Texte.isEmpty()) return directory().absolutePath();
    if (Texte == u"~" || Texte.startsWith(u"~/")) Texte = QDir::homePath() + Texte.mid(1);
    return QDir::cleanPath(directory().absoluteFilePath(Texte));
}

void SelecteurDossier::accept() {
    const QString Chemin = CheminDuChampNom();
    if (QFileInfo(Chemin).isDir()) {
        DossierChoisi_ = Chemin;
        // Exprès au-dessus de QFileDialog : il jugerait le nom à sa façon, déjà faite ici.
        QDialog::accept();  // NOLINT(bugprone-parent-virtual-call)
        return;
    }
    // Nom introuvable : Qt le dit à sa façon. La sélection de ses listes, que la complétion
    // laisse parfois sur un dossier parent, ne doit pas décider à la place du nom tapé.
    for (const char* Nom : {ListeDossiers, ArbreDossiers})
        if (auto* Vue = findChild<QAbstractItemView*>(Nom)) Vue->clearSelection();
    QFileDialog::accept();
    if (result() == QDialog::Accepted && !isVisible())
        DossierChoisi_ = QFileInfo(selectedFiles().value(0)).absoluteFilePath();
}
