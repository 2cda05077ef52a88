// Outil de développement : photographie la fenêtre pendant puis après le parcours d'un dossier.
// capture_fenetre DOSSIER PENDANT.png APRES.png
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <cstdio>
#include <memory>

#include "Essais.h"
#include "app/Demarrage.h"
#include "app/Unit1.h"

using namespace essais;

int main(int argc, char** argv) {
    QApplication Application(argc, argv);
    QTranslator Traducteur;
    PreparerApplication(Application, Traducteur);
    if (argc != 4) {
        std::fprintf(stderr, "usage : capture_fenetre DOSSIER PENDANT.png APRES.png\n");
        return 2;
    }
    Temoin T;
    T.Dossier = QString::fromLocal8Bit(argv[1]);
    const auto Etat = std::make_shared<Retenue>();
    T.Listeur = ListeurRetenu(Etat);
    TForm1 Fenetre(InteractionsDe(T));
    Fenetre.show();
    if (!QTest::qWaitForWindowExposed(&Fenetre)) return 1;

    QSignalSpy Fin(&Fenetre, &TForm1::FinParcours);
    Fenetre.Button1->click();
    if (!QTest::qWaitFor([&] { return Etat->Retenu.load(); }, 60000)) return 1;
    QTest::qWait(200);
    Fenetre.grab().save(QString::fromLocal8Bit(argv[2]));
    Etat->Relache = true;
    if (!Fin.wait(60000)) return 1;
    QTest::qWait(200);
    Fenetre.grab().save(QString::fromLocal8Bit(argv[3]));
    for (const MessageVu& M : T.Messages) std::fprintf(stderr, "%s\n", qPrintable(M.Texte));
    return 0;
}
