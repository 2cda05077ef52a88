#include "app/Reglages.h"

#include <QSettings>

namespace {

// ~/.config/clicharbre/clicharbre.conf, ou sous XDG_CONFIG_HOME.
QSettings Fichier() {
    return QSettings(QStringLiteral("clicharbre"), QStringLiteral("clicharbre"));
}

const QString CleTousFormats = QStringLiteral("TousFormats");
const QString CleVideos = QStringLiteral("Videos");

}  // namespace

bool LireTousFormats() { return Fichier().value(CleTousFormats, false).toBool(); }

void EnregistrerTousFormats(bool Coche) { Fichier().setValue(CleTousFormats, Coche); }

bool LireVideos() { return Fichier().value(CleVideos, false).toBool(); }

void EnregistrerVideos(bool Coche) { Fichier().setValue(CleVideos, Coche); }
