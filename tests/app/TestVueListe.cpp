// La vue de Memo1 : texte remplacé, lignes, sélection à la souris et au clavier, copie,
// défilement, surlignage, longues listes.
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QtTest>
#include <cstdio>
#include <memory>
#include <string>

#include "Suites.h"
#include "app/TexteIndexe.h"
#include "app/VueListe.h"

// Registering PositionTexte as a metatype lets it serve as a QTest data column through addColumn
// and QFETCH in the mouse and keyboard tests below.
Q_DECLARE_METATYPE(PositionTexte)

namespace {

// Three lines, each ending in CR LF, so the view holds four lines and the fourth is empty;
// "jusqu'à la ligne vide" selects down to position {3, 0}.
const std::string TroisLignes = "alpha\r\nbeta\r\ngamma\r\n";

// Une liste comme le moteur l'écrit : le dossier, puis une image par ligne.
std::string ListeDe(int Images) {
    // Each image line is 43 bytes: "  IMG_" plus seven digits, ".jpg ", a three-byte dash, then
    // the date, time and CR LF. The final CR LF leaves an empty last line, so N images give N + 2
    // lines, for example 1'000'002 for a million.
    std::string Texte = "[photos]\r\n";
    Texte.reserve(static_cast<std::size_t>(Images) * 48);
    // The 43-byte line and its terminating zero fit in 64 bytes as long as the number keeps seven
    // digits.
    char Ligne[64];
    for (int I = 0; I < Images; ++I) {
        std::snprintf(Ligne, sizeof Ligne, "  IMG_%07d.jpg — 30/05/2008 15:56:01\r\n", I);
        Texte += Ligne;
    }
    return Texte;
}

// The view is sized before it is shown, and the text is set before the window appears. False means
// the window was never exposed, which each caller checks with QVERIFY.
bool Montrer(VueListe& Vue, const std::string& Octets) {
    Vue.resize(400, 300);
    Vue.DefinirTexte(TexteIndexe(Octets));
    Vue.show();
    return QTest::qWaitForWindowExposed(&Vue);
}

// Un déplacement de la souris, bouton gauche tenu.
void Glisser(VueListe& Vue, QPointF Point) {
    // The move goes to the viewport, the same widget that QTest's press and release target. Its
    // button is NoButton while LeftButton is held, as for a real drag.
    QWidget* Zone = Vue.viewport();
    QMouseEvent Mouvement(QEvent::MouseMove, Point, Zone->mapToGlobal(Point), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Zone, &Mouvement);
}

QString LigneImage(int I) {
    // Padded to seven digits with '0', like %07d in ListeDe, and without CR LF, so it equals one
    // line of the view.
    return u"  IMG_%1.jpg — 30/05/2008 15:56:01"_qs.arg(I, 7, 10, QChar(u'0'));
}

// Reads what the last copy left on the system clipboard.
QString PressePapiers() { return QGuiApplication::clipboard()->text(); }

}  // namespace

// Each slot builds its own VueListe and checks what the user sees, selects and copies, often
// against a QPlainTextEdit given the same input. init runs before every slot and puts a marker on
// the clipboard, so a copy of nothing can be told apart from a copy that happened.
class TestVueListe : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // When a test expects an empty selection, the clipboard must still hold "témoin" afterwards.
    void init() { QGuiApplication::clipboard()->setText(u"témoin"_qs); }

    // Lignes counts the empty line that follows a final terminator, and Derniere is the last
    // line's text. For "a\r\rb\r\r\n", the terminators are CR, CR, CR and CR LF, giving four
    // breaks and five lines. Each invalid byte (0xFF, 0xFE, the lone trailing 0xC3) becomes one
    // U+FFFD.
    void texteRemplace_data() {
        QTest::addColumn<QByteArray>("Octets");
        QTest::addColumn<int>("Lignes");
        QTest::addColumn<QString>("Montre");
        QTest::addColumn<QString>("Derniere");
        QTest::newRow("vide") << QByteArray() << 1 << QString() << QString();
        QTest::newRow("liste du moteur")
            << QByteArray("[photos]\r\n  a.jpg \xE2\x80\x94 30/05/2008 15:56:01\r\n") << 3
            << u"[photos]\n  a.jpg — 30/05/2008 15:56:01\n"_qs << QString();
        QTest::newRow("sans fin de ligne") << QByteArray("a\r\nb") << 2 << u"a\nb"_qs << u"b"_qs;
        QTest::newRow("LF seuls") << QByteArray("a\nb\n") << 3 << u"a\nb\n"_qs << QString();
        QTest::newRow("CR seul") << QByteArray("a\rb\r\n") << 3 << u"a\nb\n"_qs << QString();
        QTest::newRow("CR final") << QByteArray("a\r") << 2 << u"a\n"_qs << QString();
        QTest::newRow("CR à la suite")
            << QByteArray("a\r\rb\r\r\n") << 5 << u"a\n\nb\n\n"_qs << QString();
        QTest::newRow("lignes vides") << QByteArray("\r\n\r\n") << 3 << u"\n\n"_qs << QString();
        QTest::newRow("octets invalides") << QByteArray("\xFF\xFE ok\r\n\xC3") << 2
                                          << u"\uFFFD\uFFFD ok\n\uFFFD"_qs << u"\uFFFD"_qs;
        QTest::newRow("U+FFFD du moteur")
            << QByteArray("  \xEF\xBF\xBD.jpg\r\n") << 2 << u"  \uFFFD.jpg\n"_qs << QString();
    }

    // Remplacé d'un coup : les lignes, le texte et sa copie sont ceux d'une zone de texte.
    void texteRemplace() {
        QFETCH(QByteArray, Octets);
        QFETCH(int, Lignes);
        QFETCH(QString, Montre);
        QFETCH(QString, Derniere);
        VueListe Vue;
        // Starting from a scrolled, fully selected 500-image list shows that replacing the text
        // resets the scroll position and the selection.
        QVERIFY(Montrer(Vue, ListeDe(500)));
        QTest::keyClick(&Vue, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(Vue.PremiereLigneVisible() > 0);

        Vue.DefinirTexte(TexteIndexe(Octets.toStdString()));

        QCOMPARE(Vue.NombreLignes(), static_cast<std::size_t>(Lignes));
        QCOMPARE(Vue.Texte(), Montre);
        // The last line is empty whenever the bytes end with a terminator.
        QCOMPARE(Vue.Lignes().Ligne(Vue.NombreLignes() - 1), Derniere);
        QCOMPARE(Vue.PremiereLigneVisible(), std::size_t{0});
        QCOMPARE(Vue.horizontalScrollBar()->value(), 0);
        QVERIFY(Vue.TexteSelectionne().isEmpty());
        // The reference decodes the same bytes as UTF-8, so line breaks and replacement characters
        // must agree with Qt's own plain-text handling.
        QPlainTextEdit Zone;
        Zone.setPlainText(QString::fromUtf8(Octets));
        QCOMPARE(Vue.Texte(), Zone.toPlainText());
        QCOMPARE(static_cast<int>(Vue.NombreLignes()), Zone.blockCount());
        // grab paints the view offscreen; a non-null image shows that painting the new text
        // succeeded.
        QVERIFY(!Vue.grab().isNull());

        QTest::keyClick(&Vue, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&Vue, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(Vue.TexteSelectionne(), Montre);
        // For the "vide" row, Ctrl+A selects nothing, so Ctrl+C leaves the marker in place.
        QCOMPARE(PressePapiers(), Montre.isEmpty() ? u"témoin"_qs : Montre);
    }

    void selectionALaSouris_data() {
        QTest::addColumn<QString>("Geste");
        QTest::addColumn<PositionTexte>("De");
        QTest::addColumn<PositionTexte>("A");
        QTest::addColumn<QString>("Attendu");
        QTest::newRow("glisser") << u"glisser"_qs << PositionTexte{0, 2} << PositionTexte{2, 3}
                                 << u"pha\nbeta\ngam"_qs;
        QTest::newRow("glisser vers le haut")
            << u"glisser"_qs << PositionTexte{2, 3} << PositionTexte{0, 2} << u"pha\nbeta\ngam"_qs;
        QTest::newRow("jusqu'à la ligne vide")
            << u"glisser"_qs << PositionTexte{1, 0} << PositionTexte{3, 0} << u"beta\ngamma\n"_qs;
        QTest::newRow("Maj+clic") << u"maj-clic"_qs << PositionTexte{0, 1} << PositionTexte{1, 2}
                                  << u"lpha\nbe"_qs;
        QTest::newRow("double-clic")
            << u"double-clic"_qs << PositionTexte{1, 1} << PositionTexte{1, 1} << u"beta"_qs;
        QTest::newRow("triple-clic")
            << u"triple-clic"_qs << PositionTexte{2, 1} << PositionTexte{2, 1} << u"gamma"_qs;
    }

    void selectionALaSouris() {
        QFETCH(QString, Geste);
        QFETCH(PositionTexte, De);
        QFETCH(PositionTexte, A);
        QFETCH(QString, Attendu);
        VueListe Vue;
        QVERIFY(Montrer(Vue, TroisLignes));
        QWidget* Zone = Vue.viewport();
        const QPoint Depart = Vue.PointDe(De).toPoint();
        const QPoint Arrivee = Vue.PointDe(A).toPoint();
        // Le double et le triple clic visent le milieu d'un caractère.
        const QPoint SurCaractere = Depart + QPoint(2, 0);

        if (Geste == u"glisser") {
            QTest::mousePress(Zone, Qt::LeftButton, Qt::NoModifier, Depart);
            // Passing through the midpoint first makes the drag deliver an intermediate move
            // instead of a single jump.
            Glisser(Vue, (Depart + Arrivee) / 2);
            Glisser(Vue, Arrivee);
            QTest::mouseRelease(Zone, Qt::LeftButton, Qt::NoModifier, Arrivee);
        } else if (Geste == u"maj-clic") {
            QTest::mouseClick(Zone, Qt::LeftButton, Qt::NoModifier, Depart);
            QTest::mouseClick(Zone, Qt::LeftButton, Qt::ShiftModifier, Arrivee);
        } else {
            QTest::mouseDClick(Zone, Qt::LeftButton, Qt::NoModifier, SurCaractere);
            // A click after a double click at the same point selects the whole line without its
            // break ("gamma").
            if (Geste == u"triple-clic") QTest::mouseClick(Zone, Qt::LeftButton, {}, SurCaractere);
        }

        QCOMPARE(Vue.TexteSelectionne(), Attendu);
        // The Copier slot is called directly here, while the keyboard tests go through Ctrl+C.
        Vue.Copier();
        QCOMPARE(PressePapiers(), Attendu);
    }

    void selectionAuClavier_data() {
        QTest::addColumn<PositionTexte>("De");
        QTest::addColumn<QTestEventList>("Touches");
        QTest::addColumn<QString>("Attendu");
        // Builds one key sequence per row that is replayed on both the reference editor and the
        // view.
        const auto Touches =
            [](std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> Liste) {
                QTestEventList Evenements;
                for (const auto& [Touche, Modifs] : Liste) Evenements.addKeyClick(Touche, Modifs);
                return Evenements;
            };
        const Qt::KeyboardModifiers Maj = Qt::ShiftModifier;
        const Qt::KeyboardModifiers CtrlMaj = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::newRow("Maj+Fin") << PositionTexte{1, 0} << Touches({{Qt::Key_End, Maj}})
                                 << u"beta"_qs;
        QTest::newRow("Maj+Droite deux fois")
            << PositionTexte{0, 0} << Touches({{Qt::Key_Right, Maj}, {Qt::Key_Right, Maj}})
            << u"al"_qs;
        QTest::newRow("Maj+Bas") << PositionTexte{0, 0} << Touches({{Qt::Key_Down, Maj}})
                                 << u"alpha\n"_qs;
        // Ce que la flèche garde est une abscisse : le texte attendu dépend de la police.
        QTest::newRow("Maj+Bas au milieu d'une ligne")
            << PositionTexte{0, 2} << Touches({{Qt::Key_Down, Maj}}) << QString();
        QTest::newRow("Maj+Bas puis Maj+Haut, depuis la fin d'une ligne")
            << PositionTexte{0, 5}
            << Touches({{Qt::Key_Down, Maj}, {Qt::Key_Down, Maj}, {Qt::Key_Up, Maj}}) << QString();
        QTest::newRow("Maj+Gauche au début d'une ligne")
            << PositionTexte{1, 0} << Touches({{Qt::Key_Left, Maj}}) << u"\n"_qs;
        QTest::newRow("Ctrl+Maj+Fin")
            << PositionTexte{1, 2} << Touches({{Qt::Key_End, CtrlMaj}}) << u"ta\ngamma\n"_qs;
        QTest::newRow("Ctrl+Maj+Début")
            << PositionTexte{1, 2} << Touches({{Qt::Key_Home, CtrlMaj}}) << u"alpha\nbe"_qs;
        QTest::newRow("Ctrl+Maj+Droite")
            << PositionTexte{0, 0} << Touches({{Qt::Key_Right, CtrlMaj}}) << u"alpha"_qs;
        // Down without Shift collapses the selection, so the copy leaves the marker.
        QTest::newRow("Bas sans Maj défait la sélection")
            << PositionTexte{0, 0} << Touches({{Qt::Key_Down, Maj}, {Qt::Key_Down, {}}})
            << QString();
        // Shift+End selects "alpha", and Right collapses it at its end without moving further.
        // Shift+Right then takes the break, not "b".
        QTest::newRow("Droite sans Maj, puis Maj+Droite")
            << PositionTexte{0, 0}
            << Touches({{Qt::Key_End, Maj}, {Qt::Key_Right, {}}, {Qt::Key_Right, Maj}}) << u"\n"_qs;
        QTest::newRow("Ctrl+A") << PositionTexte{1, 2}
                                << Touches({{Qt::Key_A, Qt::ControlModifier}})
                                << u"alpha\nbeta\ngamma\n"_qs;
    }

    // Depuis un clic, des touches ; Ctrl+C copie ce qu'elles ont sélectionné. Une zone de
    // texte de la même police, aux mêmes touches, sélectionne la même chose ; sans texte
    // attendu, elle seule le dit.
    void selectionAuClavier() {
        QFETCH(PositionTexte, De);
        QFETCH(QTestEventList, Touches);
        QFETCH(QString, Attendu);
        VueListe Vue;
        QVERIFY(Montrer(Vue, TroisLignes));
        QPlainTextEdit Zone;
        // Same font, read-only but selectable, and no wrapping, so vertical moves keep an x
        // position measured the same way as in the view.
        Zone.setFont(Vue.font());
        Zone.setReadOnly(true);
        Zone.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        Zone.setLineWrapMode(QPlainTextEdit::NoWrap);
        Zone.setPlainText(QString::fromStdString(TroisLignes));
        QTextCursor Curseur = Zone.textCursor();
        // The block's start offset plus the column gives the same place as PositionTexte De.
        Curseur.setPosition(
            Zone.document()->findBlockByNumber(static_cast<int>(De.Ligne)).position() +
            static_cast<int>(De.Colonne));
        Zone.setTextCursor(Curseur);
        Touches.simulate(&Zone);
        const QString SelonLaZone =
            Zone.textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
        if (Attendu.isNull()) Attendu = SelonLaZone;
        QCOMPARE(SelonLaZone, Attendu);
        // The click puts the view's caret at De before the keys are replayed.
        QTest::mouseClick(Vue.viewport(), Qt::LeftButton, {}, Vue.PointDe(De).toPoint());

        Touches.simulate(&Vue);
        QTest::keyClick(&Vue, Qt::Key_C, Qt::ControlModifier);

        QCOMPARE(Vue.TexteSelectionne(), Attendu);
        QCOMPARE(PressePapiers(), Attendu.isEmpty() ? u"témoin"_qs : Attendu);
    }

    void menuDuClicDroit() {
        VueListe Vue;
        QVERIFY(Montrer(Vue, TroisLignes));
        // Separators are dropped so index 0 is Copier and index 1 is Tout sélectionner.
        const auto Actions = [&Vue](const QMenu& Menu) {
            QList<QAction*> Liste;
            for (QAction* Action : Menu.actions())
                if (!Action->isSeparator()) Liste.append(Action);
            return Liste;
        };
        // Each menu reflects the state at the moment it is built: with no selection, Copier is
        // disabled. A second menu is therefore built after Tout sélectionner.
        const std::unique_ptr<QMenu> Avant = Vue.CreerMenu();
        const QList<QAction*> Premieres = Actions(*Avant);
        QCOMPARE(Premieres.size(), 2);
        // remove('&') strips the mnemonic marker before the label is compared.
        QCOMPARE(Premieres[0]->text().remove(u'&'), u"Copier"_qs);
        QCOMPARE(Premieres[1]->text().remove(u'&'), u"Tout sélectionner"_qs);
        QVERIFY(!Premieres[0]->isEnabled());

        Premieres[1]->trigger();
        const std::unique_ptr<QMenu> Apres = Vue.CreerMenu();
        QAction* Copier = Actions(*Apres)[0];
        QVERIFY(Copier->isEnabled());
        Copier->trigger();

        QCOMPARE(PressePapiers(), u"alpha\nbeta\ngamma\n"_qs);
    }

    void defilementAuClavier_data() {
        QTest::addColumn<QTestEventList>("Touches");
        // En pages (lignes entières visibles), plus des lignes.
        QTest::addColumn<int>("Pages");
        QTest::addColumn<int>("Lignes");
        QTestEventList Fin;
        Fin.addKeyClick(Qt::Key_End, Qt::ControlModifier);
        QTestEventList FinPuisDebut = Fin;
        FinPuisDebut.addKeyClick(Qt::Key_Home, Qt::ControlModifier);
        QTestEventList PageSuivante;
        PageSuivante.addKeyClick(Qt::Key_PageDown);
        QTestEventList DeuxPuisUne = PageSuivante;
        DeuxPuisUne.addKeyClick(Qt::Key_PageDown);
        DeuxPuisUne.addKeyClick(Qt::Key_PageUp);
        // -1 stands for the last page. "Page suivante" expects Page lines scrolled. Two pages down
        // and one up end one page down.
        QTest::newRow("Ctrl+Fin") << Fin << -1 << 0;
        QTest::newRow("Ctrl+Fin puis Ctrl+Début") << FinPuisDebut << 0 << 0;
        QTest::newRow("Page suivante") << PageSuivante << 1 << 0;
        QTest::newRow("deux pages suivantes, une précédente") << DeuxPuisUne << 1 << 0;
    }

    void defilementAuClavier() {
        QFETCH(QTestEventList, Touches);
        QFETCH(int, Pages);
        QFETCH(int, Lignes);
        VueListe Vue;
        QVERIFY(Montrer(Vue, ListeDe(1000)));
        const std::size_t N = Vue.NombreLignes();
        const std::size_t Page = Vue.LignesParPage();
        // A 300-pixel view is expected to show between 6 and 99 lines; outside that range the page
        // arithmetic below would prove little.
        QVERIFY(Page > 5 && Page < 100);

        Touches.simulate(&Vue);

        // -1 : la dernière page, la dernière ligne (vide) en bas.
        const std::size_t Attendue =
            Pages < 0 ? N - Page
                      : static_cast<std::size_t>(Pages) * Page + static_cast<std::size_t>(Lignes);
        QCOMPARE(Vue.PremiereLigneVisible(), Attendue);
        // The page's last line must lie inside the viewport, so LignesParPage counts only whole
        // lines.
        QVERIFY(Vue.viewport()->rect().contains(Vue.PointDe({Attendue + Page - 1, 0}).toPoint()));
        QVERIFY(!Vue.grab().isNull());
    }

    // Les flèches descendent d'une ligne à la fois ; la vue suit quand elles sortent du bas.
    void flechesSuiventLaLigne() {
        VueListe Vue;
        QVERIFY(Montrer(Vue, ListeDe(1000)));
        const std::size_t Page = Vue.LignesParPage();
        for (std::size_t I = 0; I < Page; ++I) QTest::keyClick(&Vue, Qt::Key_Down);
        QCOMPARE(Vue.PremiereLigneVisible(), std::size_t{1});
        QTest::keyClick(&Vue, Qt::Key_Down, Qt::ShiftModifier);
        // La ligne Page est l'image Page - 1 : la première ligne est celle du dossier.
        QCOMPARE(Vue.TexteSelectionne(), LigneImage(static_cast<int>(Page) - 1) + u'\n');
    }

    void molette() {
        VueListe Vue;
        QVERIFY(Montrer(Vue, ListeDe(1000)));
        QWidget* Zone = Vue.viewport();
        const QPointF Milieu = Zone->rect().center();
        // A delta of -120 is one notch toward the user, which should scroll down by
        // wheelScrollLines lines.
        QWheelEvent Molette(Milieu, Zone->mapToGlobal(Milieu), QPoint(), QPoint(0, -120),
                            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(Zone, &Molette);
        QCOMPARE(Vue.PremiereLigneVisible(),
                 static_cast<std::size_t>(QApplication::wheelScrollLines()));
    }

    void focusAuClic() {
        QWidget Fenetre;
        auto* Saisie = new QLineEdit(&Fenetre);
        auto* Vue = new VueListe(&Fenetre);
        auto* Disposition = new QVBoxLayout(&Fenetre);
        Disposition->addWidget(Saisie);
        Disposition->addWidget(Vue);
        Vue->DefinirTexte(TexteIndexe(TroisLignes));
        Fenetre.resize(400, 300);
        Fenetre.show();
        QVERIFY(QTest::qWaitForWindowActive(&Fenetre));
        // Focus starts on the line edit, so the check after the click shows that clicking the
        // viewport gives focus to the view.
        Saisie->setFocus();
        QCOMPARE(QApplication::focusWidget(), Saisie);

        QTest::mouseClick(Vue->viewport(), Qt::LeftButton, {}, Vue->PointDe({1, 1}).toPoint());

        QCOMPARE(QApplication::focusWidget(), Vue);
    }

    // La sélection se peint aux couleurs de surlignage de la palette, et elles seules.
    void surlignageAuxCouleursDeLaPalette() {
        VueListe Vue;
        // Colors found nowhere else in the view are set before it is shown, so counting matching
        // pixels identifies the selection.
        QPalette Palette = Vue.palette();
        const QColor Rouge(255, 0, 0);
        Palette.setColor(QPalette::Highlight, Rouge);
        Palette.setColor(QPalette::HighlightedText, QColor(0, 255, 0));
        Vue.setPalette(Palette);
        QVERIFY(Montrer(Vue, TroisLignes));
        const auto PixelsDe = [&Vue](const QColor& Couleur) {
            const QImage Image = Vue.viewport()->grab().toImage();
            // The grabbed image is in device pixels, so the line's y is scaled by
            // devicePixelRatio.
            const int Y = qRound(Vue.PointDe({0, 0}).y() * Image.devicePixelRatio());
            int Nombre = 0;
            for (int X = 0; X < Image.width(); ++X) Nombre += Image.pixelColor(X, Y) == Couleur;
            return Nombre;
        };
        QCOMPARE(PixelsDe(Rouge), 0);

        Vue.ToutSelectionner();

        QVERIFY(PixelsDe(Rouge) > 10);
        QVERIFY(PixelsDe(QColor(0, 255, 0)) > 0);
    }

    // La plus longue ligne en octets donne la barre de départ ; une ligne peinte plus large
    // l'allonge.
    void barreHorizontale() {
        VueListe Vue;
        const std::string Longue(400, 'i');
        const std::string Large(300, 'W');
        QVERIFY(Montrer(Vue, Longue + "\r\n" + Large + "\r\n"));
        const QFontMetricsF Metriques(Vue.font(), Vue.viewport());
        const auto Borne = [&Vue, &Metriques](const std::string& Ligne) {
            // The horizontal scroll needed to bring a line's end into view is its width minus the
            // viewport width.
            return Metriques.horizontalAdvance(QString::fromStdString(Ligne)) -
                   Vue.viewport()->width();
        };
        QVERIFY(Metriques.horizontalAdvance(QString::fromStdString(Large)) >
                Metriques.horizontalAdvance(QString::fromStdString(Longue)));
        // Before any paint, the scroll range covers the longest line in bytes but not the wider
        // one.
        Vue.DefinirTexte(TexteIndexe(Longue + "\r\n" + Large + "\r\n"));
        QVERIFY(Vue.horizontalScrollBar()->maximum() >= Borne(Longue));
        QVERIFY(Vue.horizontalScrollBar()->maximum() < Borne(Large));

        // Painting measures the 'W' line, and the scroll range must grow to cover it.
        Vue.grab();
        QVERIFY(Vue.horizontalScrollBar()->maximum() >= Borne(Large));

        QTest::mouseClick(Vue.viewport(), Qt::LeftButton, {}, Vue.PointDe({1, 0}).toPoint());
        QTest::keyClick(&Vue, Qt::Key_End);
        QVERIFY(Vue.horizontalScrollBar()->value() > 0);
        QVERIFY(Vue.viewport()->rect().contains(Vue.PointDe({1, 300}).toPoint()));
    }

    void millionDeLignes() {
        std::string Liste = ListeDe(1'000'000);
        // The size is taken before the string is moved into TexteIndexe.
        const std::size_t Taille = Liste.size();
        VueListe Vue;
        Vue.resize(400, 300);
        Vue.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Vue));

        Vue.DefinirTexte(TexteIndexe(std::move(Liste)));

        QCOMPARE(Vue.NombreLignes(), std::size_t{1'000'002});
        QCOMPARE(Vue.Lignes().Ligne(500'001), LigneImage(500'000));
        QVERIFY(!Vue.grab().isNull());
        QTest::keyClick(&Vue, Qt::Key_End, Qt::ControlModifier);
        // Ctrl+End puts the empty last line at the bottom of the last page.
        QCOMPARE(Vue.PremiereLigneVisible(), Vue.NombreLignes() - Vue.LignesParPage());
        QVERIFY(!Vue.grab().isNull());
        // From the end of the text, Shift+Left selects the break before the empty last line.
        QTest::keyClick(&Vue, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(Vue.TexteSelectionne(), u"\n"_qs);
        QTest::keyClick(&Vue, Qt::Key_Home, Qt::ShiftModifier);
        QCOMPARE(Vue.TexteSelectionne(), LigneImage(999'999) + u'\n');
        // Chaque CR LF devient LF ; le tiret long fait trois octets et un caractère.
        QCOMPARE(static_cast<std::size_t>(Vue.Texte().size()), Taille - 1'000'001 - 2 * 1'000'000);
    }
};

// Returned as a plain QObject so the suite runner can pass it to QTest::qExec alongside the other
// suites.
std::unique_ptr<QObject> CreerTestVueListe() { return std::make_unique<TestVueListe>(); }

#include "TestVueListe.moc"
