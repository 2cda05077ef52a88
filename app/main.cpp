// Programme principal : prépare l'application, crée Form1 et entre dans la boucle.
#include <QApplication>
#include <QTranslator>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Demarrage.h"
#include "app/ExecutionCatalogue.h"
#include "app/Interactions.h"
#include "app/LigneDeCommande.h"
#include "app/TraductionsFrancaises.h"
#include "app/Unit1.h"
#include "catalogue/systeme/SignauxDeFin.h"

int main(int argc, char* argv[]) {
    // Avant QApplication, qui exige un affichage : l'aide et la version n'en ont pas besoin.
    const DemandeDemarrage Demande =
        LireLigneDeCommande(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    if (const std::optional<int> Code = RepondreSansFenetre(Demande)) return *Code;
    catalogue::InstallerSignauxDeFin();
    QApplication Application(argc, argv);
    TraductionsFrancaises Traducteur;
    std::unique_ptr<TForm1> Fenetre;
    try {
        PreparerApplication(Application, Traducteur);
        Fenetre = std::make_unique<TForm1>();
        Form1 = Fenetre.get();
        Fenetre->show();
        if (Demande.Dossier) Fenetre->Cataloguer(*Demande.Dossier);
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
