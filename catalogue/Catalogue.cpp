#include "catalogue/Catalogue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "catalogue/Exceptions.h"
#include "catalogue/SuiviDuParcours.h"
#include "catalogue/dates/ParametresFormat.h"
#include "catalogue/entetes/FormatsImage.h"
#include "catalogue/lecture/BudgetDescripteurs.h"
#include "catalogue/lecture/ReserveDeFils.h"
#include "catalogue/parcours/ArbreEnMemoire.h"
#include "catalogue/parcours/DatesDesImages.h"
#include "catalogue/parcours/ListageArbre.h"
#include "catalogue/parcours/TriDesNoms.h"
#include "catalogue/sorties/LigneCsv.h"
#include "catalogue/sorties/NomAffichable.h"
#include "catalogue/systeme/AnneauES.h"
#include "catalogue/systeme/Chemins.h"
#include "catalogue/systeme/DecodageNoms.h"
#include "catalogue/systeme/PartageReseau.h"

namespace catalogue {

namespace {

// Chaque fil tient au moins trois descripteurs à la fois (un dossier, son anneau et une
// image) ; au-delà de quelques centaines de fils, rien ne se gagne plus.
constexpr std::size_t FilsAuPlus = 256;
constexpr std::size_t DescripteursParFil = 3;

// 0 : pas de réserve, tout sur le fil appelant.
std::size_t FilsDeLaReserve(std::size_t Demandes, bool AvecAnneau) {
    std::size_t Fils = Demandes == 0 ? FilsDeLectureParDefaut(AvecAnneau) : Demandes;
    Fils = std::min({Fils, FilsAuPlus, DescripteursDuParcours() / DescripteursParFil});
    return Fils <= 1 ? 0 : Fils;
}

// Sur un partage, l'anneau ne fait que confier chaque requête à un fil du noyau, l'une après
// l'autre : des fils à nous, un par requête en cours, font mieux (1 000 images à 1 ms par
// requête : 0,16 s contre 0,22 s avec l'anneau et 32 fils).
bool AnneauPourLeDossier(const std::string& Racine) {
    return !EstSurUnPartage(Racine) && AnneauES::Creer(1) != nullptr;
}

void AjouterImage(TextesCatalogue& Textes, std::string_view Indentation,
                  std::string_view DebutLigneCSV, std::string_view Nom,
                  const std::optional<DateHeure>& Date, const ParametresFormat& Format) {
    std::string DateCSV;
    std::string HeureCSV;
    Textes.TXT += Indentation;
    AjouterNomAffichable(Textes.TXT, Nom);
    Textes.TXT += " \xE2\x80\x94 ";
    if (Date) {
        DateCSV = FormerDateCSV(*Date, Format);
        HeureCSV = FormerHeureCSV(*Date, Format);
        Textes.TXT += DateCSV;
        Textes.TXT += ' ';
        Textes.TXT += HeureCSV;
    } else {
        Textes.TXT += "date inconnue";
    }
    Textes.TXT += "\r\n";
    AjouterLigneCSV(Textes.CSV, DebutLigneCSV, Nom, DateCSV, HeureCSV);
    Textes.CSV += "\r\n";
}

// Seconde phase : l'arbre écrit dans l'ordre du parcours, chaque dossier suivi de ses
// images puis de ses sous-dossiers, les dates venant des fils dans ce même ordre.
void EcrireArbre(const ArbreEnMemoire& Arbre, ReserveDeFils& Reserve,
                 const OptionsCatalogue& Options, const SuiviCatalogue* Suivi, Progression& Compte,
                 TextesCatalogue& Textes) {
    const std::vector<std::uint32_t> Ordre = Arbre.OrdreDuParcours();
    DatesDesImages Dates(Arbre, Ordre, Reserve, Suivi, Options.AvantLectureImage);
    for (const std::uint32_t Indice : Ordre) {
        VerifierArret(Suivi);
        const DossierEnMemoire& Dossier = Arbre.Dossier(Indice);
        if (Indice != 0) {
            Textes.TXT.append(std::size_t{Dossier.Niveau} * 2, ' ');
            Textes.TXT += '[';
            AjouterNomAffichable(Textes.TXT, Arbre.Texte(Dossier.Nom));
            Textes.TXT += "]\r\n";
        }
        if (Dossier.NombreImages > 0) {
            const std::string Indentation((std::size_t{Dossier.Niveau} + 1) * 2, ' ');
            const std::string DebutLigneCSV =
                DebutDeLigne(Arbre.NomsDepuisRacine(Indice), Arbre.ProfondeurMax());
            for (std::uint64_t I = 0; I < Dossier.NombreImages; ++I) {
                VerifierArret(Suivi);
                const std::optional<DateHeure> Date = Dates.Suivante();
                AjouterImage(Textes, Indentation, DebutLigneCSV,
                             Arbre.Texte(Arbre.Image(Dossier.PremiereImage + I)), Date,
                             Options.Format);
                ++Compte.ImagesLues;
            }
        }
        ++Compte.DossiersLus;
        Signaler(Suivi, Compte);
    }
}

bool EstBlanc(std::string_view Texte) {
    return std::all_of(Texte.begin(), Texte.end(),
                       [](char C) { return static_cast<unsigned char>(C) <= 0x20; });
}

// Un lien vers un dossier ne compte que si sa cible s'ouvre en lecture.
bool EstDossierExistant(const std::string& Chemin) {
    struct stat Etat;
    if (stat(Chemin.c_str(), &Etat) != 0 || !S_ISDIR(Etat.st_mode)) return false;
    struct stat Lien;
    if (lstat(Chemin.c_str(), &Lien) != 0) return false;
    if (!S_ISLNK(Lien.st_mode)) return true;
    const int Descripteur = open(Chemin.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Descripteur < 0) return false;
    close(Descripteur);
    return true;
}

}  // namespace

// Sur un partage où chaque requête attend 1 ou 5 ms, 32 fils font mieux que 16 et autant
// que 64 (1 000 images : 0,15 s contre 0,19 s à 1 ms ; 0,34 s contre 0,57 s à 5 ms). Sur
// un disque local, la régulation n'en fait travailler qu'autant que de cœurs.
// Avec l'anneau du noyau, chaque fil garde à lui seul un groupe d'images en cours : deux par
// cœur suffisent (mesuré à froid sur 20 000 images : 4 fils, 0,47 s ; jusqu'à 32, 0,64 s).
// Sans lui, chaque requête en cours est un fil qui l'attend.
std::size_t FilsDeLectureParDefaut(bool AvecAnneau) {
    const std::size_t Coeurs = std::max(1u, std::thread::hardware_concurrency());
    if (AvecAnneau) return 2 * Coeurs;
    return std::max<std::size_t>(32, 4 * Coeurs);
}

TextesCatalogue ListerImagesJpeg(const std::string& DossierRacine, const OptionsCatalogue& Options,
                                 const SuiviCatalogue* Suivi) {
    if (EstBlanc(DossierRacine)) throw EArgumentException("Le dossier racine est vide.");
    const std::string Racine = CheminComplet(DossierRacine);
    if (!EstDossierExistant(Racine))
        throw EDirectoryNotFoundException("Le dossier \"" + CheminPourMessage(Racine) +
                                          "\" est introuvable.");
    const std::string Jeu = JeuDesNoms();
    TextesCatalogue Textes;
    Textes.TXT += '[';
    std::string TexteRacine;
    AjouterNomAffichable(Textes.TXT, DecodageNoms(Jeu).Texte(NomDe(Racine), TexteRacine));
    Textes.TXT += "]\r\n";
    // L'arbre avant la réserve : les fils lisent ses noms jusqu'à leur fin.
    ArbreEnMemoire Arbre(Racine);
    const bool AvecAnneau = AnneauPourLeDossier(Racine);
    ReserveDeFils Reserve(FilsDeLaReserve(Options.FilsDeLecture, AvecAnneau), Jeu,
                          Suivi ? Suivi->ArretDemande : nullptr, AvecAnneau);
    Progression Compte;
    ListerArbre(Arbre, Reserve, Options.TousFormats, Suivi, Compte);
    Compte.Etape = Progression::Passe::Lecture;
    Compte.DossiersTotal = Arbre.NombreDossiers();
    EcrireArbre(Arbre, Reserve, Options, Suivi, Compte, Textes);
    return Textes;
}

int CalculerProfondeurMax(const std::string& DossierCourant, int NiveauCourant) {
    ArbreEnMemoire Arbre(DossierCourant);
    ReserveDeFils Reserve(0, JeuDesNoms(), nullptr, false);
    Progression Compte;
    ListerArbre(Arbre, Reserve, false, nullptr, Compte);
    return NiveauCourant + Arbre.ProfondeurMax();
}

bool EstImageJpeg(const std::string& NomFichier) {
    return FormatSelonNom(NomFichier, false).has_value();
}

void TrierListe(std::vector<std::string>& Liste) {
    TrierParNom(Liste, [](const std::string& Chemin) { return NomDe(Chemin); });
}

}  // namespace catalogue
