/*
 * Draws a read-only list of lines that never wrap, and lays out one line at a time with
 * QTextLayout: only the lines in the repainted area, or a single line when the cursor is placed or
 * a point is hit-tested. The vertical scroll bar counts whole lines, so its value is the first
 * visible line. The horizontal bar counts pixels. The content width starts from the longest line
 * by bytes and only grows when a wider line is painted or reached, each time through ElargirA,
 * which resets both scroll ranges. The selection runs from the anchor to the cursor, in either
 * order.
 */
#include "app/VueListe.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QScrollBar>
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

// Scroll bar ranges and values are int, so line counts are clamped rather than narrowed; for
// example, 3 000 000 000 lines gives INT_MAX instead of a negative number.
int EnEntier(std::size_t Valeur) {
    return static_cast<int>(std::min<std::size_t>(Valeur, INT_MAX));
}

}  // namespace

VueListe::VueListe(QWidget* Parent) : QAbstractScrollArea(Parent) {
    setFocusPolicy(Qt::WheelFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    setAccessibleName(QStringLiteral("Liste des images"));
    // The vertical unit is a line, so a step of 1 means one arrow click or wheel step moves one
    // line.
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(PasHorizontal);
    // Called here so the ranges already match an empty text before any resize.
    MettreAJourBarres();
}

void VueListe::DefinirTexte(TexteIndexe Texte) {
    Texte_ = std::move(Texte);
    // The old positions could lie past the end of the new text, so the selection, the kept
    // abscissa and any drag scrolling are all dropped.
    Ancre_ = Curseur_ = {};
    AbscisseVoulue_ = 0;
    SelectionALaSouris_ = false;
    Defilement_.stop();
    // The width is measured again before the scroll values go back to 0, so the horizontal range
    // already fits the new text.
    RepartirDeLaPlusLongue();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

std::size_t VueListe::PremiereLigneVisible() const {
    // No conversion is needed, because the vertical range is in lines, not pixels.
    return static_cast<std::size_t>(verticalScrollBar()->value());
}

std::size_t VueListe::LignesParPage() const {
    // Never less than 1, so page moves and the vertical range always advance; for example, a 100
    // px view with 17 px lines gives (100 - 8) / 17 = 5 lines.
    return static_cast<std::size_t>(
        std::max(1, (viewport()->height() - 2 * Marge) / HauteurLigne()));
}

QPointF VueListe::PointDe(PositionTexte Position) const {
    const qreal Ligne =
        static_cast<qreal>(Position.Ligne) - static_cast<qreal>(PremiereLigneVisible());
    return {Marge - horizontalScrollBar()->value() + AbscisseDe(Position),
            Marge + (Ligne + 0.5) * HauteurLigne()};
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
    // Lays out this one line on each call, so the cost depends only on that line's length.
    QTextLayout Mise(Texte_.Ligne(Position.Ligne), font(), viewport());
    MettreEnPage(Mise);
    return Mise.lineAt(0).cursorToX(static_cast<int>(Position.Colonne));
}

std::optional<std::size_t> VueListe::LigneSous(QPointF Point) const {
    // For example, y = 40 with a 4 px margin and 17 px lines gives floor(36 / 17) = 2, the third
    // visible line; points in the top margin, past the view's height, or below the last line give
    // nothing.
    const double Decalage = std::floor((Point.y() - Marge) / HauteurLigne());
    if (Decalage < 0 || Point.y() >= viewport()->height()) return std::nullopt;
    const std::size_t Ligne = PremiereLigneVisible() + static_cast<std::size_t>(Decalage);
    if (Ligne >= NombreLignes()) return std::nullopt;
    return Ligne;
}

PositionTexte VueListe::PositionSous(QPointF Point, bool SurCaractere) const {
    // Au-dessus ou au-dessous de la vue : les lignes voisines, pour la sélection qui défile.
    const double Decalage = std::floor((Point.y() - Marge) / HauteurLigne());
    const double Ligne = std::clamp(static_cast<double>(PremiereLigneVisible()) + Decalage, 0.0,
                                    static_cast<double>(NombreLignes() - 1));
    PositionTexte Position{static_cast<std::size_t>(Ligne), 0};
    QTextLayout Mise(Texte_.Ligne(Position.Ligne), font(), viewport());
    MettreEnPage(Mise);
    // The view's x is turned into a text x by removing the margin and adding the horizontal
    // scroll.
    Position.Colonne = Mise.lineAt(0).xToCursor(
        Point.x() - Marge + horizontalScrollBar()->value(),
        SurCaractere ? QTextLine::CursorOnCharacter : QTextLine::CursorBetweenCharacters);
    return Position;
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
    // Widening comes first because setValue clamps to the current range, which would otherwise
    // stop short of a line wider than any measured so far.
    ElargirA(Abscisse);
    QScrollBar* Horizontale = horizontalScrollBar();
    const qreal X = Marge + Abscisse;
    const int Largeur = viewport()->width();
    if (X - Horizontale->value() < Marge)
        Horizontale->setValue(static_cast<int>(std::floor(X - Marge)));
    else if (X - Horizontale->value() > Largeur - Marge)
        Horizontale->setValue(static_cast<int>(std::ceil(X - Largeur + Marge)));
}

void VueListe::RepartirDeLaPlusLongue() {
    // Mesurer chaque ligne serait trop long : la plus longue en octets donne la largeur de
    // départ, et chaque ligne peinte plus large l'agrandit.
    QTextLayout Mise(Texte_.Ligne(Texte_.LigneLaPlusLongue()), font(), viewport());
    MettreEnPage(Mise);
    LargeurTexte_ = Mise.lineAt(0).naturalTextWidth();
    MettreAJourBarres();
}

void VueListe::ElargirA(qreal LargeurLigne) {
    // The width only grows here; it shrinks only when RepartirDeLaPlusLongue measures again.
    if (LargeurLigne <= LargeurTexte_) return;
    LargeurTexte_ = LargeurLigne;
    MettreAJourBarres();
}

void VueListe::MettreAJourBarres() {
    const std::size_t Page = LignesParPage();
    const std::size_t Lignes = NombreLignes();
    // The maximum leaves a full last page; for example, 100 lines with a 20-line page give a range
    // of 0 to 80.
    verticalScrollBar()->setRange(0, EnEntier(Lignes > Page ? Lignes - Page : 0));
    verticalScrollBar()->setPageStep(EnEntier(Page));
    // Un pixel de plus pour le curseur posé en fin de ligne.
    const int Contenu = static_cast<int>(std::ceil(LargeurTexte_)) + 2 * Marge + 1;
    const int Largeur = viewport()->width();
    // The horizontal range is the content width beyond the view's width, and 0 when everything
    // fits.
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

    // Lines above the repainted area are skipped; for example, an area starting at y = 60 with a 4
    // px margin and 17 px lines skips (60 - 4) / 17 = 3 lines.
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
        // The cursor is drawn only while the view has focus, which is why focus changes repaint
        // the view.
        if (hasFocus() && I == Curseur_.Ligne)
            Mise.drawCursor(&Peintre, QPointF(X0, Y), static_cast<int>(Curseur_.Colonne));
    }
    // The widest painted line is passed on once, after the loop, so the ranges change only once
    // per paint.
    ElargirA(LargeurPeinte);
}

void VueListe::resizeEvent(QResizeEvent* Evenement) {
    QAbstractScrollArea::resizeEvent(Evenement);
    // The page size and the horizontal range both depend on the view's size.
    MettreAJourBarres();
}

void VueListe::changeEvent(QEvent* Evenement) {
    QAbstractScrollArea::changeEvent(Evenement);
    if (Evenement->type() != QEvent::FontChange && Evenement->type() != QEvent::StyleChange) return;
    // Les largeurs mesurées ne valent plus.
    RepartirDeLaPlusLongue();
    viewport()->update();
}

void VueListe::focusInEvent(QFocusEvent* Evenement) {
    QAbstractScrollArea::focusInEvent(Evenement);
    // Repaints so the cursor appears.
    viewport()->update();
}

void VueListe::focusOutEvent(QFocusEvent* Evenement) {
    QAbstractScrollArea::focusOutEvent(Evenement);
    // Repaints so the cursor disappears.
    viewport()->update();
}

// Painting reads both scroll values directly, so any scroll only needs a full repaint.
void VueListe::scrollContentsBy(int /*Dx*/, int /*Dy*/) { viewport()->update(); }
