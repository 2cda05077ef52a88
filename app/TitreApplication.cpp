#include "app/TitreApplication.h"

#include <QCoreApplication>
#include <QFileInfo>

QString TitreDepuisNomExecutable(const QString& CheminExecutable) {
    QString Nom = QFileInfo(CheminExecutable).fileName();
    const qsizetype Point = Nom.indexOf(u'.');
    if (Point >= 0) Nom.truncate(Point);
    if (Nom.isEmpty()) return Nom;
    // Un caractère hors du plan de base tient en deux unités UTF-16.
    const qsizetype Premier = Nom.size() > 1 && Nom.at(0).isHighSurrogate() ? 2 : 1;
    return Nom.left(Premier) + Nom.mid(Premier).toLower();
}

QString TitreApplication() {
    return TitreDepuisNomExecutable(QCoreApplication::applicationFilePath());
}
