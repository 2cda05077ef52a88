#include "app/ExecutionCatalogue.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

#include "catalogue/Catalogue.h"

namespace {

catalogue::OptionsCatalogue Reglages(const ReglagesParcours& Choix) {
    catalogue::OptionsCatalogue Options;
    Options.TousFormats = Choix.TousFormats;
    Options.Videos = Choix.Videos;
    Options.Annexes = Choix.Annexes;
    Options.Source = Choix.Source;
    Options.EntreesDesLignes = true;
    // L'index des dates déjà lues, sans réglage : une image inchangée n'est pas relue.
    Options.CheminIndex = catalogue::CheminIndexParDefaut();
    return Options;
}

// Une entrée de dossier finit par « / », une entrée d'image non ; chacune finit par un NUL.
void CompterLesEntrees(ExecutionCatalogue::Resultat& Sortie) {
    const std::string_view Entrees = Sortie.Entrees;
    std::size_t Debut = 0;
    while (Debut < Entrees.size()) {
        std::size_t Fin = Entrees.find('\0', Debut);
        if (Fin == std::string_view::npos) Fin = Entrees.size();
        if (Fin > Debut && Entrees[Fin - 1] == '/')
            ++Sortie.Dossiers;
        else
            ++Sortie.Images;
        Debut = Fin + 1;
    }
}

// Fils de parcours encore en vie après la fin de leur fenêtre.
std::atomic<int> FilsEncoreLaisses{0};

}  // namespace

struct ExecutionCatalogue::Partage {
    Partage(ListeurImages L, std::string Dossier, const ReglagesParcours& Choix)
        : Lister(std::move(L)), DossierRacine(std::move(Dossier)), Options(Reglages(Choix)) {}

    const ListeurImages Lister;
    const std::string DossierRacine;
    // Pris à la création, sur le fil de la fenêtre, qui tient à jour ceux de la locale.
    const catalogue::OptionsCatalogue Options;
    std::atomic<bool> ArretDemande{false};
    // Un seul avis de progression à la fois dans la file de la fenêtre.
    std::atomic<bool> AvisEnAttente{false};

    std::mutex Acces;  // pour ce qui suit
    // Nul quand la fenêtre a lâché le parcours : plus aucun avis ne part vers elle.
    ExecutionCatalogue* Destinataire = nullptr;
    catalogue::Progression DerniereProgression;
    bool Fini = false;
    bool Laisse = false;
    std::condition_variable FinDuFil;
    Resultat Sortie;  // écrit par le fil avant Fini, lu par la fenêtre après Terminee
};

ExecutionCatalogue::ExecutionCatalogue(ListeurImages Lister, std::string DossierRacine,
                                       const ReglagesParcours& Choix, QObject* Parent)
    : QObject(Parent),
      Partage_(std::make_shared<Partage>(std::move(Lister), std::move(DossierRacine), Choix)) {
    Partage_->Destinataire = this;
}

ExecutionCatalogue::~ExecutionCatalogue() { Lacher(AttenteDuFil); }

void ExecutionCatalogue::Lacher(std::chrono::milliseconds Attente) noexcept {
    DemanderArret();
    std::unique_lock Verrou(Partage_->Acces);
    if (!Partage_->Destinataire) return;
    Partage_->Destinataire = nullptr;
    if (!Partage_->FinDuFil.wait_for(Verrou, Attente, [this] { return Partage_->Fini; })) {
        Partage_->Laisse = true;
        ++FilsEncoreLaisses;
    }
}

void ExecutionCatalogue::Demarrer() {
    // Détaché : le fil tient sa part de l'état partagé, la fenêtre ne l'attend que peu.
    std::thread([Commun = Partage_] { Executer(Commun); }).detach();
}

void ExecutionCatalogue::DemanderArret() noexcept { Partage_->ArretDemande = true; }

bool ExecutionCatalogue::ArretDemande() const noexcept { return Partage_->ArretDemande; }

ExecutionCatalogue::Resultat& ExecutionCatalogue::LireResultat() { return Partage_->Sortie; }

const std::string& ExecutionCatalogue::DossierRacine() const { return Partage_->DossierRacine; }

int ExecutionCatalogue::FilsLaisses() noexcept { return FilsEncoreLaisses; }

void ExecutionCatalogue::Executer(const std::shared_ptr<Partage>& Commun) noexcept {
    Resultat Sortie;
    try {
        catalogue::SuiviCatalogue Suivi;
        Suivi.ArretDemande = &Commun->ArretDemande;
        Suivi.SurProgression = [&Commun](const catalogue::Progression& Etat) {
            SignalerProgression(Commun, Etat);
        };
        catalogue::TextesCatalogue Textes =
            Commun->Lister(Commun->DossierRacine, Commun->Options, &Suivi);
        Sortie.TexteCSV = std::move(Textes.CSV);
        Sortie.Entrees = std::move(Textes.Entrees);
        CompterLesEntrees(Sortie);
        // L'index des lignes se fait ici pour ne pas figer la fenêtre sur une longue liste ;
        // le texte lui-même passe sans copie.
        Sortie.TexteMemo = TexteIndexe(std::move(Textes.TXT));
    } catch (...) {
        Sortie = Resultat();
        Sortie.Erreur = std::current_exception();
    }
    std::lock_guard Verrou(Commun->Acces);
    Commun->Sortie = std::move(Sortie);
    Commun->Fini = true;
    Commun->FinDuFil.notify_all();
    if (Commun->Laisse) --FilsEncoreLaisses;
    // Un avis posté vers un objet détruit est retiré de la file avec lui ; la fenêtre ne le
    // détruit qu'après avoir pris le verrou.
    if (ExecutionCatalogue* Fenetre = Commun->Destinataire)
        QMetaObject::invokeMethod(
            Fenetre, [Fenetre] { emit Fenetre->Terminee(); }, Qt::QueuedConnection);
}

void ExecutionCatalogue::SignalerProgression(const std::shared_ptr<Partage>& Commun,
                                             const catalogue::Progression& Etat) {
    std::lock_guard Verrou(Commun->Acces);
    Commun->DerniereProgression = Etat;
    ExecutionCatalogue* Fenetre = Commun->Destinataire;
    if (!Fenetre || Commun->AvisEnAttente.exchange(true)) return;
    QMetaObject::invokeMethod(
        Fenetre,
        [Fenetre] {
            Partage& C = *Fenetre->Partage_;
            C.AvisEnAttente = false;
            catalogue::Progression Derniere;
            {
                const std::lock_guard V(C.Acces);
                Derniere = C.DerniereProgression;
            }
            emit Fenetre->Progression(Derniere);
        },
        Qt::QueuedConnection);
}
