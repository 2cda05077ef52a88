// Le sélecteur de dossier piloté par ses propres éléments, comme un utilisateur : le dossier
// catalogué est celui qui a été tapé, cliqué ou ouvert en dernier, et rien du dialogue ne
// reste à l'écran après lui.
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "Essais.h"
#include "Suites.h"
#include "app/SelecteurDossier.h"
#include "app/Unit1.h"

using namespace essais;

namespace {

using Geste = std::function<void(SelecteurDossier&)>;

QLineEdit* ChampNom(SelecteurDossier& Dialogue) {
    return Dialogue.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Une touche va où le clavier irait : à la liste de complétion quand elle est ouverte.
void Touche(Qt::Key Code) {
    QWidget* Cible = QApplication::activePopupWidget();
    if (Cible == nullptr) Cible = QApplication::focusWidget();
    QTest::keyClick(Cible, Code);
}

void Taper(SelecteurDossier& Dialogue, const QString& Texte) {
    QLineEdit* Champ = ChampNom(Dialogue);
    QVERIFY(Champ != nullptr);
    Champ->setFocus();
    Champ->selectAll();
    QTest::keyClick(Champ, Qt::Key_Delete);
    // Lettre à lettre : la complétion suit la frappe et s'ouvre en route.
    QTest::keyClicks(Champ, Texte);
    QTest::qWait(50);
}

// La vue montrée, en liste ou en détails.
QAbstractItemView* ListeDe(SelecteurDossier& Dialogue) {
    for (const char* Nom : {"listView", "treeView"})
        if (auto* Vue = Dialogue.findChild<QAbstractItemView*>(QString::fromLatin1(Nom));
            Vue != nullptr && Vue->isVisible())
            return Vue;
    return nullptr;
}

// L'index de la vue du dialogue pour un dossier affiché.
QModelIndex IndexDe(SelecteurDossier& Dialogue, QAbstractItemView& Liste, const QString& Chemin) {
    auto* Filtre = qobject_cast<QSortFilterProxyModel*>(Liste.model());
    auto* Modele = Dialogue.findChild<QFileSystemModel*>();
    if (Modele == nullptr) return {};
    const QModelIndex Source = Modele->index(Chemin);
    return Filtre != nullptr ? Filtre->mapFromSource(Source) : Source;
}

// Par la fenêtre, comme le ferait le serveur d'affichage : le clic donne aussi le focus.
void Cliquer(SelecteurDossier& Dialogue, const QString& Chemin, bool Double = false) {
    QAbstractItemView* Liste = ListeDe(Dialogue);
    QVERIFY(Liste != nullptr);
    const QModelIndex Index = IndexDe(Dialogue, *Liste, Chemin);
    QVERIFY(Index.isValid());
    const QPoint Point = Liste->viewport()->mapTo(&Dialogue, Liste->visualRect(Index).center());
    QTest::mouseClick(Dialogue.windowHandle(), Qt::LeftButton, {}, Point);
    if (Double) QTest::mouseDClick(Dialogue.windowHandle(), Qt::LeftButton, {}, Point);
    QTest::qWait(50);
}

// Taper un nom ou un chemin, puis valider au clavier.
Geste TaperPuis(const QString& Texte, Qt::Key Validation = Qt::Key_Return) {
    return [=](SelecteurDossier& Dialogue) {
        Taper(Dialogue, Texte);
        Touche(Validation);
    };
}

// Le bouton de validation du dialogue (« Choisir »).
void CliquerChoisir(SelecteurDossier& Dialogue) {
    auto* Boutons = Dialogue.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(Boutons != nullptr);
    QPushButton* Choisir = Boutons->button(QDialogButtonBox::Open);
    QVERIFY(Choisir != nullptr && Choisir->isEnabled());
    QTest::mouseClick(Dialogue.windowHandle(), Qt::LeftButton, {},
                      Choisir->mapTo(&Dialogue, Choisir->rect().center()));
}

}  // namespace

class TestSelecteur : public QObject {
    Q_OBJECT

    QTemporaryDir Racine;
    QString U, Travail, Sous, Autre;
    std::unique_ptr<Temoin> T;
    std::unique_ptr<TForm1> Fenetre;
    std::string DossierRecu;

    // Montre le vrai sélecteur, y fait le geste, et rend le dossier que le parcours a reçu
    // (vide si aucun parcours).
    QString Choisir(const Geste& Faire) {
        DossierRecu.clear();
        QTimer::singleShot(0, Fenetre.get(), [this, Faire] {
            auto* Dialogue = qobject_cast<SelecteurDossier*>(QApplication::activeModalWidget());
            if (Dialogue == nullptr) return;
            if (!QTest::qWaitForWindowExposed(Dialogue)) return;
            // Le modèle des fichiers lit les dossiers sur son propre fil.
            QTest::qWait(150);
            Faire(*Dialogue);
        });
        QSignalSpy Fin(Fenetre.get(), &TForm1::FinParcours);
        Fenetre->Button1->click();
        if (!Fenetre->ParcoursEnCours()) return {};
        if (!Fin.wait(60000)) return QStringLiteral("<sans fin>");
        return QString::fromStdString(DossierRecu);
    }

    void VerifierRienALEcran() {
        QVERIFY(!Fenetre->FileOpenDialog1->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        for (QCompleter* Completion : Fenetre->FileOpenDialog1->findChildren<QCompleter*>())
            QVERIFY(!Completion->popup()->isVisible());
    }

  private Q_SLOTS:
    void init() {
        U = Racine.path() + "/u";
        Travail = U + "/home-work";
        Sous = Travail + "/sousdossier";
        Autre = Travail + "/autre";
        QVERIFY(QDir().mkpath(Sous) && QDir().mkpath(Autre) && QDir().mkpath(U + "/ailleurs"));
        T = std::make_unique<Temoin>();
        T->Listeur = [this](const std::string& Dossier, const catalogue::OptionsCatalogue&,
                            const catalogue::SuiviCatalogue*) {
            DossierRecu = Dossier;
            return catalogue::TextesCatalogue();
        };
        InteractionsFenetre Interactions = InteractionsDe(*T);
        Interactions.DemanderDossier = MontrerSelecteur;
        Fenetre = std::make_unique<TForm1>(Interactions);
        Fenetre->show();
        QVERIFY(QTest::qWaitForWindowExposed(Fenetre.get()));
    }

    void cleanup() {
        Fenetre.reset();
        T.reset();
    }

    // Le dialogue réutilisé, ouvert dans le parent du dossier choisi la fois d'avant : c'est
    // là que la sélection laissée par la complétion prenait le pas sur le chemin tapé.
    void cheminTapePuisEntreeQuelQueSoitLeDossierOuvert() {
        Fenetre->FileOpenDialog1->setDirectory(Travail);
        QCOMPARE(Choisir(TaperPuis(Sous)), Sous);
        VerifierRienALEcran();

        QCOMPARE(Choisir(TaperPuis(Travail)), Travail);
        VerifierRienALEcran();

        // Rouvert dans u, « home-work » proposé : le chemin entier de son sous-dossier.
        QCOMPARE(Fenetre->FileOpenDialog1->directory().absolutePath(), U);
        QCOMPARE(Choisir(TaperPuis(Sous)), Sous);
        VerifierRienALEcran();

        QCOMPARE(Choisir(TaperPuis(U + "/ailleurs", Qt::Key_Enter)), U + "/ailleurs");
        VerifierRienALEcran();
    }

    void nomRelatifEtDossierPersonnel() {
        Fenetre->FileOpenDialog1->setDirectory(Travail);
        QCOMPARE(Choisir(TaperPuis(QStringLiteral("autre"))), Autre);
        const QByteArray MaisonAvant = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(Racine.path()));
        const auto Retablir = qScopeGuard([&] { qputenv("HOME", MaisonAvant); });
        QCOMPARE(Choisir(TaperPuis(QStringLiteral("~/u/home-work/sousdossier"))), Sous);
        VerifierRienALEcran();
    }

    // Cliquer un dossier de la liste puis valider ; l'ouvrir d'un double clic puis valider.
    void dossierCliqueOuOuvert() {
        Fenetre->FileOpenDialog1->setDirectory(Travail);
        QCOMPARE(Choisir([&](SelecteurDossier& D) {
                     Cliquer(D, Autre);
                     CliquerChoisir(D);
                 }),
                 Autre);

        Fenetre->FileOpenDialog1->setDirectory(Travail);
        QCOMPARE(Choisir([&](SelecteurDossier& D) {
                     Cliquer(D, Sous);
                     Cliquer(D, Sous, true);
                     QTRY_COMPARE(D.directory().absolutePath(), Sous);
                     CliquerChoisir(D);
                 }),
                 Sous);
        VerifierRienALEcran();
    }

    // Un nom qui n'existe pas ne lance rien, quelle que soit la sélection de la liste.
    void nomIntrouvableNeLancePasDeParcours() {
        Fenetre->FileOpenDialog1->setDirectory(U);
        QCOMPARE(Choisir([&](SelecteurDossier& D) {
                     QAbstractItemView* Liste = ListeDe(D);
                     QVERIFY(Liste != nullptr);
                     Liste->setCurrentIndex(IndexDe(D, *Liste, Travail));
                     Taper(D, Travail + "/absent");
                     // Qt dit que le dossier est introuvable, dans une boîte modale que l'on
                     // referme ; puis l'utilisateur renonce.
                     bool BoiteVue = false;
                     QTimer::singleShot(200, &D, [&] {
                         QWidget* Boite = QApplication::activeModalWidget();
                         BoiteVue = Boite != nullptr && Boite != &D;
                         if (BoiteVue) QTest::keyClick(Boite, Qt::Key_Escape);
                     });
                     Touche(Qt::Key_Return);
                     QTRY_VERIFY(BoiteVue);
                     QTRY_COMPARE(QApplication::activeModalWidget(), &D);
                     QTest::keyClick(&D, Qt::Key_Escape);
                 }),
                 QString());
        QCOMPARE(T->Parcours.load(), 0);
        VerifierRienALEcran();
    }
};

std::unique_ptr<QObject> CreerTestSelecteur() { return std::make_unique<TestSelecteur>(); }

#include "TestSelecteur.moc"
