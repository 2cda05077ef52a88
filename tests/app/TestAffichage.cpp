// Affichage des erreurs : règle du point, titre des boîtes, gestionnaire du démarrage.
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <new>
#include <stdexcept>

#include "Essais.h"
#include "Suites.h"
#include "app/AffichageErreur.h"
#include "app/Demarrage.h"
#include "app/TitreApplication.h"
#include "app/Unit1.h"
#include "catalogue/Exceptions.h"

using namespace essais;

namespace {

// This is the running executable's file name, which the startup error text names as the module.
QString NomModule() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }

// The list is captured by reference and must outlive the returned callback. CurseurNormal keeps
// its default value of true.
AfficheurMessage Noter(QList<MessageVu>& Messages) {
    return
        [&Messages](QWidget*, const QString& Titre, const QString& Texte, QMessageBox::Icon Icone) {
            Messages.append({Titre, Texte, Icone});
        };
}

}  // namespace

class TestAffichage : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // CSVGlobal is cleared before each test, so CSV left by an earlier test can't affect
    // comparisons.
    void init() { CSVGlobal.clear(); }

    // A period is added unless the text already ends with '.', '!', ')' or a straight quote. So
    // "Code 42" shows as "Code 42.", and a closing French guillemet also gets one.
    void erreurDUnParcoursSelonSonDernierCaractere_data() {
        QTest::addColumn<QString>("Message");
        QTest::addColumn<QString>("Montre");
        QTest::newRow("lettre") << u"Accès refusé"_qs << u"Accès refusé."_qs;
        QTest::newRow("point") << u"Le dossier racine est vide."_qs
                               << u"Le dossier racine est vide."_qs;
        QTest::newRow("point d'exclamation") << u"Terminé !"_qs << u"Terminé !"_qs;
        QTest::newRow("parenthèse") << u"Erreur (code 5)"_qs << u"Erreur (code 5)"_qs;
        QTest::newRow("guillemet droit") << u"Le fichier \"a\""_qs << u"Le fichier \"a\""_qs;
        QTest::newRow("guillemet français") << u"Le fichier « a »"_qs << u"Le fichier « a »."_qs;
        QTest::newRow("chiffre") << u"Code 42"_qs << u"Code 42."_qs;
        QTest::newRow("capacité du mémo") << u"Le texte dépasse la capacité du mémo"_qs
                                          << u"Le texte dépasse la capacité du mémo."_qs;
    }

    // Par la fenêtre : le moteur lève, la boîte d'erreur montre.
    void erreurDUnParcoursSelonSonDernierCaractere() {
        QFETCH(QString, Message);
        QFETCH(QString, Montre);
        QTemporaryDir Racine;
        Temoin T;
        T.Dossier = Racine.path();
        const std::string Texte = Message.toStdString();
        // The substitute listing throws at once, so the empty temporary folder is never actually
        // read.
        T.Listeur = [Texte](const std::string&, const catalogue::OptionsCatalogue&,
                            const catalogue::SuiviCatalogue*) -> catalogue::TextesCatalogue {
            throw catalogue::EInOutError(Texte);
        };
        TForm1 Fenetre(InteractionsDe(T));

        // A true result means the traversal started and FinParcours arrived, even though the
        // listing failed.
        QVERIFY(ParcourirEtAttendre(Fenetre));

        QCOMPARE(T.Messages.size(), 1);
        QCOMPARE(T.Messages[0].Texte, Montre);
        // Errors from a traversal use the application title and a critical icon.
        QCOMPARE(T.Messages[0].Titre, TitreApplication());
        QCOMPARE(T.Messages[0].Icone, QMessageBox::Critical);
    }

    // Genre selects the exception: 0 is a std::runtime_error, 1 is std::bad_alloc and 2 is a plain
    // int, which is not a std::exception.
    void erreurDUneCommandeEtrangereAuMoteur_data() {
        QTest::addColumn<int>("Genre");
        QTest::addColumn<QString>("Montre");
        // "panne" ends in a letter, so the same period rule adds a dot.
        QTest::newRow("std::runtime_error") << 0 << u"panne"_qs + u'.';
        QTest::newRow("mémoire") << 1 << u"Mémoire insuffisante."_qs;
        QTest::newRow("ni l'un ni l'autre") << 2 << u"Exception inconnue."_qs;
    }

    void erreurDUneCommandeEtrangereAuMoteur() {
        QFETCH(int, Genre);
        QFETCH(QString, Montre);
        QList<MessageVu> Messages;
        // With a null parent, ExecuterEvenement must catch each of these kinds and report exactly
        // one critical box through Noter.
        ExecuterEvenement(nullptr, Noter(Messages), [Genre] {
            if (Genre == 0) throw std::runtime_error("panne");
            if (Genre == 1) throw std::bad_alloc();
            throw 5;
        });
        QCOMPARE(Messages.size(), 1);
        QCOMPARE(Messages[0].Texte, Montre);
        QCOMPARE(Messages[0].Icone, QMessageBox::Critical);
    }

    void evenementSansErreurNeMontreRien() {
        QList<MessageVu> Messages;
        bool Appele = false;
        // When the event succeeds, it must still run the callable and show nothing.
        ExecuterEvenement(nullptr, Noter(Messages), [&Appele] { Appele = true; });
        QVERIFY(Appele);
        QVERIFY(Messages.isEmpty());
    }

    void titreTireDuNomDeLExecutable_data() {
        QTest::addColumn<QString>("Chemin");
        QTest::addColumn<QString>("Titre");
        // Going by these rows, only the file name counts, and the title is the part before its
        // first dot. All-capital names become one capital followed by lowercase, while a lowercase
        // name stays as it is. A leading dot gives an empty title, and 𝔸, which is outside the
        // basic plane, is kept whole.
        QTest::newRow("exemple") << u"ABC.Setup.exe"_qs << u"Abc"_qs;
        QTest::newRow("ce programme") << u"/usr/bin/clicharbre"_qs << u"clicharbre"_qs;
        QTest::newRow("capitales") << u"/opt/CLICHARBRE"_qs << u"Clicharbre"_qs;
        QTest::newRow("accents") << u"/opt/ÉCOLE.bin"_qs << u"École"_qs;
        QTest::newRow("point dans un dossier") << u"/opt/v2.0/Programme"_qs << u"Programme"_qs;
        QTest::newRow("point initial") << u"/opt/.cache"_qs << QString();
        QTest::newRow("hors du plan de base") << u"/opt/𝔸BC"_qs << u"𝔸bc"_qs;
    }

    void titreTireDuNomDeLExecutable() {
        QFETCH(QString, Chemin);
        QFETCH(QString, Titre);
        QCOMPARE(TitreDepuisNomExecutable(Chemin), Titre);
    }

    // Les textes que Qt affiche sont en français, y compris ceux que sa traduction oublie.
    void textesDeQtEnFrancais_data() {
        QTest::addColumn<QString>("Contexte");
        QTest::addColumn<QString>("Source");
        QTest::addColumn<QString>("Francais");
        QTest::newRow("bouton") << u"QPlatformTheme"_qs << u"Cancel"_qs << u"Annuler"_qs;
        QTest::newRow("dossier") << u"QAbstractFileIconProvider"_qs << u"Folder"_qs
                                 << u"Dossier"_qs;
        QTest::newRow("lecteur") << u"QAbstractFileIconProvider"_qs << u"Drive"_qs << u"Lecteur"_qs;
    }

    void textesDeQtEnFrancais() {
        QFETCH(QString, Contexte);
        QFETCH(QString, Source);
        QFETCH(QString, Francais);
        // translate takes C strings, so the UTF-8 arrays are kept alive for the whole call.
        const QByteArray C = Contexte.toUtf8();
        const QByteArray S = Source.toUtf8();
        // The lookup goes through the translators installed in the running application. It passes
        // only if the French text is found for that context and source.
        QCOMPARE(QCoreApplication::translate(C.constData(), S.constData()), Francais);
    }

    void erreurAuDemarrage_data() {
        QTest::addColumn<int>("Genre");
        QTest::addColumn<QString>("Texte");
        // Each text names the exception type and the module, then the message with the period rule
        // applied. An int is shown as "int" with the unknown-exception message.
        QTest::newRow("erreur du moteur")
            << 0
            << u"Exception EDirectoryNotFoundException dans le module %1.\n"
               u"Le dossier \"/x\" est introuvable.\n"_qs;
        QTest::newRow("erreur de la bibliothèque standard")
            << 1 << u"Exception std::runtime_error dans le module %1.\npanne.\n"_qs;
        QTest::newRow("autre") << 2
                               << u"Exception int dans le module %1.\nException inconnue.\n"_qs;
    }

    void erreurAuDemarrage() {
        QFETCH(int, Genre);
        QFETCH(QString, Texte);
        // The exception is wrapped in an exception_ptr without being thrown here.
        std::exception_ptr Erreur;
        if (Genre == 0)
            Erreur = std::make_exception_ptr(
                catalogue::EDirectoryNotFoundException("Le dossier \"/x\" est introuvable."));
        else if (Genre == 1)
            Erreur = std::make_exception_ptr(std::runtime_error("panne"));
        else
            Erreur = std::make_exception_ptr(2);
        QList<MessageVu> Messages;

        AfficherErreurDemarrage(Erreur, Noter(Messages));

        QCOMPARE(Messages.size(), 1);
        // Startup errors use a fixed title, not TitreApplication.
        QCOMPARE(Messages[0].Titre, u"Erreur d'application"_qs);
        // %1 is filled with the executable's file name from NomModule.
        QCOMPARE(Messages[0].Texte, Texte.arg(NomModule()));
        QCOMPARE(Messages[0].Icone, QMessageBox::Critical);
    }
};

// The factory hands the suite to whoever runs the test suites.
std::unique_ptr<QObject> CreerTestAffichage() { return std::make_unique<TestAffichage>(); }

#include "TestAffichage.moc"
