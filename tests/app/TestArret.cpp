// Le parcours sur son fil de travail : commandes désactivées, progression, "Annuler",
// fermeture de la fenêtre pendant un parcours.
#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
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
        FenetreEssai E;
        TForm1& Fenetre = *E.Fenetre;
        QVERIFY(E.Montrer(FenetreEssai::Attente::Active));
        QVERIFY(ParcourirEtAttendre(Fenetre));
        const QString MemoAvant = Fenetre.Memo1->Texte();
        QVERIFY(!MemoAvant.isEmpty());

        QSignalSpy Fin(&Fenetre, &TForm1::FinParcours);
        QVERIFY(E.LancerRetenu());

        // Pendant le parcours : la fenêtre vit, les commandes attendent.
        QVERIFY(Fenetre.ParcoursEnCours());
        QVERIFY(!Fenetre.Button1->isEnabled());
        QVERIFY(!Fenetre.Button2->isEnabled());
        QVERIFY(!Fenetre.CaseTousFormats->isEnabled());
        QVERIFY(Fenetre.BoutonAnnuler->isVisible());
        QVERIFY(Fenetre.LigneProgression->isVisible());
        QVERIFY(QGuiApplication::overrideCursor() != nullptr);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QVERIFY(CSVGlobal.empty());
        QTRY_COMPARE_WITH_TIMEOUT(Fenetre.LigneProgression->text(),
                                  QStringLiteral("Dossiers lus : %1 — images lues : %2")
                                      .arg(E.Etat->DossiersVus.load())
                                      .arg(E.Etat->ImagesVues.load()),
                                  60000);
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
        QCOMPARE(Fenetre.Memo1->Texte(), MemoAvant);
        QVERIFY(CSVGlobal.empty());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QVERIFY(!Fenetre.ParcoursEnCours());
        QVERIFY(Fenetre.Button1->isEnabled() && Fenetre.Button2->isEnabled());
        QVERIFY(Fenetre.CaseTousFormats->isEnabled());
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
