#include "app/Icone.h"

#include <QString>

// Les ressources d'une bibliothèque statique ne s'enregistrent pas seules ; la macro
// veut l'espace de noms global.
static void ChargerRessources() { Q_INIT_RESOURCE(clicharbre); }

QIcon IconeClicharbre() {
    ChargerRessources();
    QIcon Icone;
    for (const int Taille : {16, 24, 32, 48, 64, 128, 256})
        Icone.addFile(QStringLiteral(":/icones/clicharbre-%1.png").arg(Taille),
                      QSize(Taille, Taille));
    return Icone;
}
