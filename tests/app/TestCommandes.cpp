// "Ouvrir un dossier" et "Enregistrer en CSV" : ce que voient Memo1, CSVGlobal, le fichier
// et l'utilisateur.
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <array>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>

#include "Essais.h"
#include "Suites.h"
#include "app/Interactions.h"
#include "app/Reglages.h"
#include "app/SelecteurDossier.h"
#include "app/TitreApplication.h"
#include "app/Unit1.h"
#include "app/VueListe.h"
#include "catalogue/sorties/FichierCsv.h"
#include "catalogue/systeme/JeuDeCaracteres.h"
#include "catalogue/systeme/MessagesSysteme.h"

using namespace essais;

namespace {

// Wraps std::string in QByteArray so that QCOMPARE compares and prints both sides as QByteArray.
QByteArray Octets(const std::string& Texte) { return QByteArray::fromStdString(Texte); }

// The engine's TXT ends lines with CRLF, while Memo1 is expected to hold bare LF. Each "\r\n" pair
// is folded to "\n", so "a\r\nb\r\n" becomes "a\nb\n". A lone "\r" is left as it is.
QString MemoAttendu(const std::string& TexteTXT) {
    return QString::fromStdString(TexteTXT).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The exact text of the confirmation box after a successful save; several tests compare
// Messages[i].Texte against it.
const QString Enregistre = QStringLiteral("Enregistré !");

// Chaque case du panneau et le réglage du moteur qu'elle donne.
struct CaseDuPanneau {
    // Pointer to member that selects one checkbox of TForm1; it is read as F.*Case on whichever
    // window is being checked.
    QCheckBox* TForm1::*Case;
    // Pointer to the matching bool of OptionsCatalogue, read from the options that the engine
    // actually receives.
    bool catalogue::OptionsCatalogue::*Reglage;
};
// The order is a rule: the data rows of caseRetenueEtSuivieParLeMoteur index this table by Rang (0
// to 3), and Recus is filled in this same order.
const CaseDuPanneau CasesDuPanneau[] = {
    {&TForm1::CaseTousFormats, &catalogue::OptionsCatalogue::TousFormats},
    {&TForm1::CaseVideos, &catalogue::OptionsCatalogue::Videos},
    {&TForm1::CaseAnnexes, &catalogue::OptionsCatalogue::Annexes},
    {&TForm1::CaseSource, &catalogue::OptionsCatalogue::Source},
};

// Répond à la prochaine boîte de question qui s'ouvre, et note son texte et ses boutons. Le
// guet finit avec la réponse, ou avec l'objet Porteur.
void Repondre(QMessageBox::StandardButton Reponse, QStringList& Questions, QStringList& Boutons,
              QObject* Porteur) {
    // Because the timer is parented to Porteur, it is destroyed with that object even if no box
    // ever appears, which ends the polling.
    auto* Guet = new QTimer(Porteur);
    // Polls every 20 ms because the box is modal and runs its own nested event loop; the timer
    // keeps firing inside that loop, so it can find and answer the box.
    Guet->setInterval(20);
    QObject::connect(Guet, &QTimer::timeout, Guet, [Guet, Reponse, &Questions, &Boutons] {
        // Only a visible QMessageBox that is the active modal widget counts. While the file dialog
        // itself is the modal widget, the cast gives null and that tick does nothing.
        auto* Boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (Boite == nullptr || !Boite->isVisible()) return;
        // Stops and schedules its own deletion before clicking, so one call answers exactly one
        // box; a second question needs a second call to Repondre.
        Guet->stop();
        Guet->deleteLater();
        Questions.append(Boite->text());
        QStringList Textes;
        for (QAbstractButton* Bouton : Boite->buttons()) Textes.append(Bouton->text());
        // The button texts are joined with " | " so that a single string can be checked for both
        // "Oui" and "Non".
        Boutons.append(Textes.join(u" | "_qs));
        // If the box has no button for Reponse, nothing is clicked and the box stays open,
        // although its text and buttons were still recorded.
        if (QAbstractButton* Choisi = Boite->button(Reponse)) Choisi->click();
    });
    Guet->start();
}

}  // namespace

// QtTest runs each private slot as a test, in declaration order, and calls init before each one.
// Several tests clear the "clicharbre" settings before and after they run, because checkbox
// states, the last save folder and the recent folders persist from one window to the next.
class TestCommandes : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // CSVGlobal is shared state that the window writes on each successful walk. Clearing it here
    // keeps one test's catalogue out of the next test's byte comparisons.
    void init() { CSVGlobal.clear(); }

    // Walks through the real folder dialog path with a real engine, then checks that Memo1,
    // CSVGlobal and the line-to-path mapping all agree with what the engine itself produces for
    // the same root.
    void parcoursRemplitMemoEtCSVDesTextesDuMoteur() {
        FenetreEssai E;
        TForm1& Fenetre = *E.Fenetre;

        QVERIFY(ParcourirEtAttendre(Fenetre));

        // The expected texts come from calling the engine on the same root, so the window is
        // judged against the engine rather than against fixed text. The soleil.jpg check makes
        // sure the two are not both empty.
        const Textes Attendu = TextesDuMoteur(E.Racine.path());
        QVERIFY(Attendu.CSV.find("soleil.jpg") != std::string::npos);
        QCOMPARE(Octets(CSVGlobal), Octets(Attendu.CSV));
        QCOMPARE(Fenetre.Memo1->Texte(), MemoAttendu(Attendu.TXT));
        // La dernière fin de ligne est gardée : Memo1 finit par une ligne vide.
        QVERIFY(Fenetre.Memo1->Texte().endsWith(u'\n'));
        QVERIFY(!Fenetre.Memo1->Texte().contains(u'\r'));
        // Exactly one folder dialog was requested, and it was in Directory mode.
        QCOMPARE(E.T.DialoguesDossier.size(), 1);
        QCOMPARE(E.T.DialoguesDossier[0].Mode, static_cast<int>(QFileDialog::Directory));
        QVERIFY(E.T.Messages.isEmpty());
        // No override cursor may remain once the walk has finished.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QVERIFY(Fenetre.Button1->isEnabled() && Fenetre.Button2->isEnabled());

        // Chaque ligne mène à ce qu'elle montre : la racine, un dossier ou une image, dont le
        // nom finit la ligne.
        const QStringList Lignes = Fenetre.Memo1->Texte().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(Fenetre.CheminDeLaLigne(0), QFile::encodeName(E.Racine.path()).toStdString());
        for (qsizetype I = 0; I < Lignes.size(); ++I) {
            const std::optional<std::string> Chemin =
                Fenetre.CheminDeLaLigne(static_cast<std::size_t>(I));
            QVERIFY(Chemin);
            QVERIFY(QFileInfo::exists(QFile::decodeName(QByteArray::fromStdString(*Chemin))));
            const QString Nom =
                QFileInfo(QFile::decodeName(QByteArray::fromStdString(*Chemin))).fileName();
            QVERIFY2(Lignes[I].contains(Nom), qPrintable(Lignes[I] + u" / "_qs + Nom));
        }
        // One index past the last shown line yields no path, so the mapping covers exactly the
        // lines of Memo1.
        QVERIFY(!Fenetre.CheminDeLaLigne(static_cast<std::size_t>(Lignes.size())));
    }

    void dossierAnnuleNeChangeRien() {
        QTemporaryDir Racine;
        RemplirArborescence(Racine.path());
        Temoin T;
        TForm1 Fenetre(InteractionsDe(T));

        // T.Dossier is still empty here, so the folder dialog counts as cancelled: no walk starts,
        // and neither Memo1 nor CSVGlobal is written.
        Fenetre.Button1->click();
        QVERIFY(!Fenetre.ParcoursEnCours());
        QVERIFY(Fenetre.Memo1->Texte().isEmpty());
        QVERIFY(CSVGlobal.empty());

        T.Dossier = Racine.path();
        QVERIFY(ParcourirEtAttendre(Fenetre));
        const QString MemoAvant = Fenetre.Memo1->Texte();
        const std::string CSVAvant = CSVGlobal;
        QVERIFY(!CSVAvant.empty());

        T.Dossier.reset();
        Fenetre.Button1->click();
        QVERIFY(!Fenetre.ParcoursEnCours());
        // Three dialogs are counted: the first cancelled click, the one opened inside
        // ParcourirEtAttendre, and this last cancelled click. Only one walk ran.
        QCOMPARE(T.DialoguesDossier.size(), 3);
        QCOMPARE(T.Parcours.load(), 1);
        QCOMPARE(Fenetre.Memo1->Texte(), MemoAvant);
        QCOMPARE(Octets(CSVGlobal), Octets(CSVAvant));
        QVERIFY(T.Messages.isEmpty());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    // Chaque case : décochée au premier lancement ; cochée d'un clic, elle est passée au
    // moteur (et fait lister sa famille de fichiers) et se retrouve cochée dans la fenêtre
    // suivante, les autres cases non ; décochée, les textes d'avant.
    void caseRetenueEtSuivieParLeMoteur_data() {
        // Rang indexes CasesDuPanneau. ListesAvecLaCase names files that must appear only with the
        // box checked, and JamaisListes names files that must never appear, even with the box
        // checked.
        QTest::addColumn<int>("Rang");
        QTest::addColumn<QString>("TexteCase");
        QTest::addColumn<QStringList>("ListesAvecLaCase");
        QTest::addColumn<QStringList>("JamaisListes");
        // With every image format, the HEIC and TIFF files join the list, but the video and the
        // text file do not.
        QTest::newRow("Tous les formats d'image")
            << 0 << u"Tous les formats d'image"_qs
            << QStringList{u"telephone.HEIC"_qs, u"scan.tif"_qs}
            << QStringList{u"film.MOV"_qs, u"notes.txt"_qs};
        QTest::newRow("Vidéos") << 1 << u"Vidéos"_qs << QStringList{u"film.MOV"_qs}
                                << QStringList{u"telephone.HEIC"_qs, u"notes.txt"_qs};
        // For the two boxes that add no file family, none of the three extra files may ever be
        // listed.
        const QStringList NiImagesNiVideos = {u"telephone.HEIC"_qs, u"film.MOV"_qs,
                                              u"notes.txt"_qs};
        QTest::newRow("Dates des fichiers annexes et des noms")
            << 2 << u"Dates des fichiers annexes et des noms"_qs << QStringList{}
            << NiImagesNiVideos;
        // Guillemets français, espaces insécables à l'intérieur.
        QTest::newRow("Colonne Source")
            << 3 << u"Colonne «\u00A0Source\u00A0»"_qs << QStringList{} << NiImagesNiVideos;
    }

    void caseRetenueEtSuivieParLeMoteur() {
        QFETCH(int, Rang);
        QFETCH(QString, TexteCase);
        QFETCH(QStringList, ListesAvecLaCase);
        QFETCH(QStringList, JamaisListes);
        const CaseDuPanneau& Ligne = CasesDuPanneau[static_cast<std::size_t>(Rang)];
        // Reads the row's checkbox through the member pointer, for whichever window is passed in.
        const auto Case = [&Ligne](const TForm1& F) { return F.*(Ligne.Case); };
        // Clears the saved settings so the first window starts with every box unchecked, since box
        // states persist between windows.
        QSettings(QStringLiteral("clicharbre"), QStringLiteral("clicharbre")).clear();
        QTemporaryDir Racine;
        RemplirArborescence(Racine.path());
        // Adds one HEIC, one TIFF and one MOV file beside the tree built by RemplirArborescence.
        // They are created empty, and each QFile closes at the end of its loop iteration.
        for (const QString& Nom :
             {u"/vacances/telephone.HEIC"_qs, u"/vacances/scan.tif"_qs, u"/vacances/film.MOV"_qs}) {
            QFile Fichier(Racine.path() + Nom);
            QVERIFY(Fichier.open(QIODevice::WriteOnly));
        }
        // Les réglages que le moteur a reçus au dernier parcours, dans l'ordre de la table.
        std::array<bool, std::size(CasesDuPanneau)> Recus{};
        // Each call builds a fresh window, so the box starts in whatever state the previous window
        // saved. It clicks only when that state differs from Cocher, then walks and returns
        // Memo1's text, or an empty string if the window was never exposed or the walk failed.
        const auto Parcourir = [&](bool Cocher) {
            Temoin T;
            T.Dossier = Racine.path();
            // Wraps the real engine: it records which options were received, then delegates
            // unchanged, so the listing itself stays real.
            T.Listeur = [&Recus](const std::string& Dossier,
                                 const catalogue::OptionsCatalogue& Options,
                                 const catalogue::SuiviCatalogue* Suivi) {
                for (std::size_t I = 0; I < Recus.size(); ++I)
                    Recus[I] = Options.*(CasesDuPanneau[I].Reglage);
                return catalogue::ListerImagesJpeg(Dossier, Options, Suivi);
            };
            TForm1 Fenetre(InteractionsDe(T));
            Fenetre.show();
            // QVERIFY returns void, which does not fit a lambda returning QString, so failure is
            // reported here as an empty text.
            if (!QTest::qWaitForWindowExposed(&Fenetre)) return QString();
            if (Case(Fenetre)->isChecked() != Cocher)
                QTest::mouseClick(Case(Fenetre), Qt::LeftButton, {},
                                  QPoint(8, Case(Fenetre)->height() / 2));
            if (!ParcourirEtAttendre(Fenetre)) return QString();
            return Fenetre.Memo1->Texte();
        };
        const auto SeuleRecue = [&Recus](std::optional<std::size_t> Cochee) {
            for (std::size_t I = 0; I < Recus.size(); ++I)
                if (Recus[I] != (Cochee == I)) return false;
            return true;
        };
        // Skips the tested row by address, which works because Ligne is a reference into the same
        // table.
        const auto AutresDecochees = [&Ligne](const TForm1& F) {
            for (const CaseDuPanneau& Autre : CasesDuPanneau)
                if (&Autre != &Ligne && (F.*(Autre.Case))->isChecked()) return false;
            return true;
        };
        {
            Temoin T;
            TForm1 Premiere(InteractionsDe(T));
            QCOMPARE(Case(Premiere)->text(), TexteCase);
            QVERIFY(!Case(Premiere)->isChecked());
            QVERIFY(AutresDecochees(Premiere));
        }
        // The walk without the box gives the baseline text against which the checked walk is
        // compared.
        const QString Sans = Parcourir(false);
        QVERIFY(Sans.contains(u"plage.jpg"_qs));
        QVERIFY(SeuleRecue(std::nullopt));
        const QString Avec = Parcourir(true);
        QVERIFY(SeuleRecue(static_cast<std::size_t>(Rang)));
        for (const QString& Nom : ListesAvecLaCase) {
            QVERIFY2(!Sans.contains(Nom), qPrintable(Nom));
            // Requires the four-space indent and the " — " separator, so the name must appear as a
            // listed entry and not merely somewhere in the text.
            QVERIFY2(Avec.contains(u"    "_qs + Nom + u" — "_qs), qPrintable(Nom));
        }
        for (const QString& Nom : JamaisListes) QVERIFY2(!Avec.contains(Nom), qPrintable(Nom));
        {
            Temoin T;
            TForm1 Suivante(InteractionsDe(T));
            QVERIFY(Case(Suivante)->isChecked());
            QVERIFY(AutresDecochees(Suivante));
        }
        // Unchecking the box restores exactly the earlier text, and the engine again receives no
        // option set.
        QCOMPARE(Parcourir(false), Sans);
        QVERIFY(SeuleRecue(std::nullopt));
        Temoin T;
        TForm1 Derniere(InteractionsDe(T));
        // The unchecked state saved by that last window is also what the next window starts with.
        QVERIFY(!Case(Derniere)->isChecked());
    }

    // Une case cochée après un parcours compte pour le suivant : ni nouveau parcours, ni
    // liste redessinée, ni autre CSV.
    void caseCocheeApresUnParcoursAttendLeSuivant() {
        // Starts from unchecked boxes so that each click below checks its box.
        QSettings(QStringLiteral("clicharbre"), QStringLiteral("clicharbre")).clear();
        FenetreEssai E;
        TForm1& Fenetre = *E.Fenetre;
        QVERIFY(E.Montrer(FenetreEssai::Attente::Exposee));
        QVERIFY(ParcourirEtAttendre(Fenetre));
        const QString MemoAvant = Fenetre.Memo1->Texte();
        const std::string CSVAvant = CSVGlobal;
        for (const CaseDuPanneau& Ligne : CasesDuPanneau) {
            QCheckBox* Case = Fenetre.*(Ligne.Case);
            // Each box is clicked and events are processed. Nothing may start: Parcours stays at
            // 1, and Memo1 and CSVGlobal keep their earlier contents.
            QTest::mouseClick(Case, Qt::LeftButton, {}, QPoint(8, Case->height() / 2));
            QVERIFY2(Case->isChecked(), qPrintable(Case->text()));
            QCoreApplication::processEvents();
            QVERIFY(!Fenetre.ParcoursEnCours());
            QCOMPARE(E.T.Parcours.load(), 1);
            QCOMPARE(Fenetre.Memo1->Texte(), MemoAvant);
            QCOMPARE(Octets(CSVGlobal), Octets(CSVAvant));
        }
        // Clears the settings again so the four checked boxes do not carry over into later tests.
        QSettings(QStringLiteral("clicharbre"), QStringLiteral("clicharbre")).clear();
    }

    void parcoursEchoueMontreSonMessageUneFois() {
        FenetreEssai E;
        TForm1& Fenetre = *E.Fenetre;
        QVERIFY(ParcourirEtAttendre(Fenetre));
        const QString MemoAvant = Fenetre.Memo1->Texte();
        const std::string CSVAvant = CSVGlobal;
        QVERIFY(!CSVAvant.empty());

        // Le dossier disparaît entre le choix et le parcours.
        QTemporaryDir Disparu;
        const QString Chemin = Disparu.path();
        E.T.Dossier = Chemin;
        // ApresChoixDossier runs after the dialog returns the path and before the walk, so the
        // engine is handed a folder that no longer exists.
        E.T.ApresChoixDossier = [&] { QDir(Chemin).removeRecursively(); };
        E.T.Messages.clear();
        QSignalSpy Fin(&Fenetre, &TForm1::FinParcours);
        Fenetre.Button1->click();
        // Waits for FinParcours directly, with a 60 s limit, because this walk is expected to
        // fail.
        QVERIFY(Fin.wait(60000));

        // ErreurDuMoteur gives the engine's own message for this path. The window must show it
        // unchanged, ending with one period and not two.
        const QString Attendu = QString::fromStdString(ErreurDuMoteur(Chemin));
        QVERIFY(Attendu.endsWith(u'.'));
        QCOMPARE(E.T.Messages.size(), 1);
        QCOMPARE(E.T.Messages[0].Texte, Attendu);
        QVERIFY(!E.T.Messages[0].Texte.endsWith(QStringLiteral("..")));
        QCOMPARE(E.T.Messages[0].Icone, QMessageBox::Critical);
        QCOMPARE(E.T.Messages[0].Titre, TitreApplication());
        // CurseurNormal records that the box was shown with no wait cursor active.
        QVERIFY(E.T.Messages[0].CurseurNormal);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QCOMPARE(Fenetre.Memo1->Texte(), MemoAvant);
        QCOMPARE(QByteArray::fromStdString(CSVGlobal), QByteArray::fromStdString(CSVAvant));
        QVERIFY(Fenetre.Button1->isEnabled() && Fenetre.Button2->isEnabled());

        // Memo1 montre encore l'ancienne liste, et l'enregistrement écrit son CSV.
        QTemporaryDir Sortie;
        E.T.Fichier = Sortie.filePath(QStringLiteral("liste.csv"));
        Fenetre.Button2->click();
        // The expected bytes are the old catalogue, CSVAvant, encoded in the user's character set
        // by EncoderTexteCSV; the failed walk left it in place.
        QCOMPARE(
            Octets(LireOctets(*E.T.Fichier)),
            Octets(catalogue::EncoderTexteCSV(CSVAvant, catalogue::JeuDeCaracteresUtilisateur())));
        QCOMPARE(E.T.Messages.size(), 2);
        QCOMPARE(E.T.Messages[1].Texte, Enregistre);
    }

    // Au clavier : Entrée, celle du pavé numérique et l'espace pressent le bouton qui a le
    // focus ; après le parcours, le focus revient au bouton qui l'a lancé.
    void toucheSurLeBoutonQuiALeFocus_data() {
        // Key and modifiers are stored as int in the data table and cast back to Qt::Key and
        // Qt::KeyboardModifiers in Presser.
        QTest::addColumn<int>("Touche");
        QTest::addColumn<int>("Modificateurs");
        QTest::newRow("Entrée") << int(Qt::Key_Return) << int(Qt::NoModifier);
        // The keypad Enter key is sent with KeypadModifier.
        QTest::newRow("Entrée du pavé") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Espace") << int(Qt::Key_Space) << int(Qt::NoModifier);
    }

    void toucheSurLeBoutonQuiALeFocus() {
        QFETCH(int, Touche);
        QFETCH(int, Modificateurs);
        const auto Presser = [&](QWidget* Bouton) {
            QTest::keyClick(Bouton, static_cast<Qt::Key>(Touche),
                            static_cast<Qt::KeyboardModifiers>(Modificateurs));
        };
        FenetreEssai E;
        TForm1& Fenetre = *E.Fenetre;
        // The window must be active so that setFocus gives the button real keyboard focus.
        QVERIFY(E.Montrer(FenetreEssai::Attente::Active));

        Fenetre.Button1->setFocus();
        QSignalSpy Fin(&Fenetre, &TForm1::FinParcours);
        Presser(Fenetre.Button1);
        QVERIFY(Fin.wait(60000));
        QCOMPARE(E.T.Parcours.load(), 1);
        // After FinParcours, focus is back on the button that started the walk.
        QCOMPARE(QApplication::focusWidget(), Fenetre.Button1);

        Fenetre.Button2->setFocus();
        Presser(Fenetre.Button2);
        // A key press on Button2 opened the save dialog exactly once.
        QCOMPARE(E.T.DialoguesFichier.size(), 1);
    }

    void dossierSansImageDonneUnFichierVide() {
        QTemporaryDir Racine;
        // Builds nested folders and a text file but no image.
        QVERIFY(QDir().mkpath(Racine.filePath(QStringLiteral("sous/dossier"))));
        QFile Texte(Racine.filePath(QStringLiteral("notes.txt")));
        QVERIFY(Texte.open(QIODevice::WriteOnly));
        Texte.close();
        QTemporaryDir Sortie;
        Temoin T;
        T.Dossier = Racine.path();
        T.Fichier = Sortie.filePath(QStringLiteral("liste.csv"));
        TForm1 Fenetre(InteractionsDe(T));

        QVERIFY(ParcourirEtAttendre(Fenetre));
        // With no image, CSVGlobal stays empty, yet Memo1 still shows the folder lines. Saving
        // must still be possible.
        QVERIFY(CSVGlobal.empty());
        QVERIFY(!Fenetre.Memo1->Texte().isEmpty());
        Fenetre.Button2->click();

        // The file must equal the encoding of the empty text, whatever bytes EncoderTexteCSV
        // produces for it.
        QCOMPARE(Octets(LireOctets(*T.Fichier)),
                 Octets(catalogue::EncoderTexteCSV("", catalogue::JeuDeCaracteresUtilisateur())));
        QCOMPARE(T.Messages.size(), 1);
        QCOMPARE(T.Messages[0].Texte, Enregistre);
    }

    // Avant tout catalogue, rien à enregistrer : ni fichier fait de la seule marque, ni
    // « Enregistré ! ».
    void enregistrementAvantToutParcoursImpossible() {
        QTemporaryDir Dossier;
        Temoin T;
        T.Fichier = Dossier.filePath(QStringLiteral("liste.csv"));
        TForm1 Fenetre(InteractionsDe(T));

        // Button2 is disabled before any walk, so the click below has no effect.
        QVERIFY(!Fenetre.Button2->isEnabled());
        Fenetre.Button2->click();
        // Calls the handler directly, bypassing the disabled button: the handler itself must
        // refuse to open a dialog or write anything.
        Fenetre.Button2Click(Fenetre.Button2);

        QVERIFY(T.DialoguesFichier.isEmpty());
        QVERIFY(T.Messages.isEmpty());
        QVERIFY(!QFile::exists(*T.Fichier));
    }

    void enregistrementApresParcoursEcritLeTexteCSVEncode() {
        QTemporaryDir Dossier;
        FenetreEssai E;
        TForm1& Fenetre = *E.Fenetre;
        E.T.Fichier = Dossier.filePath(QStringLiteral("liste.csv"));
        QVERIFY(ParcourirEtAttendre(Fenetre));

        Fenetre.Button2->click();

        const std::string Attendu = catalogue::EncoderTexteCSV(
            TextesDuMoteur(E.Racine.path()).CSV, catalogue::JeuDeCaracteresUtilisateur());
        // Makes sure the expected output is more than a near-empty encoding before the byte
        // comparison.
        QVERIFY(Attendu.size() > 3);
        QCOMPARE(Octets(LireOctets(*E.T.Fichier)), Octets(Attendu));
        QCOMPARE(E.T.Messages.size(), 1);
        QCOMPARE(E.T.Messages[0].Texte, Enregistre);
    }

    // Le nom proposé vient du dossier catalogué, dans le dossier du dernier enregistrement,
    // quel que soit le nom choisi la fois d'avant ; la racine « / », sans nom, donne
    // « liste.csv ».
    void enregistrementProposeLeNomDuDossierDansLeDernierDossier() {
        QSettings(QStringLiteral("clicharbre"), QStringLiteral("clicharbre")).clear();
        QTemporaryDir Dossier;
        FenetreEssai E;
        Temoin& T = E.T;
        TForm1& Fenetre = *E.Fenetre;
        QVERIFY(ParcourirEtAttendre(Fenetre));
        // The proposed name is the last component of the catalogued folder plus ".csv".
        const QString NomDuDossier = QFileInfo(E.Racine.path()).fileName() + u".csv"_qs;

        // NomTape stands for the user typing another name. The next proposal must ignore it and go
        // back to the folder's name.
        T.NomTape = QStringLiteral("autre.csv");
        T.Fichier = Dossier.filePath(QStringLiteral("autre.csv"));
        Fenetre.Button2->click();
        T.NomTape.clear();
        // With Fichier reset, the second dialog is cancelled, so no second file is written and no
        // second box appears.
        T.Fichier.reset();
        Fenetre.Button2->click();

        QCOMPARE(T.DialoguesFichier.size(), 2);
        QCOMPARE(T.DialoguesFichier[0].NomPropose, NomDuDossier);
        QCOMPARE(T.DialoguesFichier[1].NomPropose, NomDuDossier);
        // The second dialog opens in the folder of the first save.
        QCOMPARE(T.DialoguesFichier[1].DossierPropose, Dossier.path());
        // Le second dialogue a été annulé : une seule boîte, aucun fichier de plus.
        QCOMPARE(T.Messages.size(), 1);
        QCOMPARE(QDir(Dossier.path()).entryList(QDir::Files), QStringList{"autre.csv"});

        // Une autre fenêtre, un autre dossier : son nom, toujours dans le dossier retenu.
        Temoin Suivant;
        // A second window that catalogues a folder whose name has an accented letter; the proposed
        // name keeps that letter.
        Suivant.Dossier = E.Racine.filePath(QStringLiteral("vacances/été"));
        TForm1 Autre(InteractionsDe(Suivant));
        QVERIFY(ParcourirEtAttendre(Autre));
        Autre.Button2->click();
        QCOMPARE(Suivant.DialoguesFichier.size(), 1);
        QCOMPARE(Suivant.DialoguesFichier[0].NomPropose, u"été.csv"_qs);
        // The remembered save folder carries over to another window through the settings.
        QCOMPARE(Suivant.DialoguesFichier[0].DossierPropose, Dossier.path());

        Temoin Racine;
        Racine.Dossier = QStringLiteral("/");
        // Fake listing for "/": one TXT line and one entry. Entries are NUL-terminated, and
        // folders end with '/'.
        Racine.Listeur = [](const std::string&, const catalogue::OptionsCatalogue&,
                            const catalogue::SuiviCatalogue*) {
            catalogue::TextesCatalogue Textes;
            Textes.TXT = "/\r\n";
            Textes.Entrees = std::string("/\0", 2);
            return Textes;
        };
        TForm1 DeLaRacine(InteractionsDe(Racine));
        QVERIFY(ParcourirEtAttendre(DeLaRacine));
        DeLaRacine.Button2->click();
        QCOMPARE(Racine.DialoguesFichier.size(), 1);
        // "/" has no file name, so the proposal falls back to "liste.csv".
        QCOMPARE(Racine.DialoguesFichier[0].NomPropose, u"liste.csv"_qs);
        QSettings(QStringLiteral("clicharbre"), QStringLiteral("clicharbre")).clear();
    }

    // Le vrai dialogue sur un fichier qui existe : Qt demande, en français ; « Non » laisse
    // le fichier et le dialogue ouvert, « Oui » le remplace. Un nom nouveau : pas de question.
    void questionAvantDeRemplacer() {
        QSettings(QStringLiteral("clicharbre"), QStringLiteral("clicharbre")).clear();
        QTemporaryDir Dossier;
        // Makes the real dialog open in Dossier, so that the proposed name lands on the file
        // created just below.
        RetenirDossierEnregistrement(Dossier.path());
        FenetreEssai E;
        TForm1& Fenetre = *E.Fenetre;
        QVERIFY(E.Montrer(FenetreEssai::Attente::Exposee));
        QVERIFY(ParcourirEtAttendre(Fenetre));
        const QString Nom = QFileInfo(E.Racine.path()).fileName() + u".csv"_qs;
        const QString Fichier = Dossier.filePath(Nom);
        {
            // Writes "ancien" and closes the file at the end of the block, so the content is on
            // disk before the save.
            QFile Ancien(Fichier);
            QVERIFY(Ancien.open(QIODevice::WriteOnly));
            Ancien.write("ancien");
        }
        QStringList Questions;
        QStringList Boutons;
        bool AncienApresNon = false;
        bool OuvertApresNon = false;
        // Copies the interactions of E.T and replaces only DemanderFichier with the real dialog.
        // Messages and everything else still go to the witness.
        InteractionsFenetre Vraies = InteractionsDe(E.T);
        Vraies.DemanderFichier = [&](QFileDialog& Dialogue) {
            // singleShot(0) queues the script, so it runs once the dialog's own loop is running
            // inside MontrerDialogueFichier. Parenting it to Dialogue drops it if the dialog goes
            // away first.
            QTimer::singleShot(0, &Dialogue, [&] {
                if (!QTest::qWaitForWindowExposed(&Dialogue)) return;
                // "fileNameEdit" is the object name of the name field in Qt's own file dialog.
                // Without it, the script stops and the counts below fail.
                auto* Champ = Dialogue.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (Champ == nullptr) return;
                QCOMPARE(Champ->text(), Nom);
                // The answer is armed before pressing Return, because the overwrite question is
                // modal and keyClick returns only after that box has been answered.
                Repondre(QMessageBox::No, Questions, Boutons, &Dialogue);
                QTest::keyClick(Champ, Qt::Key_Return);
                // Right after "No", the old content must still be on disk and the dialog must
                // still be open.
                AncienApresNon = LireOctets(Fichier) == "ancien";
                OuvertApresNon = Dialogue.isVisible();
                // The second round answers "Yes", so the same Return now replaces the file.
                Repondre(QMessageBox::Yes, Questions, Boutons, &Dialogue);
                QTest::keyClick(Champ, Qt::Key_Return);
            });
            return MontrerDialogueFichier(Dialogue);
        };
        TForm1 Reelle(Vraies);
        Reelle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Reelle));
        QVERIFY(ParcourirEtAttendre(Reelle));
        Reelle.Button2->click();

        QCOMPARE(Questions.size(), 2);
        // The question text is Qt's own French wording, containing the file name.
        QCOMPARE(Questions[0], u"Le fichier %1 existe déjà\nVoulez-vous l'écraser ?"_qs.arg(Nom));
        QVERIFY2(Boutons[0].contains(u"Oui"_qs) && Boutons[0].contains(u"Non"_qs),
                 qPrintable(Boutons[0]));
        QVERIFY(AncienApresNon);
        QVERIFY(OuvertApresNon);
        // The replaced file holds CSVGlobal, the catalogue of the last walk, in the user's
        // encoding.
        QCOMPARE(
            Octets(LireOctets(Fichier)),
            Octets(catalogue::EncoderTexteCSV(CSVGlobal, catalogue::JeuDeCaracteresUtilisateur())));
        QCOMPARE(E.T.Messages.size(), 1);
        QCOMPARE(E.T.Messages[0].Texte, Enregistre);

        // Un nom qui n'existe pas encore s'enregistre d'un coup, sans question.
        QVERIFY(QFile::remove(Fichier));
        Questions.clear();
        Vraies.DemanderFichier = [&](QFileDialog& Dialogue) {
            QTimer::singleShot(0, &Dialogue, [&] {
                if (!QTest::qWaitForWindowExposed(&Dialogue)) return;
                // "No" is armed anyway. Any question would be recorded, so an empty Questions
                // proves that none was asked. The timer dies with the dialog.
                Repondre(QMessageBox::No, Questions, Boutons, &Dialogue);
                auto* Champ = Dialogue.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (Champ != nullptr) QTest::keyClick(Champ, Qt::Key_Return);
            });
            return MontrerDialogueFichier(Dialogue);
        };
        TForm1 Seconde(Vraies);
        Seconde.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Seconde));
        QVERIFY(ParcourirEtAttendre(Seconde));
        Seconde.Button2->click();
        QVERIFY(Questions.isEmpty());
        QVERIFY(QFile::exists(Fichier));
        QSettings(QStringLiteral("clicharbre"), QStringLiteral("clicharbre")).clear();
    }

    // Après un parcours, la ligne du panneau dit combien d'images et de dossiers le
    // catalogue compte, les nombres groupés comme le veut la locale de l'utilisateur.
    void resumeGroupeSelonLaLocale_data() {
        // The locale string is placed in LC_ALL for the window's number formatting.
        QTest::addColumn<QByteArray>("Locale");
        QTest::addColumn<int>("Images");
        QTest::addColumn<int>("Dossiers");
        QTest::addColumn<QString>("Attendu");
        // In French, groups are separated by the narrow no-break space U+202F.
        QTest::newRow("français") << QByteArray("fr_FR.UTF-8") << 12345 << 1000
                                  << u"12\u202F345 images dans 1\u202F000 dossiers"_qs;
        QTest::newRow("français, singuliers")
            << QByteArray("fr_FR.UTF-8") << 1 << 1 << u"1 image dans 1 dossier"_qs;
        // Zero takes the singular in French: "0 image".
        QTest::newRow("français, aucune image")
            << QByteArray("fr_FR.UTF-8") << 0 << 1 << u"0 image dans 1 dossier"_qs;
        QTest::newRow("anglais") << QByteArray("en_US.UTF-8") << 1234 << 2
                                 << u"1,234 images dans 2 dossiers"_qs;
        // The C locale gives no grouping at all.
        QTest::newRow("C, sans groupes")
            << QByteArray("C") << 1234 << 2 << u"1234 images dans 2 dossiers"_qs;
    }

    void resumeGroupeSelonLaLocale() {
        QFETCH(QByteArray, Locale);
        QFETCH(int, Images);
        QFETCH(int, Dossiers);
        QFETCH(QString, Attendu);
        // Saves LC_ALL, and the scope guard restores it even when a QCOMPARE leaves the function
        // early.
        const QByteArray Avant = qgetenv("LC_ALL");
        qputenv("LC_ALL", Locale);
        const auto Retablir = qScopeGuard([&] { qputenv("LC_ALL", Avant); });
        Temoin T;
        // Any existing path will do, because the fake Listeur ignores the folder.
        T.Dossier = QDir::tempPath();
        // Un dossier de plus par tour, ses images à la suite : les entrées d'un vrai parcours.
        T.Listeur = [&](const std::string&, const catalogue::OptionsCatalogue&,
                        const catalogue::SuiviCatalogue*) {
            catalogue::TextesCatalogue Textes;
            // The root entry "/" counts as the first folder, so D starts at 1 and Dossiers folders
            // are produced in total. For example, Dossiers = 2 gives "/" and "d1/".
            Textes.Entrees.append("/\0", 2);
            for (int D = 1; D < Dossiers; ++D)
                Textes.Entrees += "d" + std::to_string(D) + std::string("/\0", 2);
            for (int I = 0; I < Images; ++I) Textes.Entrees += std::string("x.jpg\0", 6);
            // TXT gets one CRLF line per entry, so Memo1 shows as many lines as there are entries.
            for (int L = 0; L < Images + Dossiers; ++L) Textes.TXT += "ligne\r\n";
            return Textes;
        };
        TForm1 Fenetre(InteractionsDe(T));
        QVERIFY(ParcourirEtAttendre(Fenetre));
        QCOMPARE(Fenetre.LigneProgression->text(), Attendu);
    }

    // Sur un vrai parcours : le résumé se voit, entier, sans rien couvrir ; le parcours
    // suivant l'efface pour sa progression ; un arrêt ou un échec n'en laisse aucun.
    void resumeApresLeParcoursSeulement() {
        FenetreEssai E;
        TForm1& Fenetre = *E.Fenetre;
        QVERIFY(E.Montrer(FenetreEssai::Attente::Exposee));
        QVERIFY(ParcourirEtAttendre(Fenetre));
        QLabel& Ligne = *Fenetre.LigneProgression;
        // The counts 5 and 4 come from the tree that FenetreEssai builds under its root.
        QCOMPARE(Ligne.text(), u"5 images dans 4 dossiers"_qs);
        QVERIFY(Ligne.isVisible());
        // Being at least as wide as its size hint means the text is shown in full.
        QVERIFY(Ligne.width() >= Ligne.sizeHint().width());
        QList<const QWidget*> Voisins = {Fenetre.Label1, Fenetre.Button1, Fenetre.Button2,
                                         Fenetre.BoutonAnnuler};
        for (const QCheckBox* Case : Fenetre.Cases()) Voisins.append(Case);
        // The summary must not overlap any neighbour; on failure, the message prints that
        // neighbour's text property.
        for (const QWidget* Autre : Voisins)
            QVERIFY2(!Ligne.geometry().intersects(Autre->geometry()),
                     qPrintable(Autre->property("text").toString()));

        // LancerRetenu starts a walk without waiting for it, so the label now shows progress
        // beginning with "Dossiers".
        QVERIFY(E.LancerRetenu());
        QVERIFY(Ligne.isVisible());
        QVERIFY(Ligne.text().startsWith(u"Dossiers"_qs));
        // Annuler stops the walk, and QTRY_VERIFY polls until it has ended; the summary must then
        // be hidden.
        Fenetre.Annuler();
        QTRY_VERIFY(!Fenetre.ParcoursEnCours());
        QVERIFY(!Ligne.isVisible());

        QVERIFY(ParcourirEtAttendre(Fenetre));
        QVERIFY(Ligne.isVisible());
        QTemporaryDir Disparu;
        const QString Chemin = Disparu.path();
        E.T.Dossier = Chemin;
        E.T.ApresChoixDossier = [&] { QDir(Chemin).removeRecursively(); };
        // The failed walk shows one message and leaves no summary.
        QVERIFY(ParcourirEtAttendre(Fenetre));
        QCOMPARE(E.T.Messages.size(), 1);
        QVERIFY(!Ligne.isVisible());
    }

    // Le sélecteur propose les dix derniers dossiers catalogués, le plus récent d'abord,
    // d'une fenêtre à la suivante ; un parcours en échec n'en ajoute pas, un dossier disparu
    // n'est plus proposé.
    void dixDerniersDossiersProposes() {
        QSettings(QStringLiteral("clicharbre"), QStringLiteral("clicharbre")).clear();
        QTemporaryDir Base;
        QStringList Dossiers;
        // Twelve folders named d10 to d21, all containing "/d". Proposes relies on that to ignore
        // the sidebar's other places.
        for (int I = 0; I < 12; ++I) {
            Dossiers.append(Base.filePath(u"d%1"_qs.arg(QString::number(I + 10))));
            QVERIFY(QDir().mkdir(Dossiers.last()));
        }
        Temoin T;
        TForm1 Fenetre(InteractionsDe(T));
        for (const QString& Dossier : Dossiers) {
            T.Dossier = Dossier;
            QVERIFY(ParcourirEtAttendre(Fenetre));
        }
        QStringList Attendu;
        // Expected: the ten most recent folders, indices 11 down to 2, so d10 and d11 drop out.
        for (qsizetype I = 11; I >= 2; --I) Attendu.append(Dossiers[I]);
        // Clears Dossier so the click opens the dialog and gets a cancel; the offered folders are
        // then read from the dialog object's sidebar.
        const auto Proposes = [](TForm1& F, Temoin& Qui) {
            Qui.Dossier.reset();
            F.Button1->click();
            QStringList Vus;
            for (const QUrl& Place : F.FileOpenDialog1->sidebarUrls())
                if (Place.isLocalFile() && Place.toLocalFile().contains(u"/d"_qs))
                    Vus.append(Place.toLocalFile());
            return Vus;
        };
        QCOMPARE(Proposes(Fenetre, T), Attendu);
        // The first ten entries of the dialog's history match the same list.
        QCOMPARE(Fenetre.FileOpenDialog1->history().mid(0, 10), Attendu);

        // De nouveau le cinquième : en tête, sans doublon.
        T.Dossier = Dossiers[5];
        QVERIFY(ParcourirEtAttendre(Fenetre));
        Attendu.removeAll(Dossiers[5]);
        Attendu.prepend(Dossiers[5]);
        QCOMPARE(Attendu.size(), 10);
        QCOMPARE(Proposes(Fenetre, T), Attendu);

        // Un parcours en échec ne compte pas ; un dossier disparu n'est plus proposé.
        const QString Disparu = Base.filePath(u"disparu"_qs);
        QVERIFY(QDir().mkdir(Disparu));
        T.Dossier = Disparu;
        // The folder vanishes before the walk, so the walk fails and the folder must not join the
        // list.
        T.ApresChoixDossier = [&] { QDir(Disparu).removeRecursively(); };
        QVERIFY(ParcourirEtAttendre(Fenetre));
        // Removes the hook so that later walks are not affected.
        T.ApresChoixDossier = nullptr;
        // Deleting index 9 from disk: a new window must no longer offer it, leaving nine entries.
        QVERIFY(QDir(Dossiers[9]).removeRecursively());
        Attendu.removeAll(Dossiers[9]);
        Temoin Suivant;
        TForm1 Nouvelle(InteractionsDe(Suivant));
        QCOMPARE(Proposes(Nouvelle, Suivant), Attendu);
        QSettings(QStringLiteral("clicharbre"), QStringLiteral("clicharbre")).clear();
    }

    // Une fois le remplacement accepté dans le dialogue (questionAvantDeRemplacer), le fichier
    // est récrit en entier : rien ne reste d'une version plus longue.
    void enregistrementAccepteRemplaceTouteLAncienneVersion() {
        QTemporaryDir Dossier;
        FenetreEssai E;
        TForm1& Fenetre = *E.Fenetre;
        E.T.Fichier = Dossier.filePath(QStringLiteral("liste.csv"));
        {
            QFile Ancien(*E.T.Fichier);
            QVERIFY(Ancien.open(QIODevice::WriteOnly));
            // A 10000-byte old file is longer than any output here, so leftover bytes would show
            // after a shorter write.
            Ancien.write(QByteArray(10000, 'x'));
        }

        QTemporaryDir SansImage;
        E.T.Dossier = SansImage.path();
        // An empty folder first gives the shortest output.
        QVERIFY(ParcourirEtAttendre(Fenetre));
        Fenetre.Button2->click();
        QCOMPARE(Octets(LireOctets(*E.T.Fichier)),
                 Octets(catalogue::EncoderTexteCSV("", catalogue::JeuDeCaracteresUtilisateur())));
        E.T.Dossier = E.Racine.path();
        QVERIFY(ParcourirEtAttendre(Fenetre));
        Fenetre.Button2->click();

        // The full catalogue then replaces that short output entirely.
        QCOMPARE(
            Octets(LireOctets(*E.T.Fichier)),
            Octets(catalogue::EncoderTexteCSV(CSVGlobal, catalogue::JeuDeCaracteresUtilisateur())));
        QCOMPARE(E.T.Messages.size(), 2);
        QCOMPARE(E.T.Messages[1].Texte, Enregistre);
    }

    void enregistrementSansDroitDEcritureMontreLErreur() {
        QTemporaryDir Dossier;
        const QString Protege = Dossier.filePath(QStringLiteral("protégé"));
        QVERIFY(QDir().mkdir(Protege));
        // Parent folder: owner rwx, others r-x, so the user nobody can still reach Protege.
        QVERIFY(QFile::setPermissions(Dossier.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ExeOwner | QFile::ReadOther |
                                                          QFile::ExeOther));
        // Protege has no write bit for anyone, so creating a file there fails with EACCES for any
        // user but root.
        QVERIFY(QFile::setPermissions(
            Protege, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        const QString Fichier = Protege + QStringLiteral("/liste.csv");

        // Root ignores permission bits, so under uid 0 the save runs in a child process as nobody.
        const QList<MessageVu> Messages =
            geteuid() == 0 ? EnregistrerCommeNobody(Fichier) : EnregistrerIci(Fichier);

        // Expected message: the path in quotes, then the system's description of EACCES, then a
        // period.
        const QString Attendu =
            QStringLiteral("Impossible de créer le fichier \"%1\". %2.")
                .arg(Fichier, QString::fromStdString(catalogue::DescriptionErreurSysteme(EACCES)));
        QCOMPARE(Messages.size(), 1);
        QCOMPARE(Messages[0].Texte, Attendu);
        QCOMPARE(Messages[0].Icone, QMessageBox::Critical);
        QCOMPARE(Messages[0].Titre, TitreApplication());
        // Nothing at all was created, hidden files included.
        QVERIFY(QDir(Protege)
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
        // Restores the owner's write bit so that QTemporaryDir can remove the tree.
        QFile::setPermissions(Protege, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

  public:
    // Un catalogue d'un dossier sans image, puis son enregistrement ; les boîtes vues.
    static QList<MessageVu> EnregistrerIci(const QString& Fichier) {
        // Public so that the free function EnregistrerEnEnfant can run it in the child process.
        QTemporaryDir SansImage;
        Temoin T;
        T.Dossier = SansImage.path();
        T.Fichier = Fichier;
        TForm1 Fenetre(InteractionsDe(T));
        // qFatal is used because this is not a test slot and must return a list; QVERIFY cannot be
        // used here.
        if (!ParcourirEtAttendre(Fenetre)) qFatal("Aucun parcours");
        Fenetre.Button2->click();
        return T.Messages;
    }

  private:
    // Root écrit partout : l'essai se fait dans un processus enfant sous l'utilisateur nobody.
    static QList<MessageVu> EnregistrerCommeNobody(const QString& Fichier) {
        // Resolves the nobody account; without it, the test cannot run as root and aborts.
        const passwd* Nobody = getpwnam("nobody");
        if (Nobody == nullptr) qFatal("Utilisateur nobody absent");
        const uid_t Uid = Nobody->pw_uid;
        const gid_t Gid = Nobody->pw_gid;
        QProcess Enfant;
        // Le lien de l'exécutable courant se suit sans droit sur les dossiers du chemin.
        Enfant.setProgram(QStringLiteral("/proc/self/exe"));
        // The child receives OptionEnregistrementEnfant and then the path. Its standard output is
        // parsed below.
        Enfant.setArguments({QString::fromLatin1(OptionEnregistrementEnfant), Fichier});
        // Standard error is forwarded to this process; only standard output is captured.
        Enfant.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Runs in the child before the program starts. Supplementary groups and the gid are
        // dropped before setuid, because after setuid the process may no longer change them. Any
        // failure exits with 97, which the check below treats as a failure.
        Enfant.setChildProcessModifier([Uid, Gid] {
            if (setgroups(0, nullptr) != 0 || setgid(Gid) != 0 || setuid(Uid) != 0) _exit(97);
        });
        Enfant.start();
        // A timeout, a crash or a nonzero exit code aborts the whole test run.
        if (!Enfant.waitForFinished(120000) || Enfant.exitStatus() != QProcess::NormalExit ||
            Enfant.exitCode() != 0)
            qFatal("Processus enfant en échec (code %d)", Enfant.exitCode());
        QList<MessageVu> Messages;
        const QStringList Lignes =
            QString::fromUtf8(Enfant.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // Each message is three lines: icon number, title, text. The condition I + 2 < size
        // ignores an incomplete trailing group.
        for (qsizetype I = 0; I + 2 < Lignes.size(); I += 3)
            Messages.append(
                {Lignes[I + 1], Lignes[I + 2], static_cast<QMessageBox::Icon>(Lignes[I].toInt())});
        return Messages;
    }
};

// Child-side counterpart: prints each box seen as icon, title and text on separate lines, the
// format that EnregistrerCommeNobody reads back.
int EnregistrerEnEnfant(const QString& Fichier) {
    for (const MessageVu& M : TestCommandes::EnregistrerIci(Fichier))
        std::printf("%d\n%s\n%s\n", static_cast<int>(M.Icone), M.Titre.toUtf8().constData(),
                    M.Texte.toUtf8().constData());
    return 0;
}

// Returns the test object to the caller. The moc include below supplies the meta-object for this
// Q_OBJECT class defined in a .cpp file.
std::unique_ptr<QObject> CreerTestCommandes() { return std::make_unique<TestCommandes>(); }

#include "TestCommandes.moc"
