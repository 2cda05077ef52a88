// Chercher un texte dans la liste de Memo1, ligne après ligne, sans jamais décoder le texte
// entier d'un coup.
#pragma once

#include <QString>
#include <optional>

#include "app/TexteIndexe.h"

enum class SensRecherche { Suivant, Precedent };

struct Correspondance {
    PositionTexte Debut;
    PositionTexte Fin;
};

// En avant, la première correspondance (casse ignorée) qui commence à Depuis ou après ; en
// arrière, la dernière qui commence avant Depuis. Arrivée au bout, la recherche reprend à
// l'autre bout. Un texte qui contient une fin de ligne n'est jamais trouvé.
std::optional<Correspondance> Chercher(const TexteIndexe& Texte, const QString& Motif,
                                       PositionTexte Depuis, SensRecherche Sens);
