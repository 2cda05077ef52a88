/*
 * Builds one semicolon-separated CSV line per file. Each folder of its path relative to the root
 * gets its own field, padded with empty fields up to ProfondeurMax, followed by the file name,
 * date and time. Every field is quoted, with inner quotes doubled, and name fields starting like a
 * formula get an apostrophe.
 */
#include "catalogue/csv/LigneCsv.h"

#include "catalogue/systeme/Chemins.h"

namespace catalogue {

namespace {

// Doubles each quote, so a"b becomes a""b.
void AjouterGuillemetsDoubles(std::string& Ligne, std::string_view Valeur) {
    for (const char C : Valeur) {
        if (C == '"') Ligne += '"';
        Ligne += C;
    }
}

// Covers a leading =, +, -, @, tab or carriage return.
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
    // The apostrophe goes inside the quotes, so =x becomes "'=x".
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

std::string CheminRelatifFn(std::string_view Racine, std::string_view NomFichier) {
    std::string Prefixe = CheminCompletOuVide(Racine);
    // The trailing slash keeps root /a from stripping /ab/c. A path outside the root stays whole.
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
    // Without a slash the file sits in the root and DossierRelatif stays empty.
    const std::size_t Barre = CheminRelatif.rfind('/');
    const std::string_view DossierRelatif = Barre == std::string::npos
                                                ? std::string_view()
                                                : std::string_view(CheminRelatif).substr(0, Barre);

    std::string Ligne;
    Ligne.reserve(CheminRelatif.size() + NomFichier.size() + 64);
    int NombreSousDossiers = 0;
    std::size_t Debut = 0;
    // Empty segments from doubled slashes are skipped and not counted, so "a//b" gives the two
    // fields a and b.
    while (Debut < DossierRelatif.size()) {
        std::size_t Fin = DossierRelatif.find('/', Debut);
        if (Fin == std::string_view::npos) Fin = DossierRelatif.size();
        if (Fin > Debut) {
            AjouterChampNomCSV(Ligne, DossierRelatif.substr(Debut, Fin - Debut));
            Ligne += ';';
            ++NombreSousDossiers;
        }
        Debut = Fin + 1;
    }
    // Depth 1 with ProfondeurMax 3 adds two empty fields. A deeper path adds none, and its line
    // gets more fields.
    for (int I = NombreSousDossiers; I < ProfondeurMax; ++I) Ligne += "\"\";";
    AjouterChampNomCSV(Ligne, NomDe(NomFichier));
    Ligne += ';';
    AjouterChampCSV(Ligne, DatePriseDeVue);
    Ligne += ';';
    AjouterChampCSV(Ligne, HeurePriseDeVue);
    return Ligne;
}

}  // namespace catalogue
