#include "app/DialogueFichiers.h"

#include <QAbstractItemView>
#include <QCompleter>

DialogueFichiers::DialogueFichiers(QWidget* Parent) : QFileDialog(Parent) {
    // Les dialogues de Qt plutôt que ceux du bureau : leurs textes viennent de la traduction
    // française.
    setOption(QFileDialog::DontUseNativeDialog);
}

void DialogueFichiers::done(int Resultat) {
    // Entrée validée pendant que la complétion est ouverte : sa liste surgissante resterait
    // par-dessus la fenêtre et prendrait le clic ou la touche suivante.
    for (QCompleter* Completion : findChildren<QCompleter*>())
        if (QAbstractItemView* Liste = Completion->popup(); Liste && Liste->isVisible())
            Liste->hide();
    QFileDialog::done(Resultat);
}
