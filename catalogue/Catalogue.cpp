#include "catalogue/Catalogue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <numeric>
#include <utility>

#include "catalogue/DateImage.h"
#include "catalogue/Exceptions.h"
#include "catalogue/LectureAnticipee.h"
#include "catalogue/NomAffichable.h"
#include "catalogue/ParametresFormat.h"
#include "catalogue/csv/LigneCsv.h"
#include "catalogue/entetes/LecteurJpeg.h"
#include "catalogue/systeme/Chemins.h"
#include "catalogue/systeme/Collation.h"
#include "catalogue/systeme/DecodageNoms.h"
#include "catalogue/systeme/ListageDossier.h"

namespace catalogue {

namespace {

// Dossiers de la descente en cours : un dossier déjà présent n'est pas relu,
// ce qui arrête les boucles de liens.
class CheminDeDescente {
  public:
    bool Contient(dev_t Peripherique, ino_t Inode) const {
        return std::any_of(Dossiers.begin(), Dossiers.end(), [&](const Dossier& D) {
            return D.Peripherique == Peripherique && D.Inode == Inode;
        });
    }
    bool Vide() const { return Dossiers.empty(); }
    // Le dossier qui contient celui qu'on va lister est-il sur un système du noyau ?
    bool DernierDuNoyau() const { return !Dossiers.empty() && Dossiers.back().DuNoyau; }
    void Entrer(const ContenuDossier& Contenu) {
        Dossiers.push_back({Contenu.Peripherique, Contenu.Inode, Contenu.DuNoyau});
    }
    void Sortir() { Dossiers.pop_back(); }

  private:
    struct Dossier {
        dev_t Peripherique;
        ino_t Inode;
        bool DuNoyau;
    };
    std::vector<Dossier> Dossiers;
};

// Contenu d'un dossier, vide (sa ligne seule, comme un dossier illisible) quand il est
// illisible, déjà sur la descente, ou quand lui ou le dossier qui le contient est sur un
// système de fichiers du noyau. Le contenant compte aussi : /proc/self/root, lien vers un
// vrai système, ferait sinon parcourir tout le disque. La racine, seule sur une descente
// vide, est listée quel que soit son système. Rien n'est ouvert sous un dossier du noyau.
ContenuDossier ListerSelonLaDescente(const std::string& Dossier, const CheminDeDescente& Descente) {
    if (Descente.DernierDuNoyau()) return {};
    ContenuDossier Contenu = OuvrirDossier(Dossier);
    if (!Contenu.Lisible) return Contenu;
    if (Descente.Contient(Contenu.Peripherique, Contenu.Inode)) return {};
    if (Contenu.DuNoyau && !Descente.Vide()) return {};
    LireEntrees(Contenu);
    return Contenu;
}

// Tri par clés ICU calculées une fois par entrée ; à égalité, les octets décident,
// pour que deux parcours donnent le même texte.
template <typename Element, typename Nom>
void TrierParNom(std::vector<Element>& Liste, Nom NomDeElement) {
    std::vector<std::string> Cles;
    Cles.reserve(Liste.size());
    for (const Element& E : Liste) Cles.push_back(CleDeTri(NomDeElement(E)));
    std::vector<std::size_t> Ordre(Liste.size());
    std::iota(Ordre.begin(), Ordre.end(), std::size_t{0});
    std::sort(Ordre.begin(), Ordre.end(), [&](std::size_t A, std::size_t B) {
        if (const int C = Cles[A].compare(Cles[B]); C != 0) return C < 0;
        return NomDeElement(Liste[A]) < NomDeElement(Liste[B]);
    });
    std::vector<Element> Trie;
    Trie.reserve(Liste.size());
    for (const std::size_t I : Ordre) Trie.push_back(std::move(Liste[I]));
    Liste = std::move(Trie);
}

void TrierEntrees(std::vector<EntreeDossier>& Entrees) {
    TrierParNom(Entrees, [](const EntreeDossier& E) { return E.TexteDuNom(); });
}

void Signaler(const SuiviCatalogue* Suivi, const Progression& Compte) {
    if (Suivi && Suivi->SurProgression) Suivi->SurProgression(Compte);
}

void VerifierArret(const SuiviCatalogue* Suivi) {
    if (Suivi && Suivi->ArretDemande && Suivi->ArretDemande->load(std::memory_order_relaxed))
        throw EArretDemande("Arrêt demandé");
}

// Un dossier du parcours : son chemin, son niveau et les textes des noms des dossiers qui
// le mènent depuis la racine, colonnes des lignes CSV de ses images.
struct DossierParcouru {
    std::string Chemin;
    int Niveau = 1;
    std::vector<std::string> NomsDepuisRacine;
};

// Le parcours de lecture d'un catalogue : les deux textes s'y forment dans l'ordre de la liste.
struct ParcoursCatalogue {
    std::string Racine;
    int ProfondeurMax = 0;
    ParametresFormat Format;
    std::string TXT;
    std::string CSV;
    LecteurEnTeteJpeg Lecteur;
    CheminDeDescente Descente;
    const SuiviCatalogue* Suivi = nullptr;
    Progression Compte;
    DecodageNoms Noms{JeuDesNoms()};

    // Les noms lus dans le jeu de la locale servent au tri, à la liste et au CSV ; leurs
    // octets restent ceux du système de fichiers.
    void DonnerTextes(std::vector<EntreeDossier>& Entrees) const {
        std::string Tampon;
        for (EntreeDossier& E : Entrees)
            if (Noms.Texte(E.Nom, Tampon).data() == Tampon.data()) E.Texte = Tampon;
    }

    // Une image n'existe que dans un dossier lisible, donc ouvert.
    std::optional<DateHeure> LireDate(int Dossier, const EntreeDossier& Image,
                                      const Descripteur& DejaOuverte) {
        if (DejaOuverte.Valide()) return LireDateImageOuverte(DejaOuverte.Valeur(), Lecteur);
        return LireDateImageDans(Dossier, Image.Nom.c_str(), Image.Type, Lecteur);
    }

    void AjouterImage(int Dossier, std::string_view Indentation, std::string_view DebutLigneCSV,
                      const EntreeDossier& Image, const Descripteur& DejaOuverte) {
        std::string DateCSV;
        std::string HeureCSV;
        const std::optional<DateHeure> DateImage = LireDate(Dossier, Image, DejaOuverte);
        TXT += Indentation;
        AjouterNomAffichable(TXT, Image.TexteDuNom());
        TXT += " \xE2\x80\x94 ";
        if (DateImage) {
            DateCSV = FormerDateCSV(*DateImage, Format);
            HeureCSV = FormerHeureCSV(*DateImage, Format);
            TXT += DateCSV;
            TXT += ' ';
            TXT += HeureCSV;
        } else {
            TXT += "date inconnue";
        }
        TXT += "\r\n";
        AjouterLigneCSV(CSV, DebutLigneCSV, Image.TexteDuNom(), DateCSV, HeureCSV);
        CSV += "\r\n";
    }

    void ParcourirDossier(const DossierParcouru& Courant) {
        VerifierArret(Suivi);
        ContenuDossier Contenu = ListerSelonLaDescente(Courant.Chemin, Descente);
        std::vector<EntreeDossier> Images;
        for (EntreeDossier& Fichier : Contenu.Fichiers)
            if (EstImageJpeg(Fichier.Nom)) Images.push_back(std::move(Fichier));
        DonnerTextes(Contenu.SousDossiers);
        DonnerTextes(Images);
        TrierEntrees(Contenu.SousDossiers);
        TrierEntrees(Images);

        const std::string Indentation(static_cast<std::size_t>(Courant.Niveau) * 2, ' ');
        const std::string DebutLigneCSV = DebutDeLigne(Courant.NomsDepuisRacine, ProfondeurMax);
        LectureAnticipee Anticipation(Contenu.Descripteur(), Images);
        for (std::size_t I = 0; I < Images.size(); ++I) {
            VerifierArret(Suivi);
            const Descripteur DejaOuverte = Anticipation.Prendre(I);
            AjouterImage(Contenu.Descripteur(), Indentation, DebutLigneCSV, Images[I], DejaOuverte);
            ++Compte.ImagesLues;
        }
        ++Compte.DossiersLus;
        Signaler(Suivi, Compte);
        Contenu.Flux.reset();

        if (Contenu.Lisible) Descente.Entrer(Contenu);
        for (const EntreeDossier& SousDossier : Contenu.SousDossiers) {
            TXT += Indentation;
            TXT += '[';
            AjouterNomAffichable(TXT, SousDossier.TexteDuNom());
            TXT += "]\r\n";
            DossierParcouru Enfant;
            Enfant.Chemin = Joindre(Courant.Chemin, SousDossier.Nom);
            Enfant.Niveau = Courant.Niveau + 1;
            Enfant.NomsDepuisRacine = Courant.NomsDepuisRacine;
            Enfant.NomsDepuisRacine.emplace_back(SousDossier.TexteDuNom());
            ParcourirDossier(Enfant);
        }
        if (Contenu.Lisible) Descente.Sortir();
    }
};

// Chaque dossier trouvé est compté : sur une grande arborescence, cette passe dure.
int ProfondeurSous(const std::string& DossierCourant, int NiveauCourant, CheminDeDescente& Descente,
                   const SuiviCatalogue* Suivi, Progression& Compte) {
    VerifierArret(Suivi);
    ContenuDossier Contenu = ListerSelonLaDescente(DossierCourant, Descente);
    Contenu.Flux.reset();
    ++Compte.DossiersTrouves;
    Signaler(Suivi, Compte);
    int Resultat = NiveauCourant;
    if (Contenu.SousDossiers.empty()) return Resultat;
    Descente.Entrer(Contenu);
    for (const EntreeDossier& SousDossier : Contenu.SousDossiers)
        Resultat = std::max(Resultat, ProfondeurSous(Joindre(DossierCourant, SousDossier.Nom),
                                                     NiveauCourant + 1, Descente, Suivi, Compte));
    Descente.Sortir();
    return Resultat;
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

TextesCatalogue ListerImagesJpeg(const std::string& DossierRacine, const OptionsCatalogue& Options,
                                 const SuiviCatalogue* Suivi) {
    if (EstBlanc(DossierRacine)) throw EArgumentException("Le dossier racine est vide.");
    ParcoursCatalogue Parcours;
    Parcours.Racine = CheminComplet(DossierRacine);
    if (!EstDossierExistant(Parcours.Racine))
        throw EDirectoryNotFoundException("Le dossier \"" + Parcours.Racine +
                                          "\" est introuvable.");
    Parcours.Format = Options.Format;
    Parcours.Suivi = Suivi;
    Parcours.TXT += '[';
    std::string TexteRacine;
    AjouterNomAffichable(Parcours.TXT, Parcours.Noms.Texte(NomDe(Parcours.Racine), TexteRacine));
    Parcours.TXT += "]\r\n";
    Parcours.ProfondeurMax =
        ProfondeurSous(Parcours.Racine, 0, Parcours.Descente, Suivi, Parcours.Compte);
    Parcours.Compte.Etape = Progression::Passe::Lecture;
    DossierParcouru Racine;
    Racine.Chemin = Parcours.Racine;
    Parcours.ParcourirDossier(Racine);
    return {std::move(Parcours.TXT), std::move(Parcours.CSV)};
}

int CalculerProfondeurMax(const std::string& DossierCourant, int NiveauCourant) {
    CheminDeDescente Descente;
    Progression Compte;
    return ProfondeurSous(DossierCourant, NiveauCourant, Descente, nullptr, Compte);
}

bool EstImageJpeg(const std::string& NomFichier) {
    const std::size_t Point = NomFichier.rfind('.');
    const std::size_t Barre = NomFichier.rfind('/');
    if (Point == std::string::npos || (Barre != std::string::npos && Point < Barre)) return false;
    std::string Extension = NomFichier.substr(Point);
    for (char& C : Extension)
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    return Extension == ".jpg" || Extension == ".jpeg";
}

void TrierListe(std::vector<std::string>& Liste) {
    TrierParNom(Liste, [](const std::string& Chemin) { return NomDe(Chemin); });
}

}  // namespace catalogue
