// Un dossier ou un fichier déposé sur la fenêtre est catalogué ; un double clic ou Entrée sur
// une ligne de Memo1 ouvre son image ou son dossier avec le programme du bureau.
#include <fcntl.h>
#include <unistd.h>

#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>
#include <string>

#include "Essais.h"
#include "Suites.h"
#include "app/TitreApplication.h"
#include "app/Unit1.h"
#include "app/VueListe.h"

using namespace essais;

namespace {

// Envoie à la fenêtre l'entrée puis le dépôt d'un glisser ; vrai si elle a accepté l'un et
// l'autre.
bool Deposer(TForm1& Fenetre, const QList<QUrl>& Adresses) {
    QMimeData Donnees;
    Donnees.setUrls(Adresses);
    const QPoint Point = Fenetre.Memo1->geometry().center();
    QDragEnterEvent Entree(Point, Qt::CopyAction, &Donnees, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Fenetre, &Entree);
    if (!Entree.isAccepted()) return false;
    QDropEvent Depot(QPointF(Point), Qt::CopyAction, &Donnees, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Fenetre, &Depot);
    return Depot.isAccepted();
}

// La ligne de Memo1 d'une image ou d'un dossier (« [nom] ») de ce nom.
std::optional<std::size_t> LigneDe(const TForm1& Fenetre, const QString& Nom) {
    const QStringList Lignes = Fenetre.Memo1->Texte().split(u'\n');
    for (qsizetype I = 0; I < Lignes.size(); ++I) {
        const QString Texte = Lignes[I].trimmed();
        if (Texte.section(u" — "_qs, 0, 0) == Nom || Texte == u'[' + Nom + u']')
            return std::size_t(I);
    }
    return std::nullopt;
}

// Un point au milieu du nom de cette ligne, là où l'utilisateur cliquerait.
QPoint PointDeLaLigne(const TForm1& Fenetre, std::size_t Ligne) {
    return Fenetre.Memo1->PointDe({Ligne, 6}).toPoint();
}

}  // namespace

class TestDepotEtOuverture : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init() { CSVGlobal.clear(); }

    // Ce qu'un dépôt fait cataloguer : le dossier déposé, ou celui du fichier déposé.
    void depotCatalogue_data() {
        QTest::addColumn<QString>("Depose");
        QTest::addColumn<QString>("Catalogue");
        QTest::newRow("dossier") << u"vacances"_qs << u"vacances"_qs;
        QTest::newRow("fichier") << u"vacances/été/soleil.jpg"_qs << u"vacances/été"_qs;
        QTest::newRow("fichier qui n'est pas une image") << u"notes.txt"_qs << QString();
    }

    void depotCatalogue() {
        QFETCH(QString, Depose);
        QFETCH(QString, Catalogue);
        FenetreEssai E;
        TForm1& Fenetre = *E.Fenetre;
        QVERIFY(E.Montrer(FenetreEssai::Attente::Exposee));
        const QString Attendu =
            Catalogue.isEmpty() ? E.Racine.path() : E.Racine.filePath(Catalogue);
        QSignalSpy Fin(&Fenetre, &TForm1::FinParcours);
        // Une adresse du réseau avant le fichier local : elle est passée.
        QVERIFY(Deposer(Fenetre, {QUrl(u"https://exemple.invalid/photo.jpg"_qs),
                                  QUrl::fromLocalFile(E.Racine.filePath(Depose))}));
        QVERIFY(Fenetre.ParcoursEnCours());
        QVERIFY(Fin.wait(60000));
        QVERIFY(E.T.DialoguesDossier.isEmpty());
        QCOMPARE(E.T.Parcours.load(), 1);
        QCOMPARE(Fenetre.CheminDeLaLigne(0), QFile::encodeName(Attendu).toStdString());
        QCOMPARE(Fenetre.Memo1->Texte(),
                 QString::fromStdString(TextesDuMoteur(Attendu).TXT).replace(u"\r\n"_qs, u"\n"_qs));
    }

    // Rien d'autre qu'un fichier local n'est pris ; pendant un parcours, rien du tout.
    void depotRefuse() {
        FenetreEssai E;
        TForm1& Fenetre = *E.Fenetre;
        QVERIFY(E.Montrer(FenetreEssai::Attente::Exposee));
        QVERIFY(!Deposer(Fenetre, {}));
        QVERIFY(!Deposer(Fenetre, {QUrl(u"https://exemple.invalid/vacances/"_qs)}));
        QMimeData Texte;
        Texte.setText(E.Racine.path());
        QDragEnterEvent Entree(QPoint(10, 10), Qt::CopyAction, &Texte, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&Fenetre, &Entree);
        QVERIFY(!Entree.isAccepted());
        QCOMPARE(E.T.Parcours.load(), 0);

        QVERIFY(E.LancerRetenu());
        QVERIFY(!Deposer(Fenetre, {QUrl::fromLocalFile(E.Racine.filePath(u"vacances"_qs))}));
        QMimeData Donnees;
        Donnees.setUrls({QUrl::fromLocalFile(E.Racine.filePath(u"vacances"_qs))});
        QDropEvent Depot(QPointF(10, 10), Qt::CopyAction, &Donnees, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&Fenetre, &Depot);
        QVERIFY(!Depot.isAccepted());
        QCOMPARE(E.T.Parcours.load(), 1);
        Fenetre.Annuler();
        QTRY_VERIFY(!Fenetre.ParcoursEnCours());
        QCOMPARE(Fenetre.Memo1->Texte(), QString());
    }

    // Double clic ou Entrée : l'image ou le dossier de la ligne, par son chemin, jamais par
    // le texte de la ligne.
    void ligneOuverteParLeBureau_data() {
        QTest::addColumn<QString>("Nom");
        QTest::addColumn<QString>("Chemin");
        QTest::addColumn<bool>("AuClavier");
        for (const bool Clavier : {false, true}) {
            const char* Geste = Clavier ? "Entrée" : "double clic";
            QTest::addRow("image, %s", Geste)
                << u"plage.jpg"_qs << u"vacances/plage.jpg"_qs << Clavier;
            QTest::addRow("image accentuée, %s", Geste)
                << u"Ölbaum.jpeg"_qs << u"vacances/été/Ölbaum.jpeg"_qs << Clavier;
            QTest::addRow("dossier, %s", Geste) << u"été"_qs << u"vacances/été"_qs << Clavier;
            QTest::addRow("dossier vide, %s", Geste) << u"vide"_qs << u"vide"_qs << Clavier;
        }
    }

    void ligneOuverteParLeBureau() {
        QFETCH(QString, Nom);
        QFETCH(QString, Chemin);
        QFETCH(bool, AuClavier);
        FenetreEssai E;
        TForm1& Fenetre = *E.Fenetre;
        QVERIFY(E.Montrer(FenetreEssai::Attente::Active));
        QVERIFY(ParcourirEtAttendre(Fenetre));
        const std::optional<std::size_t> Ligne = LigneDe(Fenetre, Nom);
        QVERIFY(Ligne);
        const QPoint Point = PointDeLaLigne(Fenetre, *Ligne);
        QWidget* Vue = Fenetre.Memo1->viewport();
        if (AuClavier) {
            QTest::mouseClick(Vue, Qt::LeftButton, {}, Point);
            QVERIFY(E.T.Ouvertures.isEmpty());
            QTest::keyClick(Fenetre.Memo1, Qt::Key_Return);
        } else {
            QTest::mouseDClick(Vue, Qt::LeftButton, {}, Point);
        }
        QCOMPARE(E.T.Ouvertures, QList<QUrl>{QUrl::fromLocalFile(E.Racine.filePath(Chemin))});
        QVERIFY(E.T.Messages.isEmpty());
        // La racine, première ligne, ouvre le dossier catalogué.
        E.T.Ouvertures.clear();
        QTest::keyClick(Fenetre.Memo1, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(Fenetre.Memo1, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(E.T.Ouvertures, QList<QUrl>{QUrl::fromLocalFile(E.Racine.path())});
    }

    // Sous la dernière ligne, avant tout catalogue, ou sur la ligne vide de la fin : rien.
    void rienAOuvrirHorsDesLignes() {
        FenetreEssai E;
        TForm1& Fenetre = *E.Fenetre;
        QVERIFY(E.Montrer(FenetreEssai::Attente::Active));
        QTest::mouseDClick(Fenetre.Memo1->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QTest::keyClick(Fenetre.Memo1, Qt::Key_Return);
        QVERIFY(ParcourirEtAttendre(Fenetre));
        const std::size_t Derniere = Fenetre.Memo1->NombreLignes() - 1;
        QVERIFY(Fenetre.Memo1->Lignes().Ligne(Derniere).isEmpty());
        // La liste est courte : le bas de la vue est sous sa dernière ligne.
        QVERIFY(PointDeLaLigne(Fenetre, Derniere).y() < Fenetre.Memo1->viewport()->height() - 40);
        QTest::mouseDClick(Fenetre.Memo1->viewport(), Qt::LeftButton, {},
                           QPoint(20, Fenetre.Memo1->viewport()->height() - 10));
        QTest::keyClick(Fenetre.Memo1, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(Fenetre.Memo1, Qt::Key_Return);
        QVERIFY(E.T.Ouvertures.isEmpty());
        QVERIFY(E.T.Messages.isEmpty());
    }

    // Un nom qui n'est pas de l'UTF-8 arrive au bureau avec ses octets.
    void nomEnOctetsOuvertTelQuel() {
        FenetreEssai E;
        TForm1& Fenetre = *E.Fenetre;
        const QByteArray Nom("\xE9t\xE9.jpg");
        const QByteArray Chemin = QFile::encodeName(E.Racine.path()) + "/vide/" + Nom;
        const int Descripteur = ::open(Chemin.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(Descripteur >= 0);
        ::close(Descripteur);
        QVERIFY(E.Montrer(FenetreEssai::Attente::Active));
        QVERIFY(ParcourirEtAttendre(Fenetre));
        std::optional<std::size_t> Ligne;
        for (std::size_t I = 0; I < Fenetre.Memo1->NombreLignes(); ++I)
            if (Fenetre.CheminDeLaLigne(I) == Chemin.toStdString()) Ligne = I;
        QVERIFY(Ligne);
        QTest::mouseDClick(Fenetre.Memo1->viewport(), Qt::LeftButton, {},
                           PointDeLaLigne(Fenetre, *Ligne));
        QCOMPARE(E.T.Ouvertures.size(), 1);
        QCOMPARE(E.T.Ouvertures[0].toEncoded(),
                 "file://" + QFile::encodeName(E.Racine.path()) + "/vide/%E9t%E9.jpg");
    }

    // Le bureau n'a rien pu lancer : la fenêtre le dit.
    void ouvertureImpossibleDite() {
        FenetreEssai E;
        TForm1& Fenetre = *E.Fenetre;
        E.T.BureauOuvre = false;
        QVERIFY(E.Montrer(FenetreEssai::Attente::Active));
        QVERIFY(ParcourirEtAttendre(Fenetre));
        const std::optional<std::size_t> Ligne = LigneDe(Fenetre, u"a.jpg"_qs);
        QVERIFY(Ligne);
        QTest::mouseDClick(Fenetre.Memo1->viewport(), Qt::LeftButton, {},
                           PointDeLaLigne(Fenetre, *Ligne));
        QCOMPARE(E.T.Messages.size(), 1);
        QCOMPARE(E.T.Messages[0].Texte,
                 u"Impossible d'ouvrir «\u00A0%1\u00A0»."_qs.arg(E.Racine.filePath(u"a.jpg"_qs)));
        QCOMPARE(E.T.Messages[0].Icone, QMessageBox::Warning);
        QCOMPARE(E.T.Messages[0].Titre, TitreApplication());
    }
};

std::unique_ptr<QObject> CreerTestDepotEtOuverture() {
    return std::make_unique<TestDepotEtOuverture>();
}

#include "TestDepotEtOuverture.moc"
