// Le parcours sur son fil de travail : commandes désactivées, progression, "Annuler",
// fermeture de la fenêtre pendant un parcours.
#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "Essais.h"
#include "Suites.h"
#include "app/ExecutionCatalogue.h"
#include "app/Unit1.h"
#include "app/VueListe.h"
#include "outils/FabriqueJpeg.h"
#include "outils/PartageSuspendu.h"

using namespace essais;

namespace {

// Un parcours bloqué comme un fil dans le noyau : sourd à la demande d'arrêt, il ne
// revient que relâché par l'essai.
struct Blocage {
    std::mutex Acces;
    std::condition_variable Changement;
    bool Entre = false;
    bool Relache = false;

    ListeurImages Listeur(std::shared_ptr<Blocage> Moi) {
        return [Moi](const std::string&, const catalogue::OptionsCatalogue&,
                     const catalogue::SuiviCatalogue*) {
            std::unique_lock Verrou(Moi->Acces);
            Moi->Entre = true;
            Moi->Changement.notify_all();
            Moi->Changement.wait(Verrou, [&] { return Moi->Relache; });
            return catalogue::TextesCatalogue{"[rien]\r\n", "", ""};
        };
    }
    bool AttendreEntree() {
        std::unique_lock Verrou(Acces);
        return Changement.wait_for(Verrou, std::chrono::seconds(60), [this] { return Entre; });
    }
    // Relâche le parcours et attend que son fil soit sorti de tout ce que l'essai possède.
    void Relacher() {
        {
            std::lock_guard Verrou(Acces);
            Relache = true;
        }
        Changement.notify_all();
        QTRY_VERIFY_WITH_TIMEOUT(ExecutionCatalogue::FilsLaisses() == 0, 10000);
    }
};

}  // namespace

class TestArret : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init() { CSVGlobal.clear(); }

    void arretPendantUnParcours_data() {
        QTest::addColumn<bool>("ParEchap");
        QTest::newRow("bouton Annuler") << false;
        QTest::newRow("touche Échap") << true;
    }

    void arretPendantUnParcours() {
        QFETCH(bool, ParEchap);
        FenetreEssai E;
        TForm1& Fenetre = *E.Fenetre;
        QVERIFY(E.Montrer(FenetreEssai::Attente::Active));
        QVERIFY(ParcourirEtAttendre(Fenetre));
        const QString MemoAvant = Fenetre.Memo1->Texte();
        QVERIFY(!MemoAvant.isEmpty());
        const std::string CSVAvant = CSVGlobal;

        QSignalSpy Fin(&Fenetre, &TForm1::FinParcours);
        QVERIFY(E.LancerRetenu());

        // Pendant le parcours : la fenêtre vit, les commandes attendent.
        QVERIFY(Fenetre.ParcoursEnCours());
        QVERIFY(!Fenetre.Button1->isEnabled());
        QVERIFY(!Fenetre.Button2->isEnabled());
        for (const QCheckBox* Case : Fenetre.Cases())
            QVERIFY2(!Case->isEnabled(), qPrintable(Case->text()));
        QVERIFY(Fenetre.BoutonAnnuler->isVisible());
        QVERIFY(Fenetre.LigneProgression->isVisible());
        QVERIFY(QGuiApplication::overrideCursor() != nullptr);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QCOMPARE(QByteArray::fromStdString(CSVGlobal), QByteArray::fromStdString(CSVAvant));
        // Retenu après la racine, le premier des quatre dossiers, et ses deux images.
        QTRY_COMPARE_WITH_TIMEOUT(Fenetre.LigneProgression->text(),
                                  QStringLiteral("Dossiers lus : 1 sur 4 — images lues : 2"),
                                  60000);
        QCOMPARE(E.Etat->DossiersVus.load(), 1u);
        QCOMPARE(E.Etat->ImagesVues.load(), 2u);
        Fenetre.Button1Click(Fenetre.Button1);
        QCOMPARE(E.T.DialoguesDossier.size(), 2);

        if (ParEchap)
            QTest::keyClick(&Fenetre, Qt::Key_Escape);
        else
            QTest::mouseClick(Fenetre.BoutonAnnuler, Qt::LeftButton);
        QVERIFY(Fin.wait(60000));

        // Fin d'un parcours arrêté : comme un échec, sans message.
        QVERIFY(E.Etat->ArreteParLeMoteur.load());
        QVERIFY(E.T.Messages.isEmpty());
        // La liste et le CSV d'avant, ensemble : « Enregistrer en CSV » écrit ce qui est vu.
        QCOMPARE(Fenetre.Memo1->Texte(), MemoAvant);
        QCOMPARE(QByteArray::fromStdString(CSVGlobal), QByteArray::fromStdString(CSVAvant));
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QVERIFY(!Fenetre.ParcoursEnCours());
        QVERIFY(Fenetre.Button1->isEnabled() && Fenetre.Button2->isEnabled());
        for (const QCheckBox* Case : Fenetre.Cases())
            QVERIFY2(Case->isEnabled(), qPrintable(Case->text()));
        QVERIFY(!Fenetre.BoutonAnnuler->isVisible());
        QVERIFY(!Fenetre.LigneProgression->isVisible());

        // La fenêtre est prête pour la commande suivante.
        E.T.Listeur = nullptr;
        QVERIFY(ParcourirEtAttendre(Fenetre));
        QCOMPARE(QByteArray::fromStdString(CSVGlobal),
                 QByteArray::fromStdString(TextesDuMoteur(E.Racine.path()).CSV));
        QVERIFY(E.T.Messages.isEmpty());
    }

    // La passe de profondeur peut durer des minutes : la ligne compte déjà les dossiers.
    void progressionPendantLaPasseDeProfondeur() {
        FenetreEssai E;
        E.Etat->Passe = catalogue::Progression::Passe::Profondeur;
        QVERIFY(E.Montrer(FenetreEssai::Attente::Exposee));
        QSignalSpy Fin(E.Fenetre.get(), &TForm1::FinParcours);
        QVERIFY(E.LancerRetenu());

        QCOMPARE(E.Etat->DossiersTrouves.load(), 1u);
        QTRY_COMPARE_WITH_TIMEOUT(E.Fenetre->LigneProgression->text(),
                                  QStringLiteral("Dossiers trouvés : 1"), 60000);
        E.Fenetre->Annuler();
        QVERIFY(Fin.wait(60000));
        QVERIFY(E.Etat->ArreteParLeMoteur.load());
    }

    void echapHorsParcoursNeFaitRien() {
        FenetreEssai E;
        QVERIFY(E.Montrer(FenetreEssai::Attente::Active));
        QVERIFY(ParcourirEtAttendre(*E.Fenetre));
        const std::string CSVAvant = CSVGlobal;

        QTest::keyClick(E.Fenetre.get(), Qt::Key_Escape);

        QVERIFY(E.Fenetre->isVisible());
        QCOMPARE(QByteArray::fromStdString(CSVGlobal), QByteArray::fromStdString(CSVAvant));
        QVERIFY(E.T.Messages.isEmpty());
    }

    void fermetureEnCoursDeParcoursArreteLeParcours() {
        FenetreEssai E;
        QVERIFY(E.Montrer(FenetreEssai::Attente::Exposee));
        QVERIFY(E.LancerRetenu());

        QVERIFY(E.Fenetre->close());

        // Le fil est rejoint avant que close() ne rende la main.
        QVERIFY(E.Etat->ArreteParLeMoteur.load());
        QVERIFY(!E.Fenetre->ParcoursEnCours());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QVERIFY(CSVGlobal.empty());
        E.Fenetre.reset();
        QCoreApplication::processEvents();
        QVERIFY(E.T.Messages.isEmpty());
    }

    // Un fil de parcours qui ne revient pas (bloqué dans le noyau avant même le moteur) :
    // après « Annuler », la fenêtre le lâche et revient au repos en moins d'une seconde, la
    // liste et le CSV d'avant gardés ensemble.
    void arretDUnParcoursBloqueRevientSansLui() {
        FenetreEssai E;
        TForm1& Fenetre = *E.Fenetre;
        QVERIFY(E.Montrer(FenetreEssai::Attente::Active));
        QVERIFY(ParcourirEtAttendre(Fenetre));
        const QString MemoAvant = Fenetre.Memo1->Texte();
        const std::string CSVAvant = CSVGlobal;
        auto Bloque = std::make_shared<Blocage>();
        E.T.Listeur = Bloque->Listeur(Bloque);
        QSignalSpy Fin(&Fenetre, &TForm1::FinParcours);
        Fenetre.Button1->click();
        QVERIFY(Bloque->AttendreEntree());

        QElapsedTimer Chrono;
        Chrono.start();
        QTest::keyClick(&Fenetre, Qt::Key_Escape);
        QVERIFY(Fin.wait(10000));
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::overrideCursor() == nullptr, 10000);
        qInfo("Fenêtre au repos %lld ms après Échap", static_cast<long long>(Chrono.elapsed()));

        QVERIFY(!Fenetre.ParcoursEnCours());
        QVERIFY(Fenetre.Button1->isEnabled() && Fenetre.Button2->isEnabled());
        QVERIFY(!Fenetre.BoutonAnnuler->isVisible());
        QCOMPARE(Fenetre.Memo1->Texte(), MemoAvant);
        QCOMPARE(QByteArray::fromStdString(CSVGlobal), QByteArray::fromStdString(CSVAvant));
        QVERIFY(E.T.Messages.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(ExecutionCatalogue::FilsLaisses(), 1, 10000);

        // Le fil lâché qui revient enfin ne change plus rien.
        Bloque->Relacher();
        QTest::qWait(50);
        QCOMPARE(Fenetre.Memo1->Texte(), MemoAvant);
        QCOMPARE(QByteArray::fromStdString(CSVGlobal), QByteArray::fromStdString(CSVAvant));
        QCOMPARE(Fin.size(), 1);

        // La fenêtre est prête pour la commande suivante.
        E.T.Listeur = nullptr;
        QVERIFY(ParcourirEtAttendre(Fenetre));
        QCOMPARE(Fenetre.Memo1->Texte(), MemoAvant);
    }

    // Fermer la fenêtre pendant un parcours bloqué : elle se ferme sans l'attendre.
    void fermetureDUnParcoursBloque() {
        FenetreEssai E;
        QVERIFY(E.Montrer(FenetreEssai::Attente::Exposee));
        auto Bloque = std::make_shared<Blocage>();
        E.T.Listeur = Bloque->Listeur(Bloque);
        E.Fenetre->Button1->click();
        QVERIFY(Bloque->AttendreEntree());

        QElapsedTimer Chrono;
        Chrono.start();
        QVERIFY(E.Fenetre->close());
        QVERIFY(Chrono.elapsed() < 10000);
        qInfo("Fenêtre fermée en %lld ms", static_cast<long long>(Chrono.elapsed()));
        QVERIFY(!E.Fenetre->ParcoursEnCours());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        Bloque->Relacher();
    }

    // Le vrai moteur sur un partage dont le serveur ne répond plus à la lecture d'une image.
    void arretSurUnPartageSuspendu() {
        std::string Raison;
        if (!tests::PartageSuspendu::Possible(Raison)) QSKIP(Raison.c_str());
        QTemporaryDir Dossier;
        const QString Source = Dossier.filePath(QStringLiteral("source"));
        const QString Montage = Dossier.filePath(QStringLiteral("montage"));
        QVERIFY(QDir().mkpath(Source + QStringLiteral("/sous")) && QDir().mkpath(Montage));
        const std::string Image = tests::TexteDe(tests::ImageJpeg({}));
        for (const char* Nom : {"/a.jpg", "/sous/b.jpg", "/sous/c.jpg"}) {
            QFile F(Source + QString::fromUtf8(Nom));
            QVERIFY(F.open(QIODevice::WriteOnly));
            F.write(Image.data(), static_cast<qint64>(Image.size()));
        }
        tests::PartageSuspendu Partage(Source.toStdString(), Montage.toStdString(),
                                       tests::PartageSuspendu::Requete::Lecture, "/sous/b.jpg");
        FenetreEssai E;
        TForm1& Fenetre = *E.Fenetre;
        QVERIFY(E.Montrer(FenetreEssai::Attente::Active));
        QVERIFY(ParcourirEtAttendre(Fenetre));
        const QString MemoAvant = Fenetre.Memo1->Texte();
        const std::string CSVAvant = CSVGlobal;
        QSignalSpy Fin(&Fenetre, &TForm1::FinParcours);
        E.T.Dossier = Montage;
        Fenetre.Button1->click();
        QVERIFY(Fenetre.ParcoursEnCours());
        QVERIFY(!Fin.wait(2000));

        QElapsedTimer Chrono;
        Chrono.start();
        QTest::mouseClick(Fenetre.BoutonAnnuler, Qt::LeftButton);
        QVERIFY(Fin.wait(10000));
        qInfo("Partage suspendu : fenêtre au repos %lld ms après Annuler",
              static_cast<long long>(Chrono.elapsed()));
        QVERIFY(!Fenetre.ParcoursEnCours());
        QCOMPARE(Fenetre.Memo1->Texte(), MemoAvant);
        QCOMPARE(QByteArray::fromStdString(CSVGlobal), QByteArray::fromStdString(CSVAvant));
        QVERIFY(E.T.Messages.isEmpty());
    }

    // Jamais montrée : la fenêtre détruite pendant le parcours attend son fil.
    void destructionEnCoursDeParcoursAttendLeFil() {
        FenetreEssai E;
        QVERIFY(E.LancerRetenu());

        E.Fenetre.reset();

        QVERIFY(E.Etat->ArreteParLeMoteur.load());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QCoreApplication::processEvents();
        QVERIFY(E.T.Messages.isEmpty());
    }
};

std::unique_ptr<QObject> CreerTestArret() { return std::make_unique<TestArret>(); }

#include "TestArret.moc"
