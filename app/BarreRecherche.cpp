/*
 * A search bar that drives a VueListe. The field's text is looked up with ::Chercher over the
 * view's lines, and a hit becomes the view's selection. The bar starts hidden. Ouvrir shows it and
 * focuses the field, and Fermer hides it and gives focus back to the view. Enter in the field,
 * caught by eventFilter, searches forward, or backward with Shift, and Escape closes the bar.
 */
#include "app/BarreRecherche.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/VueListe.h"

BarreRecherche::BarreRecherche(VueListe& Vue, QWidget* Parent) : QWidget(Parent), Vue_(Vue) {
    auto* Disposition = new QHBoxLayout(this);
    Disposition->setContentsMargins(8, 4, 8, 4);
    Disposition->addWidget(new QLabel(QStringLiteral("Chercher :"), this));
    Champ = new QLineEdit(this);
    Champ->setClearButtonEnabled(true);
    Champ->setMinimumWidth(240);
    Champ->setAccessibleName(QStringLiteral("Texte à chercher"));
    Disposition->addWidget(Champ);
    BoutonPrecedent = new QPushButton(QStringLiteral("Précédent"), this);
    BoutonSuivant = new QPushButton(QStringLiteral("Suivant"), this);
    BoutonPrecedent->setToolTip(QStringLiteral("Maj+F3"));
    BoutonSuivant->setToolTip(QStringLiteral("F3, ou Entrée dans le champ"));
    Disposition->addWidget(BoutonPrecedent);
    Disposition->addWidget(BoutonSuivant);
    Etat = new QLabel(this);
    Disposition->addWidget(Etat, 1);
    BoutonFermer = new QPushButton(QStringLiteral("Fermer"), this);
    BoutonFermer->setToolTip(QStringLiteral("Échap"));
    Disposition->addWidget(BoutonFermer);

    // The lambdas bind the direction each button stands for.
    connect(BoutonSuivant, &QPushButton::clicked, this,
            [this] { Chercher(SensRecherche::Suivant); });
    connect(BoutonPrecedent, &QPushButton::clicked, this,
            [this] { Chercher(SensRecherche::Precedent); });
    connect(BoutonFermer, &QPushButton::clicked, this, &BarreRecherche::Fermer);
    // Any typed change clears the old « Texte introuvable », which described the previous text.
    // textEdited is not emitted for changes made by code.
    connect(Champ, &QLineEdit::textEdited, Etat, &QLabel::clear);
    // The filter lets the bar catch Enter and Escape before the line edit handles them.
    Champ->installEventFilter(this);
    hide();
}

void BarreRecherche::Ouvrir() {
    show();
    Champ->setFocus(Qt::ShortcutFocusReason);
    Champ->selectAll();
}

void BarreRecherche::Fermer() {
    hide();
    Etat->clear();
    // La sélection trouvée reste, là où le clavier reprend.
    Vue_.setFocus(Qt::OtherFocusReason);
}

void BarreRecherche::Chercher(SensRecherche Sens) {
    // With nothing to look for, the bar is shown for typing instead.
    if (Champ->text().isEmpty()) {
        Ouvrir();
        return;
    }
    // En avant, après le début de la sélection : une correspondance sélectionnée mène à la
    // suivante, même si elles se chevauchent.
    PositionTexte Depuis = Vue_.DebutSelection();
    if (Sens == SensRecherche::Suivant && Vue_.DebutSelection() != Vue_.FinSelection())
        ++Depuis.Colonne;
    const std::optional<Correspondance> Trouvee =
        ::Chercher(Vue_.Lignes(), Champ->text(), Depuis, Sens);
    if (!Trouvee) {
        Etat->setText(QStringLiteral("Texte introuvable"));
        return;
    }
    Etat->clear();
    Vue_.Selectionner(Trouvee->Debut, Trouvee->Fin);
}

bool BarreRecherche::eventFilter(QObject* Objet, QEvent* Evenement) {
    if (Objet == Champ && Evenement->type() == QEvent::KeyPress) {
        const auto* Touche = static_cast<QKeyEvent*>(Evenement);
        const bool Entree = Touche->key() == Qt::Key_Return || Touche->key() == Qt::Key_Enter;
        if (Entree) {
            Chercher(Touche->modifiers().testFlag(Qt::ShiftModifier) ? SensRecherche::Precedent
                                                                     : SensRecherche::Suivant);
            return true;
        }
        // Échap n'arrive ici que hors d'un parcours : pendant, il l'arrête.
        if (Touche->key() == Qt::Key_Escape) {
            Fermer();
            return true;
        }
    }
    return QWidget::eventFilter(Objet, Evenement);
}
