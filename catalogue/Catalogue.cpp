/*
 * Builds a catalogue in two phases. Cataloguer checks the root, notes the start instant, and lists
 * the whole tree into memory through a thread pool. Once the root shows content, it opens the
 * index and starts fetching the locale's date formats in parallel. EcrireArbre then goes through
 * the directories in traversal order and hands each output its directory, followed by the image
 * lines produced by DatesDesImages, in that same order. ListerImagesJpeg wires the list and CSV
 * outputs, plus entries when requested, and the remaining functions are thin helpers over the
 * listing, index and naming code.
 */
#include "catalogue/Catalogue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <future>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "catalogue/Exceptions.h"
#include "catalogue/SuiviDuParcours.h"
#include "catalogue/dates/ParametresFormat.h"
#include "catalogue/entetes/FormatsImage.h"
#include "catalogue/index/BaseIndex.h"
#include "catalogue/index/EmplacementIndex.h"
#include "catalogue/index/IndexDuParcours.h"
#include "catalogue/lecture/PolitiqueDesFils.h"
#include "catalogue/lecture/ReserveDeFils.h"
#include "catalogue/parcours/ArbreEnMemoire.h"
#include "catalogue/parcours/DatesDesImages.h"
#include "catalogue/parcours/ListageArbre.h"
#include "catalogue/parcours/TriDesNoms.h"
#include "catalogue/sorties/NomAffichable.h"
#include "catalogue/sorties/SortieCsv.h"
#include "catalogue/sorties/SortieEntrees.h"
#include "catalogue/sorties/SortieListe.h"
#include "catalogue/systeme/Chemins.h"
#include "catalogue/systeme/DecodageNoms.h"
#include "catalogue/systeme/SeparateursLocale.h"

namespace catalogue {

namespace {

// Les familles que les options font cataloguer.
FormatsRetenus RetenusPar(const OptionsCatalogue& Options) {
    // The brace order must follow the field order of FormatsRetenus: all formats first, then
    // videos.
    return {Options.TousFormats, Options.Videos};
}

// Le début du parcours pour l'index : son jour et l'instant, à l'horloge grossière du noyau
// (celle des dates des fichiers), en nanosecondes.
struct DebutPourLIndex {
    std::int64_t Jour = 0;
    std::int64_t Instant = 0;
};

DebutPourLIndex MaintenantPourLIndex() {
    timespec Maintenant{};
    clock_gettime(CLOCK_REALTIME_COARSE, &Maintenant);
    const auto Secondes = static_cast<std::int64_t>(Maintenant.tv_sec);
    // For example, tv_sec 172800 gives Jour 2, and Instant is tv_sec × 10⁹ plus tv_nsec, which
    // fits in 64 bits.
    return {Secondes / 86400, Secondes * 1000000000 + Maintenant.tv_nsec};
}

// Seconde phase : chaque dossier, dans l'ordre du parcours, puis les lignes de ses images,
// formées par les fils et rendues dans ce même ordre, données à chaque sortie.
void EcrireArbre(const ArbreEnMemoire& Arbre, const NomCatalogue& Racine, ReserveDeFils& Reserve,
                 const OptionsCatalogue& Options, const ParametresFormat& Format,
                 const SuiviCatalogue* Suivi, Progression& Compte,
                 std::span<SortieCatalogue* const> Sorties, IndexDuParcours* Index) {
    // Built from the tree that is already fully listed, so every output learns the maximum depth
    // and the directory count before the first line.
    const DebutDuParcours Debut{Arbre.ProfondeurMax(), Arbre.NombreDossiers(), Format,
                                Options.Source};
    std::vector<std::shared_ptr<const FormeDesImages>> Formes;
    for (SortieCatalogue* Sortie : Sorties) {
        Sortie->Debut(Debut);
        // Formes keeps the order of Sorties, so Lot.Lignes[K] below belongs to Sorties[K].
        Formes.push_back(Sortie->Forme());
    }
    const std::vector<std::uint32_t> Ordre = Arbre.OrdreDuParcours();
    DatesDesImages Dates(Arbre, Ordre, std::move(Formes), Racine, RetenusPar(Options), Reserve,
                         Suivi, Options.AvantLectureImage, Options.Annexes, Index);
    std::vector<NomCatalogue> Dossiers;
    for (const std::uint32_t Indice : Ordre) {
        // The stop request is checked once per directory, before that directory's lines are
        // written.
        VerifierArret(Suivi);
        const DossierEnMemoire& Dossier = Arbre.Dossier(Indice);
        const DossierCatalogue Courant = Arbre.VuDuDossier(Indice, Racine, Dossiers);
        for (SortieCatalogue* Sortie : Sorties) Sortie->Dossier(Courant);
        // Batches are pulled until this directory's NombreImages lines are delivered. An empty
        // batch ends the loop, so a shortfall cannot spin forever.
        for (std::uint64_t Rendues = 0; Rendues < Dossier.NombreImages;) {
            LignesDUnLot Lot = Dates.Suivant();
            if (Lot.Images == 0) break;
            for (std::size_t K = 0; K < Sorties.size(); ++K)
                Sorties[K]->Images(std::move(Lot.Lignes[K]));
            Rendues += Lot.Images;
            Compte.ImagesLues += Lot.Images;
        }
        ++Compte.DossiersLus;
        Signaler(Suivi, Compte);
    }
}

// True for an empty string as well, since every byte up to 0x20 (control characters and space)
// counts as blank.
bool EstBlanc(std::string_view Texte) {
    return std::all_of(Texte.begin(), Texte.end(),
                       [](char C) { return static_cast<unsigned char>(C) <= 0x20; });
}

// Un lien vers un dossier ne compte que si sa cible s'ouvre en lecture.
bool EstDossierExistant(const std::string& Chemin) {
    struct stat Etat;
    // stat follows links, so this rejects anything whose final target is not a directory.
    if (stat(Chemin.c_str(), &Etat) != 0 || !S_ISDIR(Etat.st_mode)) return false;
    struct stat Lien;
    if (lstat(Chemin.c_str(), &Lien) != 0) return false;
    // A real directory is accepted without opening it; only a link pays the extra open.
    if (!S_ISLNK(Lien.st_mode)) return true;
    const int Descripteur = open(Chemin.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Descripteur < 0) return false;
    close(Descripteur);
    return true;
}

}  // namespace

std::size_t FilsDeLectureParDefaut(bool AvecAnneau) {
    return PolitiqueDesFils::DuProcessus().FilsParDefaut(AvecAnneau);
}

void Cataloguer(const std::string& DossierRacine, std::span<SortieCatalogue* const> Sorties,
                const OptionsCatalogue& Options, const SuiviCatalogue* Suivi) {
    // Rejected before CheminComplet, so a blank argument never resolves to some other directory.
    if (EstBlanc(DossierRacine)) throw EArgumentException("Le dossier racine est vide.");
    const std::string Racine = CheminComplet(DossierRacine);
    if (!EstDossierExistant(Racine))
        throw EDirectoryNotFoundException("Le dossier \"" + CheminPourMessage(Racine) +
                                          "\" est introuvable.");
    PrendreLeFuseau();
    // Avant tout stat d'une image : un fichier changé depuis n'est pas noté.
    const DebutPourLIndex Debut = MaintenantPourLIndex();
    const std::string Jeu = JeuDesNoms();
    const std::string_view OctetsRacine = NomDe(Racine);
    std::string TexteRacine;
    const std::string_view Texte = DecodageNoms(Jeu).Texte(OctetsRacine, TexteRacine);
    // L'arbre avant la réserve : les fils lisent ses noms jusqu'à leur fin.
    // L'index et les motifs de la locale, pris pendant que l'arbre se liste, dès que la racine
    // a du contenu : un dossier vide ou sans image ni sous-dossier n'en paie aucun.
    std::optional<IndexDuParcours> Index;
    std::future<ParametresFormat> Locale;
    // Called by ListerArbre when the root first shows content. If it never runs, Index stays empty
    // and Locale stays invalid.
    const auto AuPremierContenu = [&] {
        if (!Options.CheminIndex.empty())
            Index.emplace(Options.CheminIndex, Racine, Debut.Jour, Debut.Instant);
        if (Options.FormatDeLaLocale)
            Locale =
                std::async(std::launch::async, [] { return ParametresDeLocale(NomLocaleHeure()); });
    };
    ArbreEnMemoire Arbre(Racine);
    const ChoixDesFils Choix =
        PolitiqueDesFils::DuProcessus().Choisir(Racine, Options.FilsDeLecture);
    ReserveDeFils Reserve(Choix, Jeu, Suivi ? Suivi->ArretDemande : nullptr);
    Progression Compte;
    ListerArbre(Arbre, Reserve, RetenusPar(Options), Suivi, Compte, Options.Annexes,
                AuPremierContenu, [&Index, &Options] {
                    if (Index && Options.IndexAvantLesDossiers) Index->Instantane();
                    return Index ? &*Index : nullptr;
                });
    Compte.Etape = Progression::Passe::Lecture;
    Compte.DossiersTotal = Arbre.NombreDossiers();
    // get() waits for the locale thread if it is still running; without it, the formats come from
    // Options.Format.
    const ParametresFormat Format = Locale.valid() ? Locale.get() : Options.Format;
    EcrireArbre(Arbre, {OctetsRacine, Texte}, Reserve, Options, Format, Suivi, Compte, Sorties,
                Index ? &*Index : nullptr);
    // Finished only after every output has received every line.
    if (Index) Index->Finir();
}

std::string CheminIndexParDefaut() { return CheminDeLIndexParDefaut(); }

void ViderIndex(const std::string& Chemin) { SupprimerIndex(Chemin); }

TextesCatalogue ListerImagesJpeg(const std::string& DossierRacine, const OptionsCatalogue& Options,
                                 const SuiviCatalogue* Suivi) {
    SortieListe Liste;
    SortieCsv Csv;
    SortieEntrees Entrees;
    std::vector<SortieCatalogue*> Sorties = {&Liste, &Csv};
    // When entry lines are not requested, the third text comes from an output that never received
    // any data.
    if (Options.EntreesDesLignes) Sorties.push_back(&Entrees);
    Cataloguer(DossierRacine, Sorties, Options, Suivi);
    return {std::move(Liste.Texte()), std::move(Csv.Texte()), std::move(Entrees.Texte())};
}

// Uses its own listing with the default thread choice, no retained formats and no tracking, and
// adds the tree's maximum depth to NiveauCourant.
int CalculerProfondeurMax(const std::string& DossierCourant, int NiveauCourant) {
    ArbreEnMemoire Arbre(DossierCourant);
    ReserveDeFils Reserve(ChoixDesFils{}, JeuDesNoms(), nullptr);
    Progression Compte;
    ListerArbre(Arbre, Reserve, FormatsRetenus{}, nullptr, Compte);
    return NiveauCourant + Arbre.ProfondeurMax();
}

bool EstImageJpeg(const std::string& NomFichier) {
    return FormatSelonNom(NomFichier, false).has_value();
}

void TrierListe(std::vector<std::string>& Liste) {
    // The sort key is NomDe of each path rather than the whole string.
    TrierParNom(Liste, [](const std::string& Chemin) { return NomDe(Chemin); });
}

}  // namespace catalogue
