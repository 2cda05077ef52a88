// Affichage d'une liste arborescente d'un million d'images dans la fenêtre : la vue de Memo1
// contre QPlainTextEdit, dans la même exécution : la liste est faite une fois, puis chaque
// mesure tourne dans son processus enfant, pour que la mémoire de l'une ne fausse pas l'autre.
// Temps de chaque étape et mémoire résidente (VmRSS) avant et après. Rien n'est un test :
// les chiffres vont au rapport.
// affichage_liste [IMAGES]   (1 000 000 par défaut ; -platform offscreen ou xcb au choix)
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <utility>

#include "app/TexteIndexe.h"
#include "app/VueListe.h"

namespace {

// Mémoire résidente du processus, en Mio.
double MioResidents() {
    // Reads the kernel's status file line by line; the VmRSS value is in kB, so a line such as
    // "VmRSS:  204800 kB" gives 204800 / 1024 = 200.0 Mio. An unreadable file or a missing line
    // gives 0.
    std::ifstream Etat("/proc/self/status");
    std::string Ligne;
    while (std::getline(Etat, Ligne))
        if (Ligne.rfind("VmRSS:", 0) == 0) return std::strtod(Ligne.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

double Millisecondes(const std::function<void()>& Etape) {
    // steady_clock is monotonic, so a change of the system clock during a step cannot skew the
    // measure.
    const auto Debut = std::chrono::steady_clock::now();
    Etape();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Debut)
        .count();
}

// Comme le moteur l'écrit : années, puis dossiers d'une centaine d'images, fins CR LF.
std::string ListeRealiste(long Images) {
    static const char* const Sujets[] = {
        "Mariage de Léa", "Vacances",  "Noël",  "Été à Noirmoutier",
        "Anniversaire",   "Randonnée", "Divers"};
    static const char* const Prefixes[] = {"IMG_", "DSC_", "P101", "DSCF"};
    // Fixed seed: every run builds the same list, and both children measure the same text since it
    // is built before the forks.
    std::mt19937 Hasard(42);
    std::string Texte = "[photos]\r\n";
    // About 48 bytes per image line, to limit reallocations while appending.
    Texte.reserve(static_cast<std::size_t>(Images) * 48);
    char Ligne[160];
    long Fait = 0;
    // Each year holds at most 400 folders of 100 images, so 40 000 images; the default million
    // spans 25 years, 2000 to 2024, and a count that is not a multiple of 100 leaves the last
    // folder partial.
    for (int Annee = 2000; Fait < Images; ++Annee) {
        std::snprintf(Ligne, sizeof Ligne, "  [%d]\r\n", Annee);
        Texte += Ligne;
        for (int Dossier = 0; Dossier < 400 && Fait < Images; ++Dossier) {
            const int Mois = 1 + Dossier % 12;
            const int Jour = 1 + Dossier % 28;
            std::snprintf(Ligne, sizeof Ligne, "    [%d-%02d-%02d %s]\r\n", Annee, Mois, Jour,
                          Sujets[Hasard() % 7]);
            Texte += Ligne;
            const char* Prefixe = Prefixes[Hasard() % 4];
            for (int I = 0; I < 100 && Fait < Images; ++I, ++Fait) {
                std::snprintf(Ligne, sizeof Ligne,
                              "      %s%04d.jpg \xE2\x80\x94 %02d/%02d/%d %02d:%02d:%02d\r\n",
                              Prefixe, I + 1, Jour, Mois, Annee, static_cast<int>(Hasard() % 24),
                              static_cast<int>(Hasard() % 60), static_cast<int>(Hasard() % 60));
                Texte += Ligne;
            }
        }
    }
    return Texte;
}

// L'ancienne forme du texte de Memo1 : CR LF devenus LF, puis QString.
QString EnTexteQt(const std::string& Liste) {
    std::string Texte;
    Texte.reserve(Liste.size());
    // Drops a CR only when an LF follows it: "a\r\nb\r" becomes "a\nb\r", and a lone CR is kept.
    for (std::size_t I = 0; I < Liste.size(); ++I)
        if (!(Liste[I] == '\r' && I + 1 < Liste.size() && Liste[I + 1] == '\n')) Texte += Liste[I];
    return QString::fromStdString(Texte);
}

void Afficher(const char* Etape, double Ms) { std::printf("  %-44s %9.1f ms\n", Etape, Ms); }

void Memoire(const char* Quand) { std::printf("  %-44s %9.1f Mio\n", Quand, MioResidents()); }

// Takes the list by value so it can be moved into the index instead of copied; indexing and
// DefinirTexte are then timed separately.
void MesurerVue(std::string Liste) {
    std::printf("VueListe (Memo1)\n");
    Memoire("VmRSS avant (liste seule)");
    VueListe Vue;
    Vue.resize(1100, 508);
    Vue.show();
    // Lets the pending show and resize events run before any timing starts.
    QApplication::processEvents();
    TexteIndexe Texte;
    Afficher("index des lignes (fil de travail)",
             Millisecondes([&] { Texte = TexteIndexe(std::move(Liste)); }));
    Afficher("DefinirTexte (fil de la fenêtre)",
             Millisecondes([&] { Vue.DefinirTexte(std::move(Texte)); }));
    // grab() renders the widget into a pixmap, which forces a full paint even on the offscreen
    // platform.
    Afficher("première peinture", Millisecondes([&] { Vue.grab(); }));
    QScrollBar* Barre = Vue.verticalScrollBar();
    Afficher("défilement au milieu et peinture", Millisecondes([&] {
                 Barre->setValue(Barre->maximum() / 2);
                 Vue.grab();
             }));
    Afficher("défilement à la fin et peinture", Millisecondes([&] {
                 Barre->setValue(Barre->maximum());
                 Vue.grab();
             }));
    Memoire("VmRSS après");
    Afficher("tout sélectionner et copier", Millisecondes([&] {
                 Vue.ToutSelectionner();
                 Vue.Copier();
             }));
    std::printf("  lignes : %zu\n", Vue.NombreLignes());
}

void MesurerZoneDeTexte(const std::string& Liste) {
    std::printf("QPlainTextEdit (ancien Memo1)\n");
    Memoire("VmRSS avant (liste seule)");
    QPlainTextEdit Zone;
    Zone.setReadOnly(true);
    Zone.setUndoRedoEnabled(false);
    Zone.resize(1100, 508);
    Zone.show();
    QApplication::processEvents();
    QString Texte;
    Afficher("conversion en QString (fil de travail)",
             Millisecondes([&] { Texte = EnTexteQt(Liste); }));
    Afficher("setPlainText (fil de la fenêtre)", Millisecondes([&] { Zone.setPlainText(Texte); }));
    // Released before the next measures, so the later VmRSS reading does not count this copy of
    // the text alongside the widget's own.
    Texte.clear();
    Afficher("première peinture", Millisecondes([&] { Zone.grab(); }));
    QScrollBar* Barre = Zone.verticalScrollBar();
    Afficher("défilement au milieu et peinture", Millisecondes([&] {
                 Barre->setValue(Barre->maximum() / 2);
                 Zone.grab();
             }));
    Afficher("défilement à la fin et peinture", Millisecondes([&] {
                 Barre->setValue(Barre->maximum());
                 Zone.grab();
             }));
    Memoire("VmRSS après");
    std::printf("  lignes : %d\n", Zone.blockCount());
}

// Dans un processus enfant, avec sa propre application Qt.
int DansUnEnfant(int argc, char** argv, const std::function<void()>& Mesure) {
    // Flushed before fork so text still buffered in the parent is not printed a second time by the
    // child.
    std::fflush(stdout);
    const pid_t Enfant = fork();
    if (Enfant < 0) return 1;
    if (Enfant == 0) {
        QApplication Application(argc, argv);
        // La police de la fenêtre.
        QFont Police = QApplication::font();
        Police.setPointSize(9);
        QApplication::setFont(Police);
        std::printf("plateforme %s\n", qPrintable(QGuiApplication::platformName()));
        Mesure();
        std::fflush(stdout);
        // _exit leaves without running the destructors and exit handlers inherited through fork;
        // stdout was flushed just above for that reason.
        _exit(0);
    }
    int Etat = 0;
    waitpid(Enfant, &Etat, 0);
    // A child ended by a signal counts as one failure.
    return WIFEXITED(Etat) ? WEXITSTATUS(Etat) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    long Images = 1'000'000;
    for (int I = 1; I < argc; ++I)
        if (const long Nombre = std::strtol(argv[I], nullptr, 10); Nombre > 0) Images = Nombre;
    std::string Liste = ListeRealiste(Images);
    std::printf("liste : %ld images, %.1f Mio\n", Images,
                static_cast<double>(Liste.size()) / 1048576.0);
    int Echecs = DansUnEnfant(argc, argv, [&] { MesurerZoneDeTexte(Liste); });
    // The move happens in the child's copy of the memory, so the parent's Liste stays intact and
    // both measures start from the same list.
    Echecs += DansUnEnfant(argc, argv, [&] { MesurerVue(std::move(Liste)); });
    return Echecs == 0 ? 0 : 1;
}
