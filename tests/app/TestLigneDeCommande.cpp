// La ligne de commande du programme de la fenêtre : --help et --version sans affichage, une
// option inconnue refusée, un dossier catalogué dès l'ouverture.
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "Essais.h"
#include "Suites.h"
#include "app/LigneDeCommande.h"

using namespace essais;

namespace {

// Code stays -1 when the child times out or does not exit normally, because the launcher then
// returns before filling anything.
struct Sortie {
    int Code = -1;
    QString Standard;
    QString Erreur;
};

// Le programme, sans serveur graphique joignable : QApplication y échouerait aussitôt.
Sortie LancerSansAffichage(const QStringList& Arguments) {
    // With neither display variable set and xcb forced, any attempt to open the GUI fails. A clean
    // exit therefore shows the option was answered before QApplication was built.
    QProcessEnvironment Environnement = QProcessEnvironment::systemEnvironment();
    Environnement.remove(u"DISPLAY"_qs);
    Environnement.remove(u"WAYLAND_DISPLAY"_qs);
    Environnement.insert(u"QT_QPA_PLATFORM"_qs, u"xcb"_qs);
    QProcess Programme;
    Programme.setProcessEnvironment(Environnement);
    Programme.start(QStringLiteral(CHEMIN_CLICHARBRE), Arguments);
    Sortie Vue;
    // Waits at most 60 s. A hang or crash returns the default Sortie, whose -1 code fails every
    // caller's comparison.
    if (!Programme.waitForFinished(60000) || Programme.exitStatus() != QProcess::NormalExit)
        return Vue;
    Vue.Code = Programme.exitCode();
    Vue.Standard = QString::fromUtf8(Programme.readAllStandardOutput());
    Vue.Erreur = QString::fromUtf8(Programme.readAllStandardError());
    return Vue;
}

using Action = DemandeDemarrage::Action;

}  // namespace

// Registration lets QTest data columns hold the enum.
Q_DECLARE_METATYPE(DemandeDemarrage::Action)

class TestLigneDeCommande : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // One row per command line: the arguments, the expected action, the expected folder (empty
    // meaning none) and the expected error text.
    void lecture_data() {
        QTest::addColumn<QStringList>("Arguments");
        QTest::addColumn<Action>("Quoi");
        QTest::addColumn<QString>("Dossier");
        QTest::addColumn<QString>("Erreur");
        QTest::newRow("rien") << QStringList{} << Action::Fenetre << QString() << QString();
        QTest::newRow("un dossier")
            << QStringList{u"Photos"_qs} << Action::Fenetre << u"Photos"_qs << QString();
        QTest::newRow("aide") << QStringList{u"--help"_qs} << Action::Aide << QString()
                              << QString();
        // A short -h after a folder still asks for help, and the folder read before it is kept.
        QTest::newRow("aide courte, après un dossier")
            << QStringList{u"Photos"_qs, u"-h"_qs} << Action::Aide << u"Photos"_qs << QString();
        QTest::newRow("version") << QStringList{u"--version"_qs} << Action::Version << QString()
                                 << QString();
        // Qt's own options are skipped together with their values (-platform offscreen, -display
        // :1), as are -style=Fusion and -reverse, leaving Photos as the only folder.
        QTest::newRow("options de Qt et leurs valeurs")
            << QStringList{u"-platform"_qs, u"offscreen"_qs, u"-style=Fusion"_qs, u"-reverse"_qs,
                           u"-display"_qs,  u":1"_qs,        u"Photos"_qs}
            << Action::Fenetre << u"Photos"_qs << QString();
        // After "--", an argument starting with a dash is taken as a folder, not an option.
        QTest::newRow("un dossier qui commence par un tiret, après --")
            << QStringList{u"--"_qs, u"-Photos"_qs} << Action::Fenetre << u"-Photos"_qs
            << QString();
        QTest::newRow("option inconnue") << QStringList{u"--tous-formats"_qs} << Action::Erreur
                                         << QString() << u"option inconnue « --tous-formats »"_qs;
        // -platform as the last argument has no value to consume, so it is an error rather than a
        // skipped option.
        QTest::newRow("option de Qt sans sa valeur")
            << QStringList{u"-platform"_qs} << Action::Erreur << QString()
            << u"l'option -platform demande une valeur"_qs;
        // A second positional argument is refused, and the message names both folders in order.
        QTest::newRow("deux dossiers")
            << QStringList{u"a"_qs, u"b"_qs} << Action::Erreur << QString()
            << u"un seul dossier à la fois (« a », puis « b »)"_qs;
    }

    void lecture() {
        QFETCH(QStringList, Arguments);
        QFETCH(Action, Quoi);
        QFETCH(QString, Dossier);
        QFETCH(QString, Erreur);
        // Each argument is converted to UTF-8 bytes, the form LireLigneDeCommande takes.
        std::vector<std::string> Octets;
        for (const QString& A : Arguments) Octets.push_back(A.toStdString());
        const DemandeDemarrage Demande = LireLigneDeCommande(Octets);
        QCOMPARE(Demande.Quoi, Quoi);
        QCOMPARE(QString::fromStdString(Demande.Dossier.value_or("")), Dossier);
        // The separate has_value check tells "no folder" apart from a folder given as an empty
        // string.
        QCOMPARE(Demande.Dossier.has_value(), !Dossier.isEmpty());
        QCOMPARE(QString::fromStdString(Demande.Erreur), Erreur);
    }

    void aideEtVersionSansAffichage() {
        const Sortie Aide = LancerSansAffichage({u"--help"_qs});
        QCOMPARE(Aide.Code, 0);
        // Help must equal TexteAideFenetre byte for byte on stdout, with stderr empty.
        QCOMPARE(Aide.Standard, QString::fromStdString(TexteAideFenetre()));
        QVERIFY(Aide.Standard.startsWith(u"Usage : clicharbre "_qs));
        for (const QString& Option : {u"--help"_qs, u"--version"_qs, u"DOSSIER"_qs})
            QVERIFY2(Aide.Standard.contains(Option), qPrintable(Option));
        QVERIFY(Aide.Erreur.isEmpty());

        const Sortie Version = LancerSansAffichage({u"--version"_qs});
        QCOMPARE(Version.Code, 0);
        // The version line is the program name, the compile-time CLICHARBRE_VERSION and a newline.
        QCOMPARE(Version.Standard, QString::fromUtf8("clicharbre " CLICHARBRE_VERSION "\n"));
        QVERIFY(Version.Erreur.isEmpty());
    }

    void optionInconnueSansAffichage() {
        const Sortie Vue = LancerSansAffichage({u"--videos"_qs});
        // An unknown option exits with code 2 and leaves stdout empty. It writes a two-line
        // message to stderr: the complaint, then a pointer to --help.
        QCOMPARE(Vue.Code, 2);
        QVERIFY(Vue.Standard.isEmpty());
        QCOMPARE(Vue.Erreur,
                 u"clicharbre : option inconnue « --videos »\nEssayez « clicharbre --help ».\n"_qs);
    }

    // « clicharbre DOSSIER » : le programme réel, sur la plateforme sans écran, catalogue le
    // dossier sans qu'on le choisisse ; il le retient parmi les derniers, dans ses réglages.
    void dossierCatalogueAuDemarrage() {
        // Separate temporary directories for the photo tree and the settings. XDG_CONFIG_HOME
        // makes the child's QSettings write inside the second, so the test knows which file to
        // read.
        QTemporaryDir Racine;
        QTemporaryDir Configuration;
        RemplirArborescence(Racine.path());
        QProcessEnvironment Environnement = QProcessEnvironment::systemEnvironment();
        Environnement.insert(u"XDG_CONFIG_HOME"_qs, Configuration.path());
        QProcess Programme;
        Programme.setProcessEnvironment(Environnement);
        // The child's stderr is forwarded to the test output, so its diagnostics stay visible.
        Programme.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Programme.start(QStringLiteral(CHEMIN_CLICHARBRE),
                        {u"-platform"_qs, u"offscreen"_qs, Racine.path()});
        QVERIFY(Programme.waitForStarted());
        const QString Reglages = Configuration.filePath(u"clicharbre/clicharbre.conf"_qs);
        // Opens a fresh QSettings on each call, so every poll rereads the file as the other
        // process rewrites it.
        const auto Recents = [&] {
            return QSettings(Reglages, QSettings::IniFormat)
                .value(u"DossiersRecents"_qs)
                .toStringList();
        };
        // Une borne contre l'attente sans fin, non une mesure.
        QTRY_COMPARE_WITH_TIMEOUT(Recents(), QStringList{Racine.path()}, 60000);
        // The program must still be running: cataloguing from the command line does not end it, so
        // the test terminates it and waits.
        QCOMPARE(Programme.state(), QProcess::Running);
        Programme.terminate();
        QVERIFY(Programme.waitForFinished(60000));
    }
};

// Builds a fresh suite and hands ownership to the caller as a QObject.
std::unique_ptr<QObject> CreerTestLigneDeCommande() {
    return std::make_unique<TestLigneDeCommande>();
}

#include "TestLigneDeCommande.moc"
