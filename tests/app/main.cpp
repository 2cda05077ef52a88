// Tests de la fenêtre : une application Qt préparée comme celle du programme.
#include <QApplication>
#include <QTranslator>
#include <cstring>

#include "Suites.h"
#include "app/Demarrage.h"

int main(int argc, char** argv) {
    QApplication Application(argc, argv);
    QTranslator Traducteur;
    PreparerApplication(Application, Traducteur);
    if (argc == 3 && std::strcmp(argv[1], OptionEnregistrementEnfant) == 0)
        return EnregistrerEnEnfant(QString::fromLocal8Bit(argv[2]));

    int Echecs = 0;
    for (auto* Suite : {LancerTestDisposition, LancerTestCommandes, LancerTestArret,
                        LancerTestAffichage})
        Echecs += Suite(argc, argv);
    return Echecs == 0 ? 0 : 1;
}
