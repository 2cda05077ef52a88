// La fenêtre telle qu'elle se montre : places, tailles, textes, dialogues, icône,
// textes de Qt en français, séparateurs repris au changement de locale.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QtTest>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Essais.h"
#include "Suites.h"
#include "app/BarreRecherche.h"
#include "app/SelecteurDossier.h"
#include "app/TitreApplication.h"
#include "app/Unit1.h"
#include "app/VueListe.h"
#include "catalogue/dates/ParametresFormat.h"
#include "catalogue/systeme/SeparateursLocale.h"

using namespace essais;

// Checks the main window as it appears on screen: fixed pixel places and sizes of Panel1, Memo1,
// the title label, the two command buttons and the four checkboxes, the tab order, the minimum
// size with and without the search bar, the read-only list, dialog settings, icon sizes and
// version, message box width, French Qt texts and locale separators. Most slots build their own
// Temoin and a TForm1 wired to it through InteractionsDe, so window interactions go to the witness
// rather than to real dialogs. Slots that compare geometry show the window and wait for it to be
// exposed first, because sizes are only final once it is on screen.
class TestDisposition : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Exact pixel rectangles are compared, so this holds only at the screen scale the slot name
    // gives; the 153-pixel panel plus the 508-pixel list exactly fill the 661-pixel window height.
    void placesEtTaillesA96ppp() {
        Temoin T;
        TForm1 Fenetre(InteractionsDe(T));
        Fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Fenetre));

        const QString Titre = u"Clicharbre 2.0 — catalogue de photos"_qs;
        QCOMPARE(Fenetre.windowTitle(), Titre);
        QCOMPARE(Fenetre.Label1->text(), Titre);
        QCOMPARE(Fenetre.size(), QSize(1100, 661));
        QCOMPARE(Fenetre.Panel1->geometry(), QRect(0, 0, 1100, 153));
        QCOMPARE(Fenetre.Memo1->geometry(), QRect(0, 153, 1100, 508));
        QCOMPARE(Fenetre.Label1->pos(), QPoint(72, 24));
        QCOMPARE(Fenetre.Button1->geometry(), QRect(672, 40, 129, 81));
        QCOMPARE(Fenetre.Button2->geometry(), QRect(888, 40, 137, 81));
        QCOMPARE(Fenetre.Button1->text(), u"Ouvrir un dossier"_qs);
        QCOMPARE(Fenetre.Button2->text(), u"Enregistrer en CSV"_qs);
        QCOMPARE(Fenetre.font().pointSize(), 9);
        QCOMPARE(Fenetre.Label1->font().pointSize(), 20);
        // A label narrower than its size hint would clip the title, and its right edge must stay
        // left of Button1 at x 672.
        QVERIFY(Fenetre.Label1->width() >= Fenetre.Label1->sizeHint().width());
        QVERIFY(Fenetre.Label1->geometry().right() < Fenetre.Button1->x());
        // availableGeometry leaves out desktop panels, so the window is expected to be centred in
        // the usable area, within a Manhattan distance of 10 pixels.
        const QRect Zone = Fenetre.screen()->availableGeometry();
        // Le cadre que la plateforme ajoute décale un peu la zone client.
        QVERIFY((Fenetre.geometry().center() - Zone.center()).manhattanLength() <= 10);
        // With no scan running, the cancel button and the progress line stay hidden.
        QVERIFY(!Fenetre.BoutonAnnuler->isVisible());
        QVERIFY(!Fenetre.LigneProgression->isVisible());
    }

    // Les cases tiennent dans le panneau, entières, sans rien couvrir ni déplacer, ni se
    // couvrir l'une l'autre ; décochées au premier lancement.
    void casesALaPlaceLibre() {
        // Saved settings would restore the checkboxes from an earlier run, so they are cleared to
        // get the first-launch state where every box is unchecked.
        QSettings(QStringLiteral("clicharbre"), QStringLiteral("clicharbre")).clear();
        Temoin T;
        TForm1 Fenetre(InteractionsDe(T));
        Fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Fenetre));
        const QStringList Textes = {u"Tous les formats d'image"_qs, u"Vidéos"_qs,
                                    u"Dates des fichiers annexes et des noms"_qs,
                                    u"Colonne «\u00A0Source\u00A0»"_qs};
        // The loop pairs Cases() with Textes by index, so Cases() must return the boxes in this
        // exact panel order.
        const std::array<QCheckBox*, 4> Cases = Fenetre.Cases();
        QCOMPARE(Cases[0], Fenetre.CaseTousFormats);
        QCOMPARE(Cases[1], Fenetre.CaseVideos);
        QCOMPARE(Cases[2], Fenetre.CaseAnnexes);
        QCOMPARE(Cases[3], Fenetre.CaseSource);
        for (std::size_t I = 0; I < Cases.size(); ++I) {
            const QCheckBox& Case = *Cases[I];
            QCOMPARE(Case.text(), Textes[static_cast<qsizetype>(I)]);
            QVERIFY(Case.isVisible() && Case.isEnabled() && !Case.isChecked());
            QCOMPARE(Case.parentWidget(), Fenetre.Panel1);
            // Un texte plus large que sa case serait coupé.
            QVERIFY2(Case.width() >= Case.sizeHint().width(), qPrintable(Case.text()));
            QVERIFY2(Case.height() >= Case.sizeHint().height(), qPrintable(Case.text()));
            QVERIFY2(Fenetre.Panel1->contentsRect().contains(Case.geometry()),
                     qPrintable(Case.text()));
            // Only the boxes after the current one are added, so each pair of boxes is tested
            // once; for I = 1, box 1 is checked against boxes 2 and 3 plus the five other widgets.
            std::vector<const QWidget*> Voisins = {Fenetre.Label1, Fenetre.LigneProgression,
                                                   Fenetre.BoutonAnnuler, Fenetre.Button1,
                                                   Fenetre.Button2};
            Voisins.insert(Voisins.end(), Cases.begin() + static_cast<std::ptrdiff_t>(I) + 1,
                           Cases.end());
            for (const QWidget* Autre : Voisins)
                QVERIFY2(!Case.geometry().intersects(Autre->geometry()),
                         qPrintable(Case.text() + u" / "_qs + Autre->metaObject()->className() +
                                    u" "_qs + Autre->property("text").toString()));
        }
        // Adding the boxes must not move the label or buttons; the progress line sits under the
        // label at y 96, and the cancel button sits between it and Button1.
        QCOMPARE(Fenetre.Label1->pos(), QPoint(72, 24));
        QCOMPARE(Fenetre.Button1->geometry(), QRect(672, 40, 129, 81));
        QCOMPARE(Fenetre.Button2->geometry(), QRect(888, 40, 137, 81));
        QCOMPARE(Fenetre.LigneProgression->geometry(), QRect(72, 96, 440, 24));
        QCOMPARE(Fenetre.BoutonAnnuler->geometry(), QRect(520, 88, 113, 41));
    }

    // La tabulation va de la liste aux cases, dans l'ordre du panneau, puis aux deux
    // commandes.
    void ordreDeTabulation() {
        Temoin T;
        TForm1 Fenetre(InteractionsDe(T));
        const QList<QWidget*> Attendu = {
            Fenetre.Memo1,      Fenetre.CaseTousFormats, Fenetre.CaseVideos, Fenetre.CaseAnnexes,
            Fenetre.CaseSource, Fenetre.Button1,         Fenetre.Button2};
        // The focus chain is circular, so walking from Memo1 ends when it comes back to Memo1;
        // widgets outside Attendu are skipped, so other focusable children do not affect the
        // order.
        QList<QWidget*> Vu = {Fenetre.Memo1};
        for (QWidget* W = Fenetre.Memo1->nextInFocusChain(); W != Fenetre.Memo1;
             W = W->nextInFocusChain())
            if (Attendu.contains(W)) Vu.append(W);
        QCOMPARE(Vu, Attendu);
    }

    // À sa taille la plus petite, la fenêtre montre encore les deux commandes et les cases
    // entières ; sa taille par défaut n'est pas en dessous.
    void tailleMinimaleGardeCommandesEtCases() {
        Temoin T;
        TForm1 Fenetre(InteractionsDe(T));
        Fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Fenetre));
        const QSize Minimale = Fenetre.minimumSize();
        // A minimum height greater than the panel height guarantees that some of the list remains
        // visible.
        QVERIFY(Minimale.width() > 0 && Minimale.height() > Fenetre.Panel1->height());
        QVERIFY(Minimale.width() <= 1100 && Minimale.height() <= 661);
        // Asking for 1×1 is clamped to the minimum size; QTRY_COMPARE waits because the window
        // system applies the resize asynchronously.
        Fenetre.resize(1, 1);
        QTRY_COMPARE(Fenetre.size(), Minimale);
        QList<const QWidget*> Visibles = {Fenetre.Button1, Fenetre.Button2};
        for (const QCheckBox* Case : Fenetre.Cases()) Visibles.append(Case);
        for (const QWidget* W : Visibles) {
            // mapTo gives each widget's origin in window coordinates, so widgets nested in Panel1
            // or in the search bar are tested against the window's own rectangle.
            const QRect Place(W->mapTo(&Fenetre, QPoint(0, 0)), W->size());
            QVERIFY2(Fenetre.rect().contains(Place), qPrintable(W->property("text").toString()));
        }
        QVERIFY(Fenetre.Memo1->height() > 0);
    }

    // La barre de recherche ouverte, à la taille la plus petite : elle se voit entière, avec
    // les commandes, les cases et un peu de la liste.
    void tailleMinimaleAvecLaBarreDeRecherche() {
        Temoin T;
        TForm1 Fenetre(InteractionsDe(T));
        Fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Fenetre));
        // The search bar is opened before shrinking, so the minimum size must also make room for
        // it.
        Fenetre.Recherche->Ouvrir();
        Fenetre.resize(1, 1);
        QTRY_COMPARE(Fenetre.size(), Fenetre.minimumSize());
        QVERIFY(Fenetre.minimumSize().width() <= 1100 && Fenetre.minimumSize().height() <= 661);
        QList<const QWidget*> Visibles = {Fenetre.Button1,
                                          Fenetre.Button2,
                                          Fenetre.Recherche->Champ,
                                          Fenetre.Recherche->BoutonPrecedent,
                                          Fenetre.Recherche->BoutonSuivant,
                                          Fenetre.Recherche->BoutonFermer};
        for (const QCheckBox* Case : Fenetre.Cases()) Visibles.append(Case);
        for (const QWidget* W : Visibles) {
            const QRect Place(W->mapTo(&Fenetre, QPoint(0, 0)), W->size());
            QVERIFY2(Fenetre.rect().contains(Place), W->metaObject()->className());
            // A widget narrower than its minimumSizeHint would show a truncated field or button.
            QVERIFY(W->width() >= W->minimumSizeHint().width());
        }
        QVERIFY(Fenetre.Memo1->height() > 0);
        // The bar lies below the list: the list's bottom edge must be above the bar's top edge.
        QVERIFY(Fenetre.Memo1->geometry().bottom() < Fenetre.Recherche->geometry().top());
    }

    void memo1EnLectureSeule() {
        Temoin T;
        TForm1 Fenetre(InteractionsDe(T));
        VueListe& Memo = *Fenetre.Memo1;
        QVERIFY(Memo.Texte().isEmpty());
        // Both scroll bars are always shown, even when the content fits.
        QCOMPARE(Memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(Memo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(Memo.font(), Fenetre.font());
        Fenetre.show();
        QVERIFY(QTest::qWaitForWindowActive(&Fenetre));
        // Memo1 receives focus when the window opens, so the typed keys below reach it.
        QCOMPARE(QApplication::focusWidget(), Fenetre.Memo1);
        QTest::keyClicks(Fenetre.Memo1, u"xyz"_qs);
        QVERIFY(Memo.Texte().isEmpty());

        // Avec un texte : les touches d'édition n'y changent rien, Maj+flèches sélectionnent.
        Memo.DefinirTexte(TexteIndexe("abc\r\n"));
        for (const QKeySequence& Touche :
             {QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::Key_Delete),
              QKeySequence(Qt::Key_Return), QKeySequence(QKeySequence::Paste),
              QKeySequence(QKeySequence::Cut), QKeySequence(Qt::Key_X)})
            QTest::keySequence(&Memo, Touche);
        // Backspace, Delete, Return, paste, cut and a letter all leave the content unchanged.
        QCOMPARE(Memo.Texte(), u"abc\n"_qs);
        QTest::keyClick(&Memo, Qt::Key_Home);
        QTest::keyClick(&Memo, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(Memo.TexteSelectionne(), u"abc"_qs);

        // Les lignes ne se replient pas : une ligne plus large que la vue la fait défiler.
        Memo.DefinirTexte(TexteIndexe(std::string(1000, 'x') + "\r\n"));
        // 1000 characters followed by one CRLF give two lines: the long one and the empty line
        // after it.
        QCOMPARE(Memo.NombreLignes(), std::size_t{2});
        QVERIFY(Memo.horizontalScrollBar()->maximum() > 0);
    }

    void redimensionnement() {
        Temoin T;
        TForm1 Fenetre(InteractionsDe(T));
        Fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Fenetre));

        // Only the list takes up the extra space: 900 − 153 = 747 high, while the panel keeps its
        // 153 and the buttons keep their fixed positions rather than following the right edge.
        Fenetre.resize(1400, 900);

        QTRY_COMPARE(Fenetre.Panel1->geometry(), QRect(0, 0, 1400, 153));
        QTRY_COMPARE(Fenetre.Memo1->geometry(), QRect(0, 153, 1400, 747));
        QCOMPARE(Fenetre.Label1->pos(), QPoint(72, 24));
        QCOMPARE(Fenetre.Button1->geometry(), QRect(672, 40, 129, 81));
        QCOMPARE(Fenetre.Button2->geometry(), QRect(888, 40, 137, 81));
    }

    void reglagesDesDialogues() {
        Temoin T;
        TForm1 Fenetre(InteractionsDe(T));
        QFileDialog& Enregistrer = *Fenetre.SaveDialog1;
        QCOMPARE(Enregistrer.acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(Enregistrer.nameFilters(), QStringList{u"Fichier CSV (*.csv)"_qs});
        QCOMPARE(Enregistrer.defaultSuffix(), u"csv"_qs);
        // Qt demande avant de remplacer un fichier qui existe.
        QVERIFY(!Enregistrer.testOption(QFileDialog::DontConfirmOverwrite));
        // Les dialogues de Qt, dont les textes viennent de sa traduction française.
        QVERIFY(Enregistrer.testOption(QFileDialog::DontUseNativeDialog));
        QVERIFY(Fenetre.FileOpenDialog1->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(Fenetre.FileOpenDialog1->acceptMode(), QFileDialog::AcceptOpen);
    }

    void iconeEtVersion() {
        Temoin T;
        TForm1 Fenetre(InteractionsDe(T));
        // The icon must provide every listed square size, from 16 to 256.
        const QList<QSize> Tailles = Fenetre.windowIcon().availableSizes();
        for (const int Cote : {16, 24, 32, 48, 64, 128, 256})
            QVERIFY2(Tailles.contains(QSize(Cote, Cote)), qPrintable(QString::number(Cote)));
        // La version de debian/changelog, lue par CMake.
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral(CLICHARBRE_VERSION));
    }

    // « Enregistré ! » seul ferait une boîte plus étroite que sa légende, que le gestionnaire
    // de fenêtres couperait : la boîte laisse la place de la légende en gras et de trois
    // boutons de barre de titre.
    void boiteAssezLargePourSaLegende() {
        // AfficherMessage blocks in the box's modal loop, so a zero-delay timer queued before it
        // runs inside that loop, reads the box's width and title, then accepts it; if no modal box
        // is active, Largeur stays 0 and the check below fails.
        int Largeur = 0;
        QString Legende;
        QTimer::singleShot(0, [&] {
            auto* Boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (Boite == nullptr) return;
            Largeur = Boite->width();
            Legende = Boite->windowTitle();
            Boite->accept();
        });
        InteractionsReelles().AfficherMessage(nullptr, TitreApplication(), u"Enregistré !"_qs,
                                              QMessageBox::NoIcon);
        QCOMPARE(Legende, TitreApplication());
        QFont Gras = QApplication::font();
        Gras.setBold(true);
        // If the bold title measures 300 pixels, the box must be at least 300 + 3 × 24 = 372
        // pixels wide.
        QVERIFY2(Largeur >= QFontMetrics(Gras).horizontalAdvance(Legende) + 3 * 24,
                 qPrintable(QString::number(Largeur)));
    }

    void textesDeQtEnFrancais() {
        QDialogButtonBox Boutons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        // The ampersand marks the keyboard shortcut, so it is removed before comparing with the
        // French text.
        QCOMPARE(Boutons.button(QDialogButtonBox::Cancel)->text().remove(u'&'), u"Annuler"_qs);
        Temoin T;
        TForm1 Fenetre(InteractionsDe(T));
        QCOMPARE(Fenetre.SaveDialog1->windowTitle(), u"Enregistrer sous"_qs);
    }

    void changementDeLocaleRelitLesSeparateurs() {
        Temoin T;
        TForm1 Fenetre(InteractionsDe(T));
        // The expected separators are read for the time locale before the global ones are
        // replaced.
        const catalogue::ParametresFormat Locale =
            catalogue::ParametresDeLocale(catalogue::NomLocaleHeure());
        // Setting both fields to "#" makes the current parameters differ from the locale's, so the
        // final check cannot pass unless the event actually reloads them.
        catalogue::DefinirParametresFormat({"#", "#"});
        QVERIFY(!(catalogue::LireParametresFormat() == Locale));

        QEvent Changement(QEvent::LocaleChange);
        // A LocaleChange event sent to the window must restore the locale's separators.
        QCoreApplication::sendEvent(&Fenetre, &Changement);

        QVERIFY(catalogue::LireParametresFormat() == Locale);
    }
};

// Returns the test object as a unique_ptr, so the caller that runs it owns it.
std::unique_ptr<QObject> CreerTestDisposition() { return std::make_unique<TestDisposition>(); }

#include "TestDisposition.moc"
