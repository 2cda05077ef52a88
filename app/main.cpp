// Programme principal : prépare l'application, crée Form1 et entre dans la boucle.
#include <QApplication>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "app/Demarrage.h"
#include "app/ExecutionCatalogue.h"
#include "app/Interactions.h"
#include "app/TraductionsFrancaises.h"
#include "app/Unit1.h"
#include "catalogue/systeme/SignauxDeFin.h"

int main(int argc, char* argv[]) {
    catalogue::InstallerSignauxDeFin();
    QApplication Application(argc, argv);
    TraductionsFrancaises Traducteur;
    std::unique_ptr<TForm1> Fenetre;
    try {
        PreparerApplication(Application, Traducteur);
        Fenetre = std::make_unique<TForm1>();
        Form1 = Fenetre.get();
        Fenetre->show();
    } catch (...) {
        AfficherErreurDemarrage(std::current_exception(), InteractionsReelles().AfficherMessage);
        return 1;
    }
    const int Code = QApplication::exec();
    Fenetre.reset();
    // Un parcours lâché reste bloqué dans le noyau (partage suspendu) : rien ne doit être
    // détruit sous lui, la sortie se fait sans les destructeurs statiques.
    if (ExecutionCatalogue::FilsLaisses() > 0) {
        std::fflush(nullptr);
        std::_Exit(Code);
    }
    return Code;
}
