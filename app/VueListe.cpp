#include "app/VueListe.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {

// La marge de QTextDocument, celle qu'avait la zone de texte.
constexpr int Marge = 4;
// Pas de la barre horizontale, celui de QPlainTextEdit.
constexpr int PasHorizontal = 20;
// Cadence du défilement quand la souris sort de la vue en sélectionnant.
constexpr int IntervalleDefilement = 50;

int EnEntier(std::size_t Valeur) {
    return static_cast<int>(std::min<std::size_t>(Valeur, INT_MAX));
}

}  // namespace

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

VueListe::VueListe(QWidget* Parent) : QAbstractScrollArea(Parent) {
    setFocusPolicy(Qt::WheelFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    setAccessibleName(QStringLiteral("Liste des images"));
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(PasHorizontal);
    MettreAJourBarres();
}

void VueListe::DefinirTexte(TexteIndexe Texte) {
    Texte_ = std::move(Texte);
    Ancre_ = Curseur_ = {};
    AbscisseVoulue_ = 0;
    SelectionALaSouris_ = false;
    Defilement_.stop();
    // Mesurer chaque ligne serait trop long : la plus longue en octets donne la largeur de
    // départ, et chaque ligne peinte plus large l'agrandit.
    QTextLayout Mise(Texte_.Ligne(Texte_.LigneLaPlusLongue()), font(), viewport());
    MettreEnPage(Mise);
    LargeurTexte_ = Mise.lineAt(0).naturalTextWidth();
    MettreAJourBarres();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

std::size_t VueListe::PremiereLigneVisible() const {
    return static_cast<std::size_t>(verticalScrollBar()->value());
}

std::size_t VueListe::LignesParPage() const {
    return static_cast<std::size_t>(
        std::max(1, (viewport()->height() - 2 * Marge) / HauteurLigne()));
}

QString VueListe::TexteSelectionne() const {
    if (Ancre_ == Curseur_) return {};
    return Texte_.Extraire(Ancre_, Curseur_);
}

void VueListe::ToutSelectionner() {
    Ancre_ = {};
    Curseur_ = Texte_.Fin();
    viewport()->update();
}

void VueListe::Copier() const {
    if (Ancre_ != Curseur_) QGuiApplication::clipboard()->setText(TexteSelectionne());
}

QPointF VueListe::PointDe(PositionTexte Position) const {
    const qreal Ligne =
        static_cast<qreal>(Position.Ligne) - static_cast<qreal>(PremiereLigneVisible());
    return {Marge - horizontalScrollBar()->value() + AbscisseDe(Position),
            Marge + (Ligne + 0.5) * HauteurLigne()};
}

std::unique_ptr<QMenu> VueListe::CreerMenu() {
    auto Menu = std::make_unique<QMenu>(this);
    QAction* Copie = Menu->addAction(QStringLiteral("&Copier"), this, [this] { Copier(); });
    Copie->setShortcut(QKeySequence::Copy);
    Copie->setEnabled(Ancre_ != Curseur_);
    Menu->addSeparator();
    QAction* Tout =
        Menu->addAction(QStringLiteral("&Tout sélectionner"), this, [this] { ToutSelectionner(); });
    Tout->setShortcut(QKeySequence::SelectAll);
    Tout->setEnabled(Texte_.Fin() != PositionTexte{});
    return Menu;
}

int VueListe::HauteurLigne() const {
    // Arrondie au pixel supérieur, comme les lignes de QTextLayout.
    return std::max(1, static_cast<int>(std::ceil(QFontMetricsF(font(), viewport()).height())));
}

void VueListe::MettreEnPage(QTextLayout& Mise) const {
    QTextOption Option;
    Option.setWrapMode(QTextOption::NoWrap);
    Option.setTextDirection(layoutDirection());
    Mise.setTextOption(Option);
    Mise.setCacheEnabled(true);
    Mise.beginLayout();
    Mise.createLine();
    Mise.endLayout();
}

qreal VueListe::AbscisseDe(PositionTexte Position) const {
    QTextLayout Mise(Texte_.Ligne(Position.Ligne), font(), viewport());
    MettreEnPage(Mise);
    return Mise.lineAt(0).cursorToX(static_cast<int>(Position.Colonne));
}

PositionTexte VueListe::PositionSous(QPointF Point, bool SurCaractere) const {
    // Au-dessus ou au-dessous de la vue : les lignes voisines, pour la sélection qui défile.
    const double Decalage = std::floor((Point.y() - Marge) / HauteurLigne());
    const double Ligne = std::clamp(static_cast<double>(PremiereLigneVisible()) + Decalage, 0.0,
                                    static_cast<double>(NombreLignes() - 1));
    PositionTexte Position{static_cast<std::size_t>(Ligne), 0};
    QTextLayout Mise(Texte_.Ligne(Position.Ligne), font(), viewport());
    MettreEnPage(Mise);
    Position.Colonne = Mise.lineAt(0).xToCursor(
        Point.x() - Marge + horizontalScrollBar()->value(),
        SurCaractere ? QTextLine::CursorOnCharacter : QTextLine::CursorBetweenCharacters);
    return Position;
}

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
    return Position;
}

bool VueListe::TraiterDeplacement(QKeyEvent* Evenement) {
    struct Touche {
        QKeySequence::StandardKey Deplacer;
        QKeySequence::StandardKey Etendre;
        Mouvement Sens;
    };
    static constexpr Touche Touches[] = {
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
    };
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
    if (!Etendre) Ancre_ = Position;
    RendreVisible(Position);
    viewport()->update();
}

void VueListe::RendreVisible(PositionTexte Position) {
    QScrollBar* Verticale = verticalScrollBar();
    const std::size_t Premiere = PremiereLigneVisible();
    const std::size_t Page = LignesParPage();
    if (Position.Ligne < Premiere)
        Verticale->setValue(EnEntier(Position.Ligne));
    else if (Position.Ligne >= Premiere + Page)
        Verticale->setValue(EnEntier(Position.Ligne - Page + 1));

    const qreal Abscisse = AbscisseDe(Position);
    ElargirA(Abscisse);
    QScrollBar* Horizontale = horizontalScrollBar();
    const qreal X = Marge + Abscisse;
    const int Largeur = viewport()->width();
    if (X - Horizontale->value() < Marge)
        Horizontale->setValue(static_cast<int>(std::floor(X - Marge)));
    else if (X - Horizontale->value() > Largeur - Marge)
        Horizontale->setValue(static_cast<int>(std::ceil(X - Largeur + Marge)));
}

void VueListe::ElargirA(qreal LargeurLigne) {
    if (LargeurLigne <= LargeurTexte_) return;
    LargeurTexte_ = LargeurLigne;
    MettreAJourBarres();
}

void VueListe::MettreAJourBarres() {
    const std::size_t Page = LignesParPage();
    const std::size_t Lignes = NombreLignes();
    verticalScrollBar()->setRange(0, EnEntier(Lignes > Page ? Lignes - Page : 0));
    verticalScrollBar()->setPageStep(EnEntier(Page));
    // Un pixel de plus pour le curseur posé en fin de ligne.
    const int Contenu = static_cast<int>(std::ceil(LargeurTexte_)) + 2 * Marge + 1;
    const int Largeur = viewport()->width();
    horizontalScrollBar()->setRange(0, std::max(0, Contenu - Largeur));
    horizontalScrollBar()->setPageStep(Largeur);
}

void VueListe::paintEvent(QPaintEvent* Evenement) {
    QPainter Peintre(viewport());
    const QPalette& Palette = palette();
    Peintre.setPen(Palette.color(QPalette::Text));
    const int Hauteur = HauteurLigne();
    const qreal X0 = Marge - horizontalScrollBar()->value();
    const QRect Zone = Evenement->rect();
    const std::size_t Premiere = PremiereLigneVisible();
    const PositionTexte Debut = std::min(Ancre_, Curseur_);
    const PositionTexte Fin = std::max(Ancre_, Curseur_);
    QTextLayout::FormatRange Surligne;
    Surligne.format.setBackground(Palette.brush(QPalette::Highlight));
    Surligne.format.setForeground(Palette.brush(QPalette::HighlightedText));
    const qreal LargeurFinDeLigne = QFontMetricsF(font(), viewport()).horizontalAdvance(u' ');
    qreal LargeurPeinte = 0;

    const std::size_t Saut = static_cast<std::size_t>(std::max(0, (Zone.top() - Marge) / Hauteur));
    for (std::size_t I = Premiere + Saut; I < NombreLignes(); ++I) {
        const int Y = Marge + EnEntier(I - Premiere) * Hauteur;
        if (Y > Zone.bottom()) break;
        QTextLayout Mise(Texte_.Ligne(I), font(), viewport());
        MettreEnPage(Mise);
        const QTextLine Ligne = Mise.lineAt(0);
        LargeurPeinte = std::max(LargeurPeinte, Ligne.naturalTextWidth());
        QList<QTextLayout::FormatRange> Plages;
        if (Debut != Fin && I >= Debut.Ligne && I <= Fin.Ligne) {
            const qsizetype De = I == Debut.Ligne ? Debut.Colonne : 0;
            const qsizetype A = I == Fin.Ligne ? Fin.Colonne : Mise.text().size();
            Surligne.start = static_cast<int>(De);
            Surligne.length = static_cast<int>(A - De);
            if (A > De) Plages.append(Surligne);
            // La fin de ligne sélectionnée se voit, large d'une espace.
            if (I < Fin.Ligne)
                Peintre.fillRect(QRectF(X0 + Ligne.cursorToX(static_cast<int>(A)), Y,
                                        LargeurFinDeLigne, Hauteur),
                                 Palette.brush(QPalette::Highlight));
        }
        Mise.draw(&Peintre, QPointF(X0, Y), Plages);
        if (hasFocus() && I == Curseur_.Ligne)
            Mise.drawCursor(&Peintre, QPointF(X0, Y), static_cast<int>(Curseur_.Colonne));
    }
    ElargirA(LargeurPeinte);
}

void VueListe::resizeEvent(QResizeEvent* Evenement) {
    QAbstractScrollArea::resizeEvent(Evenement);
    MettreAJourBarres();
}

void VueListe::changeEvent(QEvent* Evenement) {
    QAbstractScrollArea::changeEvent(Evenement);
    if (Evenement->type() != QEvent::FontChange && Evenement->type() != QEvent::StyleChange) return;
    // Les largeurs mesurées ne valent plus : on repart de la plus longue ligne.
    QTextLayout Mise(Texte_.Ligne(Texte_.LigneLaPlusLongue()), font(), viewport());
    MettreEnPage(Mise);
    LargeurTexte_ = Mise.lineAt(0).naturalTextWidth();
    MettreAJourBarres();
    viewport()->update();
}

bool VueListe::event(QEvent* Evenement) {
    // Les raccourcis de la fenêtre ne prennent pas les touches que la vue sait traiter.
    if (Evenement->type() == QEvent::ShortcutOverride) {
        auto* Touche = static_cast<QKeyEvent*>(Evenement);
        if (Touche->matches(QKeySequence::Copy) || Touche->matches(QKeySequence::SelectAll)) {
            Touche->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(Evenement);
}

void VueListe::keyPressEvent(QKeyEvent* Evenement) {
    if (Evenement->matches(QKeySequence::Copy)) {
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
    if (TripleClic_.isActive() && (Point.toPoint() - PointDoubleClic_).manhattanLength() <
                                      QApplication::startDragDistance()) {
        TripleClic_.stop();
        SelectionnerLigne(PositionSous(Point).Ligne);
        return;
    }
    PlacerCurseur(PositionSous(Point), Evenement->modifiers().testFlag(Qt::ShiftModifier));
    AbscisseVoulue_ = AbscisseDe(Curseur_);
    SelectionALaSouris_ = true;
}

void VueListe::mouseMoveEvent(QMouseEvent* Evenement) {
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
    CopierDansSelectionX11();
}

void VueListe::mouseDoubleClickEvent(QMouseEvent* Evenement) {
    if (Evenement->button() != Qt::LeftButton) return;
    SelectionALaSouris_ = false;
    SelectionnerMot(PositionSous(Evenement->position(), true));
    PointDoubleClic_ = Evenement->position().toPoint();
    TripleClic_.start(QApplication::doubleClickInterval(), this);
}

void VueListe::contextMenuEvent(QContextMenuEvent* Evenement) {
    CreerMenu()->exec(Evenement->globalPos());
}

void VueListe::focusInEvent(QFocusEvent* Evenement) {
    QAbstractScrollArea::focusInEvent(Evenement);
    viewport()->update();
}

void VueListe::focusOutEvent(QFocusEvent* Evenement) {
    QAbstractScrollArea::focusOutEvent(Evenement);
    viewport()->update();
}

void VueListe::timerEvent(QTimerEvent* Evenement) {
    if (Evenement->timerId() == Defilement_.timerId())
        SuivreSouris(viewport()->mapFromGlobal(QCursor::pos()));
    else if (Evenement->timerId() == TripleClic_.timerId())
        TripleClic_.stop();
    else
        QAbstractScrollArea::timerEvent(Evenement);
}

void VueListe::scrollContentsBy(int /*Dx*/, int /*Dy*/) { viewport()->update(); }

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
    PlacerCurseur({Position.Ligne, Fin < 0 ? Ligne.size() : Fin}, true);
}

void VueListe::SelectionnerLigne(std::size_t Ligne) {
    Ancre_ = {Ligne, 0};
    PlacerCurseur({Ligne, Texte_.Ligne(Ligne).size()}, true);
}

void VueListe::CopierDansSelectionX11() const {
    QClipboard* PressePapiers = QGuiApplication::clipboard();
    if (PressePapiers->supportsSelection() && Ancre_ != Curseur_)
        PressePapiers->setText(TexteSelectionne(), QClipboard::Selection);
}
