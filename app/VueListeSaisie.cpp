// Ce que la souris et le clavier font dans la vue de Memo1 : sélection, déplacements, copie,
// menu du clic droit. Le texte, lui, ne change jamais.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <array>

#include "app/VueListe.h"

namespace {

// Cadence du défilement quand la souris sort de la vue en sélectionnant.
constexpr int IntervalleDefilement = 50;

}  // namespace

QString VueListe::TexteSelectionne() const {
    // An empty selection returns an empty string without extracting anything.
    if (Ancre_ == Curseur_) return {};
    return Texte_.Extraire(Ancre_, Curseur_);
}

void VueListe::ToutSelectionner() {
    // Puts the anchor at the very start and the cursor at the end of the text, with no scrolling,
    // so the view stays where it is.
    Ancre_ = {};
    Curseur_ = Texte_.Fin();
    viewport()->update();
}

void VueListe::Copier() const {
    // With nothing selected, the clipboard keeps what it had.
    if (Ancre_ != Curseur_) QGuiApplication::clipboard()->setText(TexteSelectionne());
}

// Builds the menu again on each call, so the enabled states match the current selection and text;
// the shortcuts are only shown as hints, because the keys themselves are handled in keyPressEvent.
std::unique_ptr<QMenu> VueListe::CreerMenu() {
    auto Menu = std::make_unique<QMenu>(this);
    QAction* Copie = Menu->addAction(QStringLiteral("&Copier"), this, [this] { Copier(); });
    Copie->setShortcut(QKeySequence::Copy);
    Copie->setEnabled(Ancre_ != Curseur_);
    Menu->addSeparator();
    QAction* Tout =
        Menu->addAction(QStringLiteral("&Tout sélectionner"), this, [this] { ToutSelectionner(); });
    Tout->setShortcut(QKeySequence::SelectAll);
    // Disabled when the end of the text is the starting position, that is, when the text is empty.
    Tout->setEnabled(Texte_.Fin() != PositionTexte{});
    return Menu;
}

enum class VueListe::Mouvement {
    CaractereSuivant,
    CaracterePrecedent,
    MotSuivant,
    MotPrecedent,
    LigneSuivante,
    LignePrecedente,
    PageSuivante,
    PagePrecedente,
    DebutLigne,
    FinLigne,
    DebutTexte,
    FinTexte
};

PositionTexte VueListe::Deplacer(PositionTexte Position, Mouvement Sens) const {
    const std::size_t Derniere = NombreLignes() - 1;
    const QString Ligne = Texte_.Ligne(Position.Ligne);
    const int Colonne = static_cast<int>(Position.Colonne);
    QTextLayout Mise(Ligne, font(), viewport());
    MettreEnPage(Mise);
    // Les lignes sautées par les flèches et les pages, l'abscisse voulue gardée.
    const auto VersLigne = [&](std::size_t Cible) {
        QTextLayout Autre(Texte_.Ligne(Cible), font(), viewport());
        MettreEnPage(Autre);
        return PositionTexte{Cible, Autre.lineAt(0).xToCursor(AbscisseVoulue_)};
    };
    const std::size_t Page = LignesParPage();
    switch (Sens) {
        case Mouvement::CaractereSuivant:
        case Mouvement::MotSuivant:
            if (Colonne < Ligne.size())
                return {Position.Ligne,
                        Mise.nextCursorPosition(Colonne, Sens == Mouvement::MotSuivant
                                                             ? QTextLayout::SkipWords
                                                             : QTextLayout::SkipCharacters)};
            return Position.Ligne < Derniere ? PositionTexte{Position.Ligne + 1, 0} : Position;
        case Mouvement::CaracterePrecedent:
        case Mouvement::MotPrecedent:
            if (Colonne > 0)
                return {Position.Ligne,
                        Mise.previousCursorPosition(Colonne, Sens == Mouvement::MotPrecedent
                                                                 ? QTextLayout::SkipWords
                                                                 : QTextLayout::SkipCharacters)};
            if (Position.Ligne == 0) return Position;
            // Lands at the end of the previous line, counted in the QString's UTF-16 units.
            return {Position.Ligne - 1, Texte_.Ligne(Position.Ligne - 1).size()};
        case Mouvement::LigneSuivante:
            return Position.Ligne < Derniere ? VersLigne(Position.Ligne + 1) : Position;
        case Mouvement::LignePrecedente:
            return Position.Ligne > 0 ? VersLigne(Position.Ligne - 1) : Position;
        case Mouvement::PageSuivante:
            return VersLigne(std::min(Derniere, Position.Ligne + Page));
        case Mouvement::PagePrecedente:
            return VersLigne(Position.Ligne > Page ? Position.Ligne - Page : 0);
        case Mouvement::DebutLigne:
            return {Position.Ligne, 0};
        case Mouvement::FinLigne:
            return {Position.Ligne, Ligne.size()};
        case Mouvement::DebutTexte:
            return {};
        case Mouvement::FinTexte:
            return Texte_.Fin();
    }
    // Reached only if Sens holds a value outside the enumeration.
    return Position;
}

bool VueListe::TraiterDeplacement(QKeyEvent* Evenement) {
    struct Touche {
        QKeySequence::StandardKey Deplacer;
        QKeySequence::StandardKey Etendre;
        Mouvement Sens;
    };
    static constexpr auto Touches = std::to_array<Touche>({
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Mouvement::CaractereSuivant},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar,
         Mouvement::CaracterePrecedent},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, Mouvement::MotSuivant},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord,
         Mouvement::MotPrecedent},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Mouvement::LigneSuivante},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine,
         Mouvement::LignePrecedente},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, Mouvement::PageSuivante},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage,
         Mouvement::PagePrecedente},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Mouvement::DebutLigne},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, Mouvement::FinLigne},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument,
         Mouvement::DebutTexte},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Mouvement::FinTexte},
    });
    // Each entry checks its Shift variant first; if no entry matches, the function returns false
    // and keyPressEvent ignores the key.
    for (const Touche& T : Touches) {
        const bool Etendre = Evenement->matches(T.Etendre);
        if (!Etendre && !Evenement->matches(T.Deplacer)) continue;
        const bool Vertical =
            T.Sens == Mouvement::LigneSuivante || T.Sens == Mouvement::LignePrecedente ||
            T.Sens == Mouvement::PageSuivante || T.Sens == Mouvement::PagePrecedente;
        PositionTexte Cible;
        // Sans Maj, une flèche de côté pose le curseur au bord de la sélection.
        if (!Etendre && Ancre_ != Curseur_ && T.Sens == Mouvement::CaractereSuivant)
            Cible = std::max(Ancre_, Curseur_);
        else if (!Etendre && Ancre_ != Curseur_ && T.Sens == Mouvement::CaracterePrecedent)
            Cible = std::min(Ancre_, Curseur_);
        else
            Cible = Deplacer(Curseur_, T.Sens);
        // La vue suit d'une page entière, comme dans une zone de texte.
        if (T.Sens == Mouvement::PageSuivante)
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        if (T.Sens == Mouvement::PagePrecedente)
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
        PlacerCurseur(Cible, Etendre);
        if (!Vertical) AbscisseVoulue_ = AbscisseDe(Curseur_);
        return true;
    }
    return false;
}

void VueListe::PlacerCurseur(PositionTexte Position, bool Etendre) {
    Curseur_ = Position;
    // Without Etendre the anchor follows the cursor, which empties the selection.
    if (!Etendre) Ancre_ = Position;
    RendreVisible(Position);
    viewport()->update();
}

bool VueListe::event(QEvent* Evenement) {
    // Les raccourcis de la fenêtre ne prennent pas les touches que la vue sait traiter.
    if (Evenement->type() == QEvent::ShortcutOverride) {
        auto* Touche = static_cast<QKeyEvent*>(Evenement);
        if (Touche->matches(QKeySequence::Copy) || Touche->matches(QKeySequence::SelectAll)) {
            // Accepting the override makes Qt deliver these keys to keyPressEvent instead of to
            // the window's shortcuts.
            Touche->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(Evenement);
}

void VueListe::keyPressEvent(QKeyEvent* Evenement) {
    if (Evenement->key() == Qt::Key_Return || Evenement->key() == Qt::Key_Enter) {
        // Enter activates the cursor's line, which may be outside the view.
        emit LigneActivee(Curseur_.Ligne);
    } else if (Evenement->matches(QKeySequence::Copy)) {
        Copier();
    } else if (Evenement->matches(QKeySequence::SelectAll)) {
        // Pas de copie dans la sélection X11 : sur un million de lignes, elle figerait la vue.
        ToutSelectionner();
    } else if (!TraiterDeplacement(Evenement)) {
        // Tout le reste est ignoré : le texte ne se modifie pas.
        Evenement->ignore();
        return;
    }
    Evenement->accept();
}

void VueListe::mousePressEvent(QMouseEvent* Evenement) {
    if (Evenement->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(Evenement);
        return;
    }
    const QPointF Point = Evenement->position();
    // A third press that comes before the double-click interval ends, and lands close to the
    // double-click point, selects the whole line instead of placing the cursor.
    if (TripleClic_.isActive() && (Point.toPoint() - PointDoubleClic_).manhattanLength() <
                                      QApplication::startDragDistance()) {
        TripleClic_.stop();
        SelectionnerLigne(PositionSous(Point).Ligne);
        return;
    }
    // Shift extends the selection from the current anchor.
    PlacerCurseur(PositionSous(Point), Evenement->modifiers().testFlag(Qt::ShiftModifier));
    AbscisseVoulue_ = AbscisseDe(Curseur_);
    SelectionALaSouris_ = true;
}

void VueListe::mouseMoveEvent(QMouseEvent* Evenement) {
    // Acts only during a left-button drag that began in this view.
    if (!SelectionALaSouris_ || !Evenement->buttons().testFlag(Qt::LeftButton)) return;
    const QPoint Point = Evenement->position().toPoint();
    SuivreSouris(Point);
    // Hors de la vue, la sélection continue de défiler même si la souris ne bouge plus.
    if (viewport()->rect().contains(Point))
        Defilement_.stop();
    else if (!Defilement_.isActive())
        Defilement_.start(IntervalleDefilement, this);
}

void VueListe::mouseReleaseEvent(QMouseEvent* Evenement) {
    if (Evenement->button() != Qt::LeftButton) return;
    SelectionALaSouris_ = false;
    Defilement_.stop();
    // Once the drag ends, the selection goes to the X11 primary selection where the system
    // supports one.
    CopierDansSelectionX11();
}

void VueListe::mouseDoubleClickEvent(QMouseEvent* Evenement) {
    if (Evenement->button() != Qt::LeftButton) return;
    SelectionALaSouris_ = false;
    // Selects the word under the character the pointer covers, then starts the triple-click timer.
    SelectionnerMot(PositionSous(Evenement->position(), true));
    PointDoubleClic_ = Evenement->position().toPoint();
    TripleClic_.start(QApplication::doubleClickInterval(), this);
    // Activation uses LigneSous, so a double click below the last line selects there but activates
    // nothing.
    if (const std::optional<std::size_t> Ligne = LigneSous(Evenement->position()))
        emit LigneActivee(*Ligne);
}

void VueListe::contextMenuEvent(QContextMenuEvent* Evenement) {
    // The temporary menu is deleted when exec returns.
    CreerMenu()->exec(Evenement->globalPos());
}

void VueListe::timerEvent(QTimerEvent* Evenement) {
    if (Evenement->timerId() == Defilement_.timerId())
        SuivreSouris(viewport()->mapFromGlobal(QCursor::pos()));
    else if (Evenement->timerId() == TripleClic_.timerId())
        TripleClic_.stop();
    else
        QAbstractScrollArea::timerEvent(Evenement);
}

// Points outside the view give neighbouring lines, and RendreVisible then scrolls toward them.
void VueListe::SuivreSouris(QPoint Point) { PlacerCurseur(PositionSous(Point), true); }

void VueListe::SelectionnerMot(PositionTexte Position) {
    const QString Ligne = Texte_.Ligne(Position.Ligne);
    if (Ligne.isEmpty()) {
        PlacerCurseur(Position, false);
        return;
    }
    // Le morceau (mot, espaces ou signe) qui contient le caractère sous la souris.
    const qsizetype Colonne = std::min(Position.Colonne, Ligne.size() - 1);
    QTextBoundaryFinder Mots(QTextBoundaryFinder::Word, Ligne);
    Mots.setPosition(Colonne);
    const qsizetype Debut = Mots.isAtBoundary() ? Colonne : Mots.toPreviousBoundary();
    Mots.setPosition(Colonne);
    const qsizetype Fin = Mots.toNextBoundary();
    Ancre_ = {Position.Ligne, std::max<qsizetype>(0, Debut)};
    // A next boundary of -1 means there is none, so the selection ends at the end of the line.
    PlacerCurseur({Position.Ligne, Fin < 0 ? Ligne.size() : Fin}, true);
}

void VueListe::Selectionner(PositionTexte Debut, PositionTexte Fin) {
    Ancre_ = Debut;
    // Le début d'abord, puis la fin : toute la correspondance se montre quand elle tient.
    RendreVisible(Debut);
    // Places the cursor at Fin while keeping Debut as the anchor.
    PlacerCurseur(Fin, true);
    AbscisseVoulue_ = AbscisseDe(Curseur_);
}

void VueListe::SelectionnerLigne(std::size_t Ligne) {
    Ancre_ = {Ligne, 0};
    // Selects from column 0 to the end of the line, without the line break.
    PlacerCurseur({Ligne, Texte_.Ligne(Ligne).size()}, true);
}

void VueListe::CopierDansSelectionX11() const {
    QClipboard* PressePapiers = QGuiApplication::clipboard();
    // Does nothing where there is no primary selection or nothing is selected.
    if (PressePapiers->supportsSelection() && Ancre_ != Curseur_)
        PressePapiers->setText(TexteSelectionne(), QClipboard::Selection);
}
