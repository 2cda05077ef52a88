#include "app/Reglages.h"

#include <QSettings>

namespace {

// ~/.config/clicharbre/clicharbre.conf, ou sous XDG_CONFIG_HOME.
QSettings Fichier() {
    return QSettings(QStringLiteral("clicharbre"), QStringLiteral("clicharbre"));
}

// Les clés déjà écrites chez l'utilisateur ne changent jamais de nom.
QString Cle(CaseRetenue Case) {
    switch (Case) {
        case CaseRetenue::TousFormats:
            return QStringLiteral("TousFormats");
        case CaseRetenue::Videos:
            return QStringLiteral("Videos");
        case CaseRetenue::Annexes:
            return QStringLiteral("Annexes");
        case CaseRetenue::Source:
            return QStringLiteral("Source");
    }
    return {};
}

}  // namespace

bool LireCase(CaseRetenue Case) { return Fichier().value(Cle(Case), false).toBool(); }

void EnregistrerCase(CaseRetenue Case, bool Coche) { Fichier().setValue(Cle(Case), Coche); }
