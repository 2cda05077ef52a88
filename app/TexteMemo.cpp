#include "app/TexteMemo.h"

#include <string>

QString TexteDuMemo(std::string_view TexteTXT) {
    // En UTF-8, avant la conversion : une passe sur les octets, sans copie QString de plus.
    std::string Texte;
    Texte.reserve(TexteTXT.size());
    for (std::size_t I = 0; I < TexteTXT.size(); ++I) {
        const bool FinDeLigne =
            TexteTXT[I] == '\r' && I + 1 < TexteTXT.size() && TexteTXT[I + 1] == '\n';
        if (!FinDeLigne) Texte += TexteTXT[I];
    }
    return QString::fromStdString(Texte);
}
