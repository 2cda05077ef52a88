/*
 * Case-insensitive search for a one-line pattern in a TexteIndexe. It wraps around from a start
 * position, in either direction. DansLaLigne searches a single line, and Chercher picks the lines
 * and their start columns.
 */
#include "app/RechercheTexte.h"

namespace {

std::optional<Correspondance> DansLaLigne(const TexteIndexe& Texte, std::size_t Ligne,
                                          const QString& Motif, qsizetype Colonne,
                                          SensRecherche Sens) {
    const QString Contenu = Texte.Ligne(Ligne);
    const qsizetype Trouve = Sens == SensRecherche::Suivant
                                 ? Contenu.indexOf(Motif, Colonne, Qt::CaseInsensitive)
                                 : Contenu.lastIndexOf(Motif, Colonne, Qt::CaseInsensitive);
    if (Trouve < 0) return std::nullopt;
    return Correspondance{{Ligne, Trouve}, {Ligne, Trouve + Motif.size()}};
}

}  // namespace

std::optional<Correspondance> Chercher(const TexteIndexe& Texte, const QString& Motif,
                                       PositionTexte Depuis, SensRecherche Sens) {
    // An empty pattern, or one containing a line break, gives no match.
    if (Motif.isEmpty() || Motif.contains(u'\n') || Motif.contains(u'\r')) return std::nullopt;
    const std::size_t Nombre = Texte.NombreLignes();
    if (Depuis.Ligne >= Nombre) Depuis = Texte.Fin();
    const bool EnAvant = Sens == SensRecherche::Suivant;
    // Chaque ligne une fois, celle de départ deux fois : d'abord de Depuis à son bout, puis
    // entière au retour (ce qu'elle rend alors est de l'autre côté de Depuis).
    for (std::size_t Pas = 0; Pas <= Nombre; ++Pas) {
        const std::size_t Ligne = EnAvant ? (Depuis.Ligne + Pas) % Nombre
                                          : (Depuis.Ligne + Nombre - Pas % Nombre) % Nombre;
        // -1 makes lastIndexOf start from the line's last character.
        qsizetype Colonne = EnAvant ? 0 : -1;
        if (Pas == 0 && EnAvant) Colonne = Depuis.Colonne;
        if (Pas == 0 && !EnAvant) {
            // Backward from column 0 leaves nothing before the start on this line. The whole line
            // is still searched on the last step.
            if (Depuis.Colonne == 0) continue;
            Colonne = Depuis.Colonne - 1;
        }
        if (std::optional<Correspondance> Trouvee = DansLaLigne(Texte, Ligne, Motif, Colonne, Sens))
            return Trouvee;
    }
    return std::nullopt;
}
