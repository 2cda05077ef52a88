/*
 * Sets up the process before the main window opens, and reports an error thrown before the event
 * loop. PreparerApplication works on the live QApplication. AfficherErreurDemarrage builds its
 * text with TexteErreurDemarrage from three parts: NomClasseException, the executable's file name
 * and MessageDeException.
 */
#include "app/Demarrage.h"

#include <cxxabi.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "app/AffichageErreur.h"
#include "app/Icone.h"
#include "app/TraductionsFrancaises.h"
#include "catalogue/Exceptions.h"
#include "catalogue/dates/ParametresFormat.h"
#include "catalogue/sorties/MessageErreur.h"

namespace {

// A null type gives a generic name. __cxa_demangle returns a malloc'd buffer that the unique_ptr
// frees. On a non-zero status, the raw mangled name is used.
QString NomDeType(const std::type_info* Type) {
    if (Type == nullptr) return QStringLiteral("Exception");
    int Etat = 0;
    const std::unique_ptr<char, decltype(&std::free)> Nom(
        abi::__cxa_demangle(Type->name(), nullptr, nullptr, &Etat), &std::free);
    return QString::fromUtf8(Etat == 0 && Nom ? Nom.get() : Type->name());
}

}  // namespace

void PreparerApplication(QApplication& Application, TraductionsFrancaises& Traducteur) {
    // Qt remplace une locale qui n'est pas en UTF-8 ; le jeu de caractères du fichier
    // CSV doit rester celui que l'utilisateur a choisi.
    std::setlocale(LC_ALL, "");
    QCoreApplication::setApplicationVersion(QStringLiteral(CLICHARBRE_VERSION));
    // Le programme parle français quelle que soit la locale de l'utilisateur.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // If the translations do not load, Qt's own texts stay untranslated and startup goes on.
    if (Traducteur.Charger()) QCoreApplication::installTranslator(&Traducteur);
    catalogue::RemplirParametresFormat();
    Application.setWindowIcon(IconeClicharbre());
}

QString TexteErreurDemarrage(const QString& NomClasse, const QString& Module,
                             const std::string& Message) {
    return QStringLiteral("Exception %1 dans le module %2.\n%3\n")
        .arg(NomClasse, Module, QString::fromStdString(catalogue::AppliquerRegleDuPoint(Message)));
}

QString NomClasseException(const std::exception_ptr& Erreur) {
    try {
        std::rethrow_exception(Erreur);
    } catch (const catalogue::Exception& E) {
        return QString::fromUtf8(E.NomClasse());
    } catch (const std::exception& E) {
        return NomDeType(&typeid(E));
    } catch (...) {
        // A catch(...) has no typed object, so the type comes from the C++ ABI's current
        // exception.
        return NomDeType(abi::__cxa_current_exception_type());
    }
}

void AfficherErreurDemarrage(const std::exception_ptr& Erreur,
                             const AfficheurMessage& Afficher) noexcept {
    try {
        // Only the file name of the executable, without its directory.
        const QString Module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        Afficher(
            nullptr, QStringLiteral("Erreur d'application"),
            TexteErreurDemarrage(NomClasseException(Erreur), Module, MessageDeException(Erreur)),
            QMessageBox::Critical);
    } catch (...) {
        // Rien de plus à tenter : le programme se termine avec le code 1.
    }
}
