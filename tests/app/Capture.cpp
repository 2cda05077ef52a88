// Outil de développement : photographie la fenêtre pendant puis après le parcours d'un dossier.
// capture_fenetre DOSSIER PENDANT.png APRES.png [DOSSIERS.png ENREGISTRER.png]
// Les deux dernières montrent les dialogues tels que les commandes les préparent.
#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <cstdio>
#include <memory>

#include "Essais.h"
#include "app/Demarrage.h"
#include "app/SelecteurDossier.h"
#include "app/TraductionsFrancaises.h"
#include "app/Unit1.h"

using namespace essais;

int main(int argc, char** argv) {
    QApplication Application(argc, argv);
    TraductionsFrancaises Traducteur;
    PreparerApplication(Application, Traducteur);
    // Four arguments give the folder and the two window images; six add the folder dialog and save
    // dialog images. Exit code 2 means bad usage and 1 means a wait timed out.
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr,
                     "usage : capture_fenetre DOSSIER PENDANT.png APRES.png [DOSSIERS.png "
                     "ENREGISTRER.png]\n");
        return 2;
    }
    Temoin T;
    T.Dossier = QString::fromLocal8Bit(argv[1]);
    // The same Retenue is read by the listing run by the window and by this thread. Retenu turns
    // true once the traversal is held in its chosen pass, and setting Relache lets it go on.
    const auto Etat = std::make_shared<Retenue>();
    T.Listeur = ListeurRetenu(Etat);
    TForm1 Fenetre(InteractionsDe(T));
    Fenetre.show();
    if (!QTest::qWaitForWindowExposed(&Fenetre)) return 1;

    QSignalSpy Fin(&Fenetre, &TForm1::FinParcours);
    Fenetre.Button1->click();
    if (!QTest::qWaitFor([&] { return Etat->Retenu.load(); }, 60000)) return 1;
    // The 200 ms pause lets pending progress events repaint the window before it is grabbed.
    QTest::qWait(200);
    Fenetre.grab().save(QString::fromLocal8Bit(argv[2]));
    Etat->Relache = true;
    if (!Fin.wait(60000)) return 1;
    QTest::qWait(200);
    Fenetre.grab().save(QString::fromLocal8Bit(argv[3]));
    if (argc == 6) {
        // The file name is preselected so the save dialog image shows a proposed name.
        Fenetre.SaveDialog1->selectFile(QStringLiteral("liste.csv"));
        for (int I = 0; I < 2; ++I) {
            // Index 0 captures the folder dialog into argv[4], and index 1 captures the save
            // dialog into argv[5].
            QFileDialog* Dialogue =
                I == 0 ? static_cast<QFileDialog*>(Fenetre.FileOpenDialog1) : Fenetre.SaveDialog1;
            Dialogue->show();
            if (!QTest::qWaitForWindowExposed(Dialogue)) return 1;
            QTest::qWait(300);
            Dialogue->grab().save(QString::fromLocal8Bit(argv[4 + I]));
            Dialogue->hide();
        }
    }
    // Any boxes the window showed were only recorded by the Temoin, so they are printed here.
    for (const MessageVu& M : T.Messages) std::fprintf(stderr, "%s\n", qPrintable(M.Texte));
    return 0;
}
