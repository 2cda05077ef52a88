#include "app/Reglages.h"

#include <QSettings>

namespace {

// ~/.config/clicharbre/clicharbre.conf, ou sous XDG_CONFIG_HOME.
QSettings Fichier() {
    return QSettings(QStringLiteral("clicharbre"), QStringLiteral("clicharbre"));
}

const QString CleTousFormats = QStringLiteral("TousFormats");

}  // namespace

bool LireTousFormats() { return Fichier().value(CleTousFormats, false).toBool(); }

void EnregistrerTousFormats(bool Coche) { Fichier().setValue(CleTousFormats, Coche); }
