// Tests de la fenêtre : une application Qt préparée comme celle du programme.
#include <QApplication>
#include <QMetaMethod>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>
#include <cstring>

#include "Suites.h"
#include "app/Demarrage.h"
#include "app/TraductionsFrancaises.h"

namespace {

// Fonctions nommées sur la ligne de commande ; les valeurs des options de QTest n'en sont pas.
QStringList FonctionsDemandees(int argc, char** argv) {
    static const QSet<QString> OptionsAValeur = {
        u"-o"_qs,          u"-maxwarnings"_qs, u"-eventdelay"_qs, u"-keydelay"_qs,
        u"-mousedelay"_qs, u"-platform"_qs,    u"-seed"_qs,       u"-repeat"_qs};
    QStringList Fonctions;
    for (int I = 1; I < argc; ++I) {
        const QString Argument = QString::fromLocal8Bit(argv[I]);
        if (Argument.startsWith(u'-')) {
            if (OptionsAValeur.contains(Argument)) ++I;
            continue;
        }
        Fonctions.append(Argument.section(u':', 0, 0));
    }
    return Fonctions;
}

// Une suite ne tourne que si elle a l'une des fonctions demandées, ou si aucune ne l'est.
bool EstDemandee(const QObject& Suite, const QStringList& Fonctions) {
    if (Fonctions.isEmpty()) return true;
    const QMetaObject* Meta = Suite.metaObject();
    for (int I = Meta->methodOffset(); I < Meta->methodCount(); ++I)
        if (Fonctions.contains(QString::fromLatin1(Meta->method(I).name()))) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Les réglages retenus par la fenêtre vont dans un dossier jetable, jamais dans ceux de
    // l'utilisateur qui lance les tests.
    const QTemporaryDir Configuration;
    qputenv("XDG_CONFIG_HOME", Configuration.path().toLocal8Bit());
    QApplication Application(argc, argv);
    TraductionsFrancaises Traducteur;
    PreparerApplication(Application, Traducteur);
    if (argc == 3 && std::strcmp(argv[1], OptionEnregistrementEnfant) == 0)
        return EnregistrerEnEnfant(QString::fromLocal8Bit(argv[2]));

    const QStringList Fonctions = FonctionsDemandees(argc, argv);
    int Echecs = 0;
    for (auto* Creer : {CreerTestDisposition, CreerTestCommandes, CreerTestArret,
                        CreerTestAffichage, CreerTestVueListe, CreerTestSelecteur,
                        CreerTestRaccourcis, CreerTestDepotEtOuverture, CreerTestLigneDeCommande}) {
        const std::unique_ptr<QObject> Suite = Creer();
        if (EstDemandee(*Suite, Fonctions)) Echecs += QTest::qExec(Suite.get(), argc, argv);
    }
    return Echecs == 0 ? 0 : 1;
}
