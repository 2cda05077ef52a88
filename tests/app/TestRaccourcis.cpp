// Les touches de la fenêtre (Ctrl+O, Ctrl+S, Ctrl+Q, F5) et la recherche dans Memo1 (Ctrl+F,
// F3, Maj+F3), comme au clavier.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Essais.h"
#include "Suites.h"
#include "app/BarreRecherche.h"
#include "app/RechercheTexte.h"
#include "app/Unit1.h"
#include "app/VueListe.h"

using namespace essais;

// Registration lets both types sit in QTest data columns.
Q_DECLARE_METATYPE(PositionTexte)
Q_DECLARE_METATYPE(SensRecherche)

namespace {

// Une liste connue d'avance, pour savoir où tombe chaque correspondance.
const char* const ListeConnue =
    "Racine\r\n"
    "    Plage.jpg — 01/02/2020 10:00:00\r\n"
    "    plage-2.JPG — date inconnue\r\n"
    "  Été\r\n"
    "    été.jpg — 03/04/2021 11:00:00\r\n";

// The returned lister ignores its folder, options and progress, and always yields the fixed list
// above, so match positions are known in advance.
ListeurImages ListeurConnu() {
    return [](const std::string&, const catalogue::OptionsCatalogue&,
              const catalogue::SuiviCatalogue*) {
        catalogue::TextesCatalogue Textes;
        Textes.TXT = ListeConnue;
        using namespace std::string_view_literals;
        // The sv literal keeps the embedded NUL separators, which a plain char pointer would cut
        // at the first one.
        Textes.Entrees = "/\0Plage.jpg\0plage-2.JPG\0Été/\0été.jpg\0"sv;
        return Textes;
    };
}

// Returns false when a check failed while the key was being handled, so the caller's QVERIFY stops
// the test at that point.
bool Presser(QWidget& Cible, Qt::Key Touche, Qt::KeyboardModifiers Modificateurs = {}) {
    QTest::keyClick(&Cible, Touche, Modificateurs);
    return !QTest::currentTestFailed();
}

}  // namespace

class TestRaccourcis : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // CSVGlobal is emptied before each test so nothing saved by an earlier one carries over.
    void init() { CSVGlobal.clear(); }

    // Ctrl+O ouvre le sélecteur et catalogue, comme « Ouvrir un dossier » ; pendant un
    // parcours, rien.
    void ctrlOOuvreUnDossier() {
        FenetreEssai E;
        TForm1& Fenetre = *E.Fenetre;
        QVERIFY(E.Montrer(FenetreEssai::Attente::Active));
        // The spy is attached before the key press so the end signal cannot be missed.
        QSignalSpy Fin(&Fenetre, &TForm1::FinParcours);
        QVERIFY(Presser(Fenetre, Qt::Key_O, Qt::ControlModifier));
        // The first Ctrl+O shows the folder dialog once, and the walk it starts lists soleil.jpg.
        QCOMPARE(E.T.DialoguesDossier.size(), 1);
        QVERIFY(Fin.wait(60000));
        QCOMPARE(E.T.Parcours.load(), 1);
        QVERIFY(Fenetre.Memo1->Texte().contains(u"soleil.jpg"_qs));

        QVERIFY(E.LancerRetenu());
        QVERIFY(Presser(Fenetre, Qt::Key_O, Qt::ControlModifier));
        QCOMPARE(E.T.DialoguesDossier.size(), 2);
        // The held walk is cancelled and awaited, so none outlives the window.
        Fenetre.Annuler();
        QTRY_VERIFY(!Fenetre.ParcoursEnCours());
    }

    // Ctrl+S enregistre seulement quand « Enregistrer en CSV » le peut.
    void ctrlSEnregistreQuandLeBoutonLePermet() {
        QTemporaryDir Sortie;
        FenetreEssai E;
        TForm1& Fenetre = *E.Fenetre;
        E.T.Fichier = Sortie.filePath(u"a.csv"_qs);
        QVERIFY(E.Montrer(FenetreEssai::Attente::Active));
        // Before any walk, Ctrl+S opens no file dialog.
        QVERIFY(Presser(Fenetre, Qt::Key_S, Qt::ControlModifier));
        QVERIFY(E.T.DialoguesFichier.isEmpty());

        QVERIFY(ParcourirEtAttendre(Fenetre));
        QVERIFY(Presser(Fenetre, Qt::Key_S, Qt::ControlModifier));
        // After a walk, Ctrl+S opens one file dialog, the file is written and one message is
        // shown.
        QCOMPARE(E.T.DialoguesFichier.size(), 1);
        QVERIFY(QFile::exists(*E.T.Fichier));
        QCOMPARE(E.T.Messages.size(), 1);

        QVERIFY(E.LancerRetenu());
        QVERIFY(Presser(Fenetre, Qt::Key_S, Qt::ControlModifier));
        // During a held walk the file dialog count stays at 1.
        QCOMPARE(E.T.DialoguesFichier.size(), 1);
        Fenetre.Annuler();
        QTRY_VERIFY(!Fenetre.ParcoursEnCours());
    }

    // Ctrl+Q ferme la fenêtre, et arrête d'abord un parcours en cours.
    void ctrlQFermeLaFenetre_data() {
        QTest::addColumn<bool>("PendantUnParcours");
        QTest::newRow("au repos") << false;
        QTest::newRow("pendant un parcours") << true;
    }

    void ctrlQFermeLaFenetre() {
        QFETCH(bool, PendantUnParcours);
        FenetreEssai E;
        TForm1& Fenetre = *E.Fenetre;
        QVERIFY(E.Montrer(FenetreEssai::Attente::Active));
        if (PendantUnParcours) QVERIFY(E.LancerRetenu());
        QVERIFY(Presser(Fenetre, Qt::Key_Q, Qt::ControlModifier));
        // Both rows expect the window hidden and no walk left running. ArreteParLeMoteur matches
        // whether a walk was running when the key came.
        QVERIFY(!Fenetre.isVisible());
        QVERIFY(!Fenetre.ParcoursEnCours());
        QCOMPARE(E.Etat->ArreteParLeMoteur.load(), PendantUnParcours);
        QVERIFY(E.T.Messages.isEmpty());
    }

    // F5 catalogue de nouveau le dossier montré, sans sélecteur, même si l'arbre a changé ;
    // rien avant un premier catalogue, ni pendant un parcours.
    void f5CatalogueDeNouveauLeMemeDossier() {
        FenetreEssai E;
        TForm1& Fenetre = *E.Fenetre;
        QVERIFY(E.Montrer(FenetreEssai::Attente::Active));
        // Before a first catalogue, F5 starts no walk and opens no dialog.
        QVERIFY(Presser(Fenetre, Qt::Key_F5));
        QVERIFY(!Fenetre.ParcoursEnCours());
        QCOMPARE(E.T.Parcours.load(), 0);
        QVERIFY(E.T.DialoguesDossier.isEmpty());

        QVERIFY(ParcourirEtAttendre(Fenetre));
        QVERIFY(!Fenetre.Memo1->Texte().contains(u"nouvelle.jpg"_qs));
        // A new file appears in the tree and the dialog's answer is changed to another directory.
        // F5 should still rescan the original root and see the new file.
        QFile Nouvelle(E.Racine.filePath(u"vide/nouvelle.jpg"_qs));
        QVERIFY(Nouvelle.open(QIODevice::WriteOnly));
        Nouvelle.close();
        QTemporaryDir Autre;
        E.T.Dossier = Autre.path();
        QSignalSpy Fin(&Fenetre, &TForm1::FinParcours);
        QVERIFY(Presser(Fenetre, Qt::Key_F5));
        QVERIFY(Fin.wait(60000));
        QCOMPARE(E.T.Parcours.load(), 2);
        QCOMPARE(E.T.DialoguesDossier.size(), 1);
        QVERIFY(Fenetre.Memo1->Texte().contains(u"nouvelle.jpg"_qs));
        QCOMPARE(Fenetre.CheminDeLaLigne(0), QFile::encodeName(E.Racine.path()).toStdString());

        QVERIFY(E.LancerRetenu());
        QVERIFY(Presser(Fenetre, Qt::Key_F5));
        QCOMPARE(E.T.Parcours.load(), 3);
        // The held walk is cancelled and awaited before the window goes away.
        Fenetre.Annuler();
        QTRY_VERIFY(!Fenetre.ParcoursEnCours());
    }

    // La recherche elle-même : casse ignorée, accents compris, reprise à l'autre bout.
    void chercherDansLaListe_data() {
        // Positions are {line, column} in the fixed list, counted in QChar, so "é" counts as one
        // column.
        QTest::addColumn<QString>("Motif");
        QTest::addColumn<PositionTexte>("Depuis");
        QTest::addColumn<SensRecherche>("Sens");
        QTest::addColumn<bool>("Trouve");
        QTest::addColumn<PositionTexte>("Debut");
        const auto S = SensRecherche::Suivant;
        const auto P = SensRecherche::Precedent;
        QTest::newRow("dès le départ")
            << u"racine"_qs << PositionTexte{0, 0} << S << true << PositionTexte{0, 0};
        QTest::newRow("casse ignorée")
            << u"JPG"_qs << PositionTexte{0, 0} << S << true << PositionTexte{1, 10};
        QTest::newRow("la suivante")
            << u"jpg"_qs << PositionTexte{1, 11} << S << true << PositionTexte{2, 12};
        QTest::newRow("accents, casse ignorée")
            << u"ÉTÉ.JPG"_qs << PositionTexte{0, 0} << S << true << PositionTexte{4, 4};
        QTest::newRow("reprise au début")
            << u"plage"_qs << PositionTexte{3, 0} << S << true << PositionTexte{1, 4};
        QTest::newRow("la précédente")
            << u"jpg"_qs << PositionTexte{4, 0} << P << true << PositionTexte{2, 12};
        // Backward from column 21, the "0" at 19 is the closest before it ("01/02/2020" starts at
        // 16), skipping the "2" at 20.
        QTest::newRow("précédente sur la même ligne")
            << u"0"_qs << PositionTexte{1, 21} << P << true << PositionTexte{1, 19};
        // Backward from {0,0} nothing lies before, so the search wraps to the last "jpg" at {4,8}.
        QTest::newRow("reprise à la fin")
            << u"jpg"_qs << PositionTexte{0, 0} << P << true << PositionTexte{4, 8};
        QTest::newRow("la ligne de départ, au retour")
            << u"Racine"_qs << PositionTexte{0, 1} << S << true << PositionTexte{0, 0};
        QTest::newRow("introuvable")
            << u"hiver"_qs << PositionTexte{2, 3} << S << false << PositionTexte{};
        // Matches stay within one line, so a pattern holding a line break is never found.
        QTest::newRow("fin de ligne")
            << u"Racine\n"_qs << PositionTexte{0, 0} << S << false << PositionTexte{};
        QTest::newRow("vide") << QString() << PositionTexte{0, 0} << S << false << PositionTexte{};
    }

    void chercherDansLaListe() {
        QFETCH(QString, Motif);
        QFETCH(PositionTexte, Depuis);
        QFETCH(SensRecherche, Sens);
        QFETCH(bool, Trouve);
        QFETCH(PositionTexte, Debut);
        const TexteIndexe Texte{std::string(ListeConnue)};
        const std::optional<Correspondance> C = Chercher(Texte, Motif, Depuis, Sens);
        QCOMPARE(C.has_value(), Trouve);
        if (!C) return;
        QCOMPARE(C->Debut, Debut);
        // The match ends on its start line, Motif.size() columns further on.
        QCOMPARE(C->Fin, (PositionTexte{Debut.Ligne, Debut.Colonne + Motif.size()}));
        // The extracted text matches the pattern after case folding, e.g. "ÉTÉ.JPG" against
        // "été.jpg".
        QCOMPARE(Texte.Extraire(C->Debut, C->Fin).toCaseFolded(), Motif.toCaseFolded());
    }

    // Ctrl+F, un texte, Entrée : la correspondance est sélectionnée et montrée ; F3 et Maj+F3
    // passent à la suivante et à la précédente ; rien : « Texte introuvable » ; Échap ferme.
    void ctrlFChercheEtSelectionne() {
        FenetreEssai E;
        TForm1& Fenetre = *E.Fenetre;
        E.T.Listeur = ListeurConnu();
        QVERIFY(E.Montrer(FenetreEssai::Attente::Active));
        QVERIFY(ParcourirEtAttendre(Fenetre));
        BarreRecherche& Barre = *Fenetre.Recherche;
        QVERIFY(!Barre.isVisible());
        // The memo's geometry is saved so the checks below can show the bar leaves the memo's top
        // in place and closing the bar restores it.
        const QRect MemoSansBarre = Fenetre.Memo1->geometry();

        QVERIFY(Presser(Fenetre, Qt::Key_F, Qt::ControlModifier));
        QVERIFY(Barre.isVisible());
        QCOMPARE(QApplication::focusWidget(), Barre.Champ);
        // La barre prend sa place sous la liste, sans rien couvrir.
        QTRY_VERIFY(Fenetre.Memo1->geometry().bottom() < Barre.geometry().top());
        QCOMPARE(Fenetre.Memo1->geometry().top(), MemoSansBarre.top());

        QTest::keyClicks(Barre.Champ, u"jpg"_qs);
        QVERIFY(Presser(*Barre.Champ, Qt::Key_Return));
        // The first match from the start is the lower-case "jpg" at {1,10}.
        QCOMPARE(Fenetre.Memo1->TexteSelectionne(), u"jpg"_qs);
        QCOMPARE(Fenetre.Memo1->DebutSelection(), (PositionTexte{1, 10}));
        // F3 steps forward: {2,12}, {4,8}, then wraps back to {1,10}. Shift+F3 steps back to
        // {4,8}, and Shift+Return in the field back to {2,12}.
        QVERIFY(Presser(Fenetre, Qt::Key_F3));
        QCOMPARE(Fenetre.Memo1->DebutSelection(), (PositionTexte{2, 12}));
        QCOMPARE(Fenetre.Memo1->TexteSelectionne(), u"JPG"_qs);
        QVERIFY(Presser(Fenetre, Qt::Key_F3));
        QCOMPARE(Fenetre.Memo1->DebutSelection(), (PositionTexte{4, 8}));
        QVERIFY(Presser(Fenetre, Qt::Key_F3));
        QCOMPARE(Fenetre.Memo1->DebutSelection(), (PositionTexte{1, 10}));
        QVERIFY(Presser(Fenetre, Qt::Key_F3, Qt::ShiftModifier));
        QCOMPARE(Fenetre.Memo1->DebutSelection(), (PositionTexte{4, 8}));
        QVERIFY(Presser(*Barre.Champ, Qt::Key_Return, Qt::ShiftModifier));
        QCOMPARE(Fenetre.Memo1->DebutSelection(), (PositionTexte{2, 12}));
        // Successful searches leave no verdict shown.
        QVERIFY(Barre.Etat->text().isEmpty());

        Barre.Champ->selectAll();
        QTest::keyClicks(Barre.Champ, u"hiver"_qs);
        QVERIFY(Presser(*Barre.Champ, Qt::Key_Return));
        // A failed search shows the verdict and keeps the previous selection at {2,12}.
        QCOMPARE(Barre.Etat->text(), u"Texte introuvable"_qs);
        QVERIFY(Barre.Etat->isVisible());
        QCOMPARE(Fenetre.Memo1->DebutSelection(), (PositionTexte{2, 12}));
        // La frappe suivante efface le verdict.
        QTest::keyClick(Barre.Champ, Qt::Key_Backspace);
        QVERIFY(Barre.Etat->text().isEmpty());
        // QTest ne tape que de l'ASCII : le texte accentué arrive comme d'une méthode de saisie.
        Barre.Champ->selectAll();
        Barre.Champ->insert(u"été"_qs);

        // Escape hides the bar, hands focus back to Memo1 and keeps its selection. The memo
        // returns to its saved geometry.
        QVERIFY(Presser(*Barre.Champ, Qt::Key_Escape));
        QVERIFY(!Barre.isVisible());
        QCOMPARE(QApplication::focusWidget(), Fenetre.Memo1);
        QCOMPARE(Fenetre.Memo1->TexteSelectionne(), u"JPG"_qs);
        QTRY_COMPARE(Fenetre.Memo1->geometry(), MemoSansBarre);

        // F3, la barre fermée : la recherche reprend avec son texte, « Été » compris.
        QVERIFY(Presser(Fenetre, Qt::Key_F3));
        QCOMPARE(Fenetre.Memo1->DebutSelection(), (PositionTexte{3, 2}));
        QVERIFY(Presser(Fenetre, Qt::Key_F3));
        QCOMPARE(Fenetre.Memo1->DebutSelection(), (PositionTexte{4, 4}));
    }

    // Une correspondance loin dans une longue liste : la vue défile jusqu'à elle.
    void correspondanceMontree() {
        FenetreEssai E;
        TForm1& Fenetre = *E.Fenetre;
        E.T.Listeur = [](const std::string&, const catalogue::OptionsCatalogue&,
                         const catalogue::SuiviCatalogue*) {
            catalogue::TextesCatalogue Textes;
            for (int I = 0; I < 5000; ++I) Textes.TXT += "    ligne " + std::to_string(I) + "\r\n";
            Textes.TXT += "    aiguille.jpg\r\n";
            return Textes;
        };
        QVERIFY(E.Montrer(FenetreEssai::Attente::Active));
        QVERIFY(ParcourirEtAttendre(Fenetre));
        // The view starts at the top, so the later check proves it scrolled.
        QCOMPARE(Fenetre.Memo1->PremiereLigneVisible(), std::size_t{0});
        QVERIFY(Presser(Fenetre, Qt::Key_F, Qt::ControlModifier));
        QTest::keyClicks(Fenetre.Recherche->Champ, u"AIGUILLE"_qs);
        QVERIFY(Presser(*Fenetre.Recherche->Champ, Qt::Key_Return));
        QCOMPARE(Fenetre.Memo1->DebutSelection(), (PositionTexte{5000, 4}));
        const std::size_t Premiere = Fenetre.Memo1->PremiereLigneVisible();
        // The matched line must fall within the visible page [Premiere, Premiere + LignesParPage).
        QVERIFY(Premiere <= 5000 && 5000 < Premiere + Fenetre.Memo1->LignesParPage());
    }
};

// Builds a fresh suite and hands ownership to the caller as a QObject.
std::unique_ptr<QObject> CreerTestRaccourcis() { return std::make_unique<TestRaccourcis>(); }

#include "TestRaccourcis.moc"
