#include "app/ExecutionCatalogue.h"

#include <utility>

namespace {

catalogue::OptionsCatalogue Reglages(bool TousFormats) {
    catalogue::OptionsCatalogue Options;
    Options.TousFormats = TousFormats;
    return Options;
}

}  // namespace

ExecutionCatalogue::ExecutionCatalogue(ListeurImages Lister, std::string DossierRacine,
                                       bool TousFormats, QObject* Parent)
    : QObject(Parent),
      Lister_(std::move(Lister)),
      DossierRacine_(std::move(DossierRacine)),
      Options_(Reglages(TousFormats)) {}

ExecutionCatalogue::~ExecutionCatalogue() {
    DemanderArret();
    if (Fil_.joinable()) Fil_.join();
}

void ExecutionCatalogue::Demarrer() {
    Fil_ = std::thread([this] { Executer(); });
}

void ExecutionCatalogue::DemanderArret() noexcept { ArretDemande_ = true; }

bool ExecutionCatalogue::ArretDemande() const noexcept { return ArretDemande_; }

void ExecutionCatalogue::Executer() noexcept {
    try {
        catalogue::SuiviCatalogue Suivi;
        Suivi.ArretDemande = &ArretDemande_;
        Suivi.SurProgression = [this](const catalogue::Progression& Etat) {
            SignalerProgression(Etat);
        };
        catalogue::TextesCatalogue Textes = Lister_(DossierRacine_, Options_, &Suivi);
        Resultat_.TexteCSV = std::move(Textes.CSV);
        // L'index des lignes se fait ici pour ne pas figer la fenêtre sur une longue liste ;
        // le texte lui-même passe sans copie.
        Resultat_.TexteMemo = TexteIndexe(std::move(Textes.TXT));
    } catch (...) {
        Resultat_.Erreur = std::current_exception();
        Resultat_.TexteCSV.clear();
        Resultat_.TexteMemo = TexteIndexe();
    }
    // Un avis posté vers un objet détruit est retiré de la file avec lui.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (Fil_.joinable()) Fil_.join();
            emit Terminee();
        },
        Qt::QueuedConnection);
}

void ExecutionCatalogue::SignalerProgression(const catalogue::Progression& Etat) {
    {
        const std::lock_guard Verrou(AccesProgression_);
        DerniereProgression_ = Etat;
    }
    if (AvisEnAttente_.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            AvisEnAttente_ = false;
            catalogue::Progression Derniere;
            {
                const std::lock_guard Verrou(AccesProgression_);
                Derniere = DerniereProgression_;
            }
            emit Progression(Derniere);
        },
        Qt::QueuedConnection);
}
