// Le parcours sur son fil de travail : commandes désactivées, progression, "Annuler",
// fermeture de la fenêtre pendant un parcours.
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "Essais.h"
#include "Suites.h"
#include "app/Unit1.h"
#include "app/VueListe.h"

using namespace essais;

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
        QTemporaryDir Racine;
        RemplirArborescence(Racine.path());
        Temoin T;
        T.Dossier = Racine.path();
        TForm1 Fenetre(InteractionsDe(T));
        Fenetre.show();
        QVERIFY(QTest::qWaitForWindowActive(&Fenetre));
        QVERIFY(ParcourirEtAttendre(Fenetre));
        const QString MemoAvant = Fenetre.Memo1->Texte();
        QVERIFY(!MemoAvant.isEmpty());

        const auto Etat = std::make_shared<Retenue>();
        T.Listeur = ListeurRetenu(Etat);
        QSignalSpy Fin(&Fenetre, &TForm1::FinParcours);
        Fenetre.Button1->click();
        QTRY_VERIFY_WITH_TIMEOUT(Etat->Retenu.load(), 60000);

        // Pendant le parcours : la fenêtre vit, les commandes attendent.
        QVERIFY(Fenetre.ParcoursEnCours());
        QVERIFY(!Fenetre.Button1->isEnabled());
        QVERIFY(!Fenetre.Button2->isEnabled());
        QVERIFY(Fenetre.BoutonAnnuler->isVisible());
        QVERIFY(Fenetre.LigneProgression->isVisible());
        QVERIFY(QGuiApplication::overrideCursor() != nullptr);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QVERIFY(CSVGlobal.empty());
        QTRY_COMPARE_WITH_TIMEOUT(Fenetre.LigneProgression->text(),
                                  QStringLiteral("Dossiers lus : %1 — images lues : %2")
                                      .arg(Etat->DossiersVus.load())
                                      .arg(Etat->ImagesVues.load()),
                                  60000);
        Fenetre.Button1Click(Fenetre.Button1);
        QCOMPARE(T.DialoguesDossier.size(), 2);

        if (ParEchap)
            QTest::keyClick(&Fenetre, Qt::Key_Escape);
        else
            QTest::mouseClick(Fenetre.BoutonAnnuler, Qt::LeftButton);
        QVERIFY(Fin.wait(60000));

        // Fin d'un parcours arrêté : comme un échec, sans message.
        QVERIFY(Etat->ArreteParLeMoteur.load());
        QVERIFY(T.Messages.isEmpty());
        QCOMPARE(Fenetre.Memo1->Texte(), MemoAvant);
        QVERIFY(CSVGlobal.empty());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QVERIFY(!Fenetre.ParcoursEnCours());
        QVERIFY(Fenetre.Button1->isEnabled() && Fenetre.Button2->isEnabled());
        QVERIFY(!Fenetre.BoutonAnnuler->isVisible());
        QVERIFY(!Fenetre.LigneProgression->isVisible());

        // La fenêtre est prête pour la commande suivante.
        T.Listeur = nullptr;
        QVERIFY(ParcourirEtAttendre(Fenetre));
        QCOMPARE(QByteArray::fromStdString(CSVGlobal),
                 QByteArray::fromStdString(TextesDuMoteur(Racine.path()).CSV));
        QVERIFY(T.Messages.isEmpty());
    }

    // La passe de profondeur peut durer des minutes : la ligne compte déjà les dossiers.
    void progressionPendantLaPasseDeProfondeur() {
        QTemporaryDir Racine;
        RemplirArborescence(Racine.path());
        Temoin T;
        T.Dossier = Racine.path();
        const auto Etat = std::make_shared<Retenue>();
        Etat->Passe = catalogue::Progression::Passe::Profondeur;
        T.Listeur = ListeurRetenu(Etat);
        TForm1 Fenetre(InteractionsDe(T));
        Fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Fenetre));
        QSignalSpy Fin(&Fenetre, &TForm1::FinParcours);
        Fenetre.Button1->click();
        QTRY_VERIFY_WITH_TIMEOUT(Etat->Retenu.load(), 60000);

        QCOMPARE(Etat->DossiersTrouves.load(), 1u);
        QTRY_COMPARE_WITH_TIMEOUT(Fenetre.LigneProgression->text(),
                                  QStringLiteral("Dossiers trouvés : 1"), 60000);
        Fenetre.Annuler();
        QVERIFY(Fin.wait(60000));
        QVERIFY(Etat->ArreteParLeMoteur.load());
    }

    void echapHorsParcoursNeFaitRien() {
        QTemporaryDir Racine;
        RemplirArborescence(Racine.path());
        Temoin T;
        T.Dossier = Racine.path();
        TForm1 Fenetre(InteractionsDe(T));
        Fenetre.show();
        QVERIFY(QTest::qWaitForWindowActive(&Fenetre));
        QVERIFY(ParcourirEtAttendre(Fenetre));
        const std::string CSVAvant = CSVGlobal;

        QTest::keyClick(&Fenetre, Qt::Key_Escape);

        QVERIFY(Fenetre.isVisible());
        QCOMPARE(QByteArray::fromStdString(CSVGlobal), QByteArray::fromStdString(CSVAvant));
        QVERIFY(T.Messages.isEmpty());
    }

    void fermetureEnCoursDeParcoursArreteLeParcours() {
        QTemporaryDir Racine;
        RemplirArborescence(Racine.path());
        Temoin T;
        T.Dossier = Racine.path();
        const auto Etat = std::make_shared<Retenue>();
        T.Listeur = ListeurRetenu(Etat);
        auto Fenetre = std::make_unique<TForm1>(InteractionsDe(T));
        Fenetre->show();
        QVERIFY(QTest::qWaitForWindowExposed(Fenetre.get()));
        Fenetre->Button1->click();
        QTRY_VERIFY_WITH_TIMEOUT(Etat->Retenu.load(), 60000);

        QVERIFY(Fenetre->close());

        // Le fil est rejoint avant que close() ne rende la main.
        QVERIFY(Etat->ArreteParLeMoteur.load());
        QVERIFY(!Fenetre->ParcoursEnCours());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QVERIFY(CSVGlobal.empty());
        Fenetre.reset();
        QCoreApplication::processEvents();
        QVERIFY(T.Messages.isEmpty());
    }

    void destructionEnCoursDeParcoursAttendLeFil() {
        QTemporaryDir Racine;
        RemplirArborescence(Racine.path());
        Temoin T;
        T.Dossier = Racine.path();
        const auto Etat = std::make_shared<Retenue>();
        T.Listeur = ListeurRetenu(Etat);
        auto Fenetre = std::make_unique<TForm1>(InteractionsDe(T));
        Fenetre->Button1->click();
        QTRY_VERIFY_WITH_TIMEOUT(Etat->Retenu.load(), 60000);

        Fenetre.reset();

        QVERIFY(Etat->ArreteParLeMoteur.load());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QCoreApplication::processEvents();
        QVERIFY(T.Messages.isEmpty());
    }
};

std::unique_ptr<QObject> CreerTestArret() { return std::make_unique<TestArret>(); }

#include "TestArret.moc"
