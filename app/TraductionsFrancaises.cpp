/*
 * Loads Qt's French translation and fills its gaps from the Complements table. It is consulted
 * only when the loaded translation gives nothing for a context and source pair.
 */
#include "app/TraductionsFrancaises.h"

#include <QLibraryInfo>
#include <array>
#include <cstring>

namespace {

struct Complement {
    const char* Contexte;
    const char* Source;
    const char* Francais;
};

// Qt 6 a renommé ce contexte ; sa traduction française ne le connaît pas encore.
constexpr auto Complements = std::to_array<Complement>({
    {"QAbstractFileIconProvider", "Folder", "Dossier"},
    {"QAbstractFileIconProvider", "Drive", "Lecteur"},
    {"QAbstractFileIconProvider", "File", "Fichier"},
    {"QAbstractFileIconProvider", "%1 File", "Fichier %1"},
    {"QAbstractFileIconProvider", "Shortcut", "Raccourci"},
    {"QAbstractFileIconProvider", "Unknown", "Inconnu"},
});

}  // namespace

bool TraductionsFrancaises::Charger() {
    return load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

QString TraductionsFrancaises::translate(const char* Contexte, const char* Source,
                                         const char* Precision, int Nombre) const {
    QString Traduction = QTranslator::translate(Contexte, Source, Precision, Nombre);
    // An empty result means the loaded translation has no entry. A null context or source is
    // returned as is, since strcmp cannot compare it.
    if (!Traduction.isEmpty() || Contexte == nullptr || Source == nullptr) return Traduction;
    // Linear scan, with no plural or disambiguation handling.
    for (const Complement& C : Complements)
        if (std::strcmp(C.Contexte, Contexte) == 0 && std::strcmp(C.Source, Source) == 0)
            return QString::fromUtf8(C.Francais);
    return Traduction;
}
