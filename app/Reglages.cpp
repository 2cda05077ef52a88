/*
 * Stores what the window remembers between sessions in a QSettings that each call opens afresh
 * through Fichier(), so no settings object is kept between calls. Each checkbox is a boolean under
 * a fixed key from Cle. The recent-folder list is cleaned and capped at NombreDossiersRecents both
 * when read and when written. The last save folder is a plain string.
 */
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

// A key never written reads as false, so a box stays unchecked until its first toggle.
bool LireCase(CaseRetenue Case) { return Fichier().value(Cle(Case), false).toBool(); }

void EnregistrerCase(CaseRetenue Case, bool Coche) { Fichier().setValue(Cle(Case), Coche); }

namespace {

const QString CleRecents = QStringLiteral("DossiersRecents");
const QString CleEnregistrement = QStringLiteral("DossierEnregistrement");

}  // namespace

QStringList LireDossiersRecents() {
    QStringList Dossiers = Fichier().value(CleRecents).toStringList();
    Dossiers.removeAll(QString());
    // removeDuplicates keeps the first occurrence, so the most-recent-first order survives.
    Dossiers.removeDuplicates();
    // Un fichier de réglages retouché à la main n'en donne pas plus.
    return Dossiers.mid(0, NombreDossiersRecents);
}

void RetenirDossierRecent(const QString& Dossier) {
    QStringList Dossiers = LireDossiersRecents();
    // Removing before prepending moves a known folder to the front rather than duplicating it:
    // with [A, B, C], retaining B gives [B, A, C].
    Dossiers.removeAll(Dossier);
    Dossiers.prepend(Dossier);
    Fichier().setValue(CleRecents, Dossiers.mid(0, NombreDossiersRecents));
}

QString LireDossierEnregistrement() { return Fichier().value(CleEnregistrement).toString(); }

void RetenirDossierEnregistrement(const QString& Dossier) {
    Fichier().setValue(CleEnregistrement, Dossier);
}
