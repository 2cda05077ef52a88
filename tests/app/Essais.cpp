/*
 * These are window test helpers. InteractionsDe routes every dialog, message box, desktop open and
 * listing through a Temoin, which answers from its optional fields and records what it sees. Its
 * lambdas hold the Temoin by reference, so it must outlive the window. ListeurRetenu wraps the
 * real engine so that a traversal stops at its first folder of a chosen pass until it is released
 * or asked to stop. FenetreEssai builds a temporary tree with RemplirArborescence, points the
 * Temoin at it and creates the window from it.
 */
#include "Essais.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <thread>

#include "app/SelecteurDossier.h"
#include "app/Unit1.h"
#include "catalogue/Exceptions.h"

namespace essais {

namespace {

// The engine takes std::string paths, so the name is converted to the local filesystem encoding.
std::string CheminMoteur(const QString& Chemin) { return QFile::encodeName(Chemin).toStdString(); }

// Parent folders are created first. Any failure aborts the run, because every later assertion
// depends on the tree.
void CreerFichier(const QString& Chemin, const QByteArray& Contenu) {
    QDir().mkpath(QFileInfo(Chemin).path());
    QFile Fichier(Chemin);
    if (!Fichier.open(QIODevice::WriteOnly) || Fichier.write(Contenu) != Contenu.size())
        qFatal("Impossible de créer %s", qPrintable(Chemin));
}

}  // namespace

InteractionsFenetre InteractionsDe(Temoin& T) {
    InteractionsFenetre I;
    // The mode is recorded with an empty name. The hook runs only when a folder is answered,
    // before the window receives it. Returning an empty optional acts as a cancel.
    I.DemanderDossier = [&T](SelecteurDossier& Dialogue) {
        T.DialoguesDossier.append(DialogueVu{static_cast<int>(Dialogue.fileMode()), QString()});
        if (T.Dossier && T.ApresChoixDossier) T.ApresChoixDossier();
        return T.Dossier;
    };
    I.DemanderFichier = [&T](QFileDialog& Dialogue) {
        // The dialog's proposal is recorded before answering: its mode, the name of its first
        // selected file and its directory.
        T.DialoguesFichier.append({static_cast<int>(Dialogue.fileMode()),
                                   QFileInfo(Dialogue.selectedFiles().value(0)).fileName(),
                                   Dialogue.directory().absolutePath()});
        // Le nom tapé reste dans le dialogue, comme après un vrai choix.
        if (!T.NomTape.isEmpty()) Dialogue.selectFile(T.NomTape);
        return T.Fichier;
    };
    I.AfficherMessage = [&T](QWidget*, const QString& Titre, const QString& Texte,
                             QMessageBox::Icon Icone) {
        // CurseurNormal is true when no override cursor is set at the moment the box would open.
        T.Messages.append({Titre, Texte, Icone, QGuiApplication::overrideCursor() == nullptr});
    };
    I.OuvrirAvecLeBureau = [&T](const QUrl& Adresse) {
        T.Ouvertures.append(Adresse);
        // Setting BureauOuvre to false lets a test simulate the desktop refusing to open the
        // address.
        return T.BureauOuvre;
    };
    I.ListerImages = [&T](const std::string& Dossier, const catalogue::OptionsCatalogue& Options,
                          const catalogue::SuiviCatalogue* Suivi) {
        // The count rises even when a substitute listing is used, so tests can check how many
        // traversals started.
        ++T.Parcours;
        // An empty Listeur falls back to the real engine with the same options and progress
        // callback.
        if (T.Listeur) return T.Listeur(Dossier, Options, Suivi);
        return catalogue::ListerImagesJpeg(Dossier, Options, Suivi);
    };
    return I;
}

bool ParcourirEtAttendre(TForm1& Fenetre) {
    QSignalSpy Fin(&Fenetre, &TForm1::FinParcours);
    Fenetre.Button1->click();
    // If the click started no traversal, for example because the folder dialog was cancelled, this
    // returns false at once without waiting.
    if (!Fenetre.ParcoursEnCours()) return false;
    // Une borne contre l'attente sans fin, non une mesure.
    return Fin.wait(60000);
}

Textes TextesDuMoteur(const QString& Dossier) {
    // The engine is called with the path alone, outside any window.
    return catalogue::ListerImagesJpeg(CheminMoteur(Dossier));
}

// This returns what() of the first std::exception thrown, or an empty string if the call succeeds.
// Other exception types propagate to the caller.
std::string ErreurDuMoteur(const QString& Dossier) {
    try {
        catalogue::ListerImagesJpeg(CheminMoteur(Dossier));
    } catch (const std::exception& E) {
        return E.what();
    }
    return {};
}

void RemplirArborescence(const QString& Racine) {
    // Every image gets the same four-byte content. The tree holds four folders (the root,
    // vacances, été and the empty vide) and five images whose extensions differ in case, plus one
    // text file that is not an image.
    const QByteArray Jpeg("\xFF\xD8\xFF\xD9", 4);
    CreerFichier(Racine + "/a.jpg", Jpeg);
    CreerFichier(Racine + "/B.JPEG", Jpeg);
    CreerFichier(Racine + "/notes.txt", "pas une image");
    CreerFichier(Racine + "/vacances/plage.jpg", Jpeg);
    CreerFichier(Racine + QString::fromUtf8("/vacances/été/soleil.jpg"), Jpeg);
    CreerFichier(Racine + QString::fromUtf8("/vacances/été/Ölbaum.jpeg"), Jpeg);
    QDir().mkpath(Racine + "/vide");
}

std::string LireOctets(const QString& Chemin) {
    QFile Fichier(Chemin);
    // A marker string replaces the content when the file can't be read, so a comparison fails
    // visibly instead of aborting.
    if (!Fichier.open(QIODevice::ReadOnly)) return "<illisible>";
    return Fichier.readAll().toStdString();
}

ListeurImages ListeurRetenu(std::shared_ptr<Retenue> Etat) {
    return [Etat](const std::string& Dossier, const catalogue::OptionsCatalogue& Options,
                  const catalogue::SuiviCatalogue* Suivi) {
        // The copy keeps the caller's stop flag, so stop requests still reach the engine. Each
        // progress is passed to the window before any hold.
        catalogue::SuiviCatalogue Retenant;
        Retenant.ArretDemande = Suivi->ArretDemande;
        Retenant.SurProgression = [Etat, Suivi](const catalogue::Progression& P) {
            Suivi->SurProgression(P);
            // Only progress from the chosen pass can hold. exchange(true) lets just the first such
            // callback hold, and every later one returns at once. The counters are saved before
            // the wait so the test can read them while held.
            if (P.Etape != Etat->Passe || Etat->Retenu.exchange(true)) return;
            Etat->DossiersTrouves = P.DossiersTrouves;
            Etat->DossiersVus = P.DossiersLus;
            Etat->ImagesVues = P.ImagesLues;
            // Une borne contre un test qui n'arrêterait jamais le parcours.
            const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            // The hold polls every 2 ms and ends on a stop request, on Relache, or after 60
            // seconds.
            while (!Suivi->ArretDemande->load() && !Etat->Relache &&
                   std::chrono::steady_clock::now() < Limite)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        };
        try {
            return catalogue::ListerImagesJpeg(Dossier, Options, &Retenant);
        } catch (const catalogue::EArretDemande&) {
            Etat->ArreteParLeMoteur = true;
            throw;
        }
    };
}

FenetreEssai::FenetreEssai() {
    // Racine is declared before T and Fenetre, so the tree exists before the window is built from
    // the Temoin.
    RemplirArborescence(Racine.path());
    T.Dossier = Racine.path();
    Fenetre = std::make_unique<TForm1>(InteractionsDe(T));
}

FenetreEssai::~FenetreEssai() = default;

// Active is needed by tests that send keys such as Escape. Exposed is enough for the others.
bool FenetreEssai::Montrer(Attente Jusqua) {
    Fenetre->show();
    return Jusqua == Attente::Active ? QTest::qWaitForWindowActive(Fenetre.get())
                                     : QTest::qWaitForWindowExposed(Fenetre.get());
}

bool FenetreEssai::LancerRetenu() {
    // The listing is replaced before the click, so this traversal is the one that gets held.
    T.Listeur = ListeurRetenu(Etat);
    Fenetre->Button1->click();
    // Une borne contre l'attente sans fin, non une mesure.
    return QTest::qWaitFor([this] { return Etat->Retenu.load(); }, 60000);
}

}  // namespace essais
