// Memo1 : une vue en lecture seule faite pour la liste arborescente. Elle garde le texte du
// moteur en octets et ne met en page que les lignes visibles, si longue que soit la liste.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>

#include "app/TexteIndexe.h"

class QMenu;
class QTextLayout;

class VueListe : public QAbstractScrollArea {
    Q_OBJECT

  public:
    explicit VueListe(QWidget* Parent = nullptr);

    // Remplace tout le texte d'un coup ; la vue revient en haut, sans sélection.
    void DefinirTexte(TexteIndexe Texte);
    // Le texte montré, les fins de ligne en LF.
    QString Texte() const { return Texte_.Tout(); }
    const TexteIndexe& Lignes() const { return Texte_; }
    std::size_t NombreLignes() const { return Texte_.NombreLignes(); }
    std::size_t PremiereLigneVisible() const;
    // Lignes entières que la hauteur de la vue laisse voir.
    std::size_t LignesParPage() const;

    QString TexteSelectionne() const;
    void ToutSelectionner();
    // Dans le presse-papiers, en texte simple.
    void Copier() const;
    // Le point de la vue (au milieu de la hauteur de la ligne) où se trouve cette place.
    QPointF PointDe(PositionTexte Position) const;
    // Le menu du clic droit ; ses actions visent cette vue.
    std::unique_ptr<QMenu> CreerMenu();
    // Les bords de la sélection, dans l'ordre du texte (confondus : le curseur seul).
    PositionTexte DebutSelection() const { return std::min(Ancre_, Curseur_); }
    PositionTexte FinSelection() const { return std::max(Ancre_, Curseur_); }
    // Sélectionne de Debut à Fin, le curseur à Fin, et fait défiler jusqu'à elle.
    void Selectionner(PositionTexte Debut, PositionTexte Fin);
    // La ligne sous ce point de la vue ; rien sous la dernière.
    std::optional<std::size_t> LigneSous(QPointF Point) const;

  signals:
    // Double clic sur une ligne, ou Entrée sur celle du curseur.
    void LigneActivee(std::size_t Ligne);

  protected:
    void paintEvent(QPaintEvent* Evenement) override;
    void resizeEvent(QResizeEvent* Evenement) override;
    void changeEvent(QEvent* Evenement) override;
    bool event(QEvent* Evenement) override;
    void keyPressEvent(QKeyEvent* Evenement) override;
    void mousePressEvent(QMouseEvent* Evenement) override;
    void mouseMoveEvent(QMouseEvent* Evenement) override;
    void mouseReleaseEvent(QMouseEvent* Evenement) override;
    void mouseDoubleClickEvent(QMouseEvent* Evenement) override;
    void contextMenuEvent(QContextMenuEvent* Evenement) override;
    void focusInEvent(QFocusEvent* Evenement) override;
    void focusOutEvent(QFocusEvent* Evenement) override;
    void timerEvent(QTimerEvent* Evenement) override;
    void scrollContentsBy(int Dx, int Dy) override;

  private:
    enum class Mouvement;

    int HauteurLigne() const;
    void MettreEnPage(QTextLayout& Mise) const;
    qreal AbscisseDe(PositionTexte Position) const;
    // Sur un caractère : celui que couvre le point ; sinon la place la plus proche.
    PositionTexte PositionSous(QPointF Point, bool SurCaractere = false) const;
    PositionTexte Deplacer(PositionTexte Position, Mouvement Sens) const;
    bool TraiterDeplacement(QKeyEvent* Evenement);
    void PlacerCurseur(PositionTexte Position, bool Etendre);
    void RendreVisible(PositionTexte Position);
    void RepartirDeLaPlusLongue();
    void ElargirA(qreal LargeurLigne);
    void MettreAJourBarres();
    void SuivreSouris(QPoint Point);
    void SelectionnerMot(PositionTexte Position);
    void SelectionnerLigne(std::size_t Ligne);
    void CopierDansSelectionX11() const;

    TexteIndexe Texte_;
    // La sélection va de l'ancre au curseur ; vide quand les deux se confondent.
    PositionTexte Ancre_;
    PositionTexte Curseur_;
    // Abscisse que les flèches haut et bas gardent d'une ligne à l'autre.
    qreal AbscisseVoulue_ = 0;
    // Plus grande largeur de ligne connue, en pixels sans les marges.
    qreal LargeurTexte_ = 0;
    bool SelectionALaSouris_ = false;
    QBasicTimer Defilement_;
    QBasicTimer TripleClic_;
    QPoint PointDoubleClic_;
};
