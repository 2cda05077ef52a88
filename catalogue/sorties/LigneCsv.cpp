/*
 * Builds the CSV lines of the catalogue, where every field is quoted with its inner quotes doubled
 * and fields are separated by ";". Folder and file names also get a leading apostrophe when they
 * start like a spreadsheet formula. ConstruireLigneCSV makes the path relative to the root and
 * splits it on "/" into folder columns. DebutDeLigne then pads those columns up to ProfondeurMax,
 * and AjouterLigneCSV appends name, date and time without any line ending.
 */
#include "catalogue/sorties/LigneCsv.h"

#include <vector>

#include "catalogue/systeme/Chemins.h"

namespace catalogue {

namespace {

void AjouterGuillemetsDoubles(std::string& Ligne, std::string_view Valeur) {
    // Par morceaux entre deux guillemets, chacun doublé.
    for (std::size_t Guillemet = Valeur.find('"'); Guillemet != std::string_view::npos;
         Guillemet = Valeur.find('"')) {
        // Each quote found is kept and then followed by one more quote: a"b appends a" then ",
        // leaving b, which gives a""b.
        Ligne.append(Valeur.substr(0, Guillemet + 1));
        Ligne += '"';
        Valeur.remove_prefix(Guillemet + 1);
    }
    Ligne.append(Valeur);
}

bool CommenceCommeUneFormule(std::string_view Nom) {
    return !Nom.empty() && std::string_view("=+-@\t\r").find(Nom.front()) != std::string_view::npos;
}

}  // namespace

void AjouterChampCSV(std::string& Ligne, std::string_view Valeur) {
    Ligne += '"';
    AjouterGuillemetsDoubles(Ligne, Valeur);
    Ligne += '"';
}

void AjouterChampNomCSV(std::string& Ligne, std::string_view Nom) {
    Ligne += '"';
    if (CommenceCommeUneFormule(Nom)) Ligne += '\'';
    AjouterGuillemetsDoubles(Ligne, Nom);
    Ligne += '"';
}

std::string EchappeCSV(std::string_view Valeur) {
    std::string Resultat;
    Resultat.reserve(Valeur.size() + 2);
    AjouterChampCSV(Resultat, Valeur);
    return Resultat;
}

std::string DebutDeLigne(std::span<const std::string> Dossiers, int ProfondeurMax) {
    std::string Debut;
    for (const std::string& Dossier : Dossiers) {
        AjouterChampNomCSV(Debut, Dossier);
        Debut += ';';
    }
    // With one folder and ProfondeurMax 3, two empty "" fields are added. With more folders than
    // ProfondeurMax, nothing is added and the line simply has more columns.
    for (int I = static_cast<int>(Dossiers.size()); I < ProfondeurMax; ++I) Debut += "\"\";";
    return Debut;
}

void AjouterLigneCSV(std::string& Texte, std::string_view Debut, std::string_view NomFichier,
                     std::string_view DatePriseDeVue, std::string_view HeurePriseDeVue) {
    Texte += Debut;
    AjouterChampNomCSV(Texte, NomFichier);
    Texte += ';';
    AjouterChampCSV(Texte, DatePriseDeVue);
    Texte += ';';
    AjouterChampCSV(Texte, HeurePriseDeVue);
}

std::string CheminRelatifFn(std::string_view Racine, std::string_view NomFichier) {
    std::string Prefixe = CheminCompletOuVide(Racine);
    // The trailing "/" makes the prefix match only at a folder boundary: with the root /a, the
    // path /ab/x is not shortened.
    if (Prefixe.empty() || Prefixe.back() != '/') Prefixe += '/';
    std::string Chemin = CheminCompletOuVide(NomFichier);
    // Comparaison octet par octet : les chemins sont sensibles à la casse.
    if (Chemin.size() >= Prefixe.size() && Chemin.compare(0, Prefixe.size(), Prefixe) == 0)
        Chemin.erase(0, Prefixe.size());
    return Chemin;
}

std::string ConstruireLigneCSV(std::string_view DossierRacine, std::string_view NomFichier,
                               std::string_view DatePriseDeVue, std::string_view HeurePriseDeVue,
                               int ProfondeurMax) {
    const std::string CheminRelatif = CheminRelatifFn(DossierRacine, NomFichier);
    // Chaque partie suivie d'un "/" est un dossier ; la dernière est le fichier.
    std::vector<std::string> Dossiers;
    std::size_t Debut = 0;
    for (std::size_t Barre = CheminRelatif.find('/'); Barre != std::string::npos;
         Barre = CheminRelatif.find('/', Debut)) {
        // Empty parts are skipped, so a leading "/" or repeated slashes add no empty column:
        // "x//y/f.jpg" gives the folders x and y.
        if (Barre > Debut) Dossiers.emplace_back(CheminRelatif, Debut, Barre - Debut);
        Debut = Barre + 1;
    }
    std::string Ligne;
    Ligne.reserve(CheminRelatif.size() + NomFichier.size() + 64);
    // The file column comes from NomDe applied to the full NomFichier, not to the relative path.
    AjouterLigneCSV(Ligne, DebutDeLigne(Dossiers, ProfondeurMax), NomDe(NomFichier), DatePriseDeVue,
                    HeurePriseDeVue);
    return Ligne;
}

}  // namespace catalogue
