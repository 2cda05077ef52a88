// clicharbre-cli : la liste arborescente sur la sortie standard, le CSV sur demande.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <clocale>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Options.h"
#include "catalogue/Catalogue.h"
#include "catalogue/Exceptions.h"
#include "catalogue/sorties/FichierCsv.h"
#include "catalogue/sorties/MessageErreur.h"
#include "catalogue/sorties/SortieCsv.h"
#include "catalogue/sorties/SortieJson.h"
#include "catalogue/sorties/SortieListe.h"
#include "catalogue/sorties/TexteProgression.h"
#include "catalogue/systeme/SignauxDeFin.h"

namespace {

using cli::CodeSortie;

bool Ecrire(std::FILE* Flux, std::string_view Texte) {
    return std::fwrite(Texte.data(), 1, Texte.size(), Flux) == Texte.size();
}

bool EcrireMorceaux(std::FILE* Flux, std::span<const std::string_view> Morceaux) {
    return std::all_of(Morceaux.begin(), Morceaux.end(),
                       [Flux](std::string_view Morceau) { return Ecrire(Flux, Morceau); });
}

// Tampon de 64 Kio : un fwrite par tampon plein, pas un par ligne.
class TamponDeSortie {
  public:
    explicit TamponDeSortie(std::FILE* Flux) : Flux_(Flux) {}

    bool Ajouter(std::string_view Octets) {
        while (!Octets.empty()) {
            if (Rempli_ == Tampon_.size() && !Vider()) return false;
            const std::size_t Pas = std::min(Octets.size(), Tampon_.size() - Rempli_);
            std::copy_n(Octets.data(), Pas, Tampon_.begin() + static_cast<std::ptrdiff_t>(Rempli_));
            Rempli_ += Pas;
            Octets.remove_prefix(Pas);
        }
        return true;
    }

    bool Vider() {
        const bool Ecrit = Ecrire(Flux_, std::string_view(Tampon_.data(), Rempli_));
        Rempli_ = 0;
        return Ecrit;
    }

  private:
    std::FILE* Flux_;
    std::array<char, std::size_t{64} * 1024> Tampon_{};
    std::size_t Rempli_ = 0;
};

// Fins de ligne simples, comme dans la fenêtre, sans copier une liste qui peut peser des
// centaines de mégaoctets. Un CR au bout d'un morceau attend le premier octet du suivant.
bool EcrireSansRetoursChariot(std::FILE* Flux, std::span<const std::string_view> Morceaux) {
    TamponDeSortie Sortie(Flux);
    bool CrEnAttente = false;
    for (std::string_view Reste : Morceaux) {
        if (Reste.empty()) continue;
        if (CrEnAttente && Reste.front() != '\n' && !Sortie.Ajouter("\r")) return false;
        CrEnAttente = false;
        while (!Reste.empty()) {
            const std::size_t Cr = Reste.find('\r');
            if (!Sortie.Ajouter(Reste.substr(0, Cr))) return false;
            if (Cr == std::string_view::npos) break;
            if (Cr + 1 == Reste.size()) {
                CrEnAttente = true;
                break;
            }
            // Un CR qui n'est pas suivi d'un LF appartient au texte.
            if (Reste[Cr + 1] != '\n' && !Sortie.Ajouter("\r")) return false;
            Reste.remove_prefix(Cr + 1);
        }
    }
    if (CrEnAttente && !Sortie.Ajouter("\r")) return false;
    return Sortie.Vider();
}

// Ce qui a été écrit sur la sortie standard, vidé : une erreur (disque plein, /dev/full,
// tube fermé) a son message et le code 1, quelle que soit la commande.
CodeSortie FinirLaSortie(bool Ecrit) {
    if (!Ecrit || std::fflush(stdout) != 0) {
        std::fputs("Erreur d'écriture sur la sortie standard.\n", stderr);
        return CodeSortie::Erreur;
    }
    return CodeSortie::Succes;
}

// Ligne de progression sur un terminal, au plus dix fois par seconde.
class LigneDeProgression {
  public:
    LigneDeProgression() : Active(isatty(STDERR_FILENO) == 1) {}
    ~LigneDeProgression() { Effacer(); }
    LigneDeProgression(const LigneDeProgression&) = delete;
    LigneDeProgression& operator=(const LigneDeProgression&) = delete;

    void Afficher(const catalogue::Progression& Compte) {
        if (!Active) return;
        const auto Maintenant = std::chrono::steady_clock::now();
        if (Maintenant - DernierAffichage < std::chrono::milliseconds(100)) return;
        DernierAffichage = Maintenant;
        // La ligne précédente peut être plus longue : le reste est effacé.
        std::fprintf(stderr, "\r%s\033[K", catalogue::TexteProgression(Compte).c_str());
        std::fflush(stderr);
        Affichee = true;
    }

    void Effacer() {
        if (!Affichee) return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        Affichee = false;
    }

  private:
    bool Active;
    bool Affichee = false;
    std::chrono::steady_clock::time_point DernierAffichage{};
};

// Sur la sortie standard : le CSV ou le JSON quand « - » le demande, sinon la liste.
enum class SurLaSortie { Liste, Csv, Json };

// Ce que la sortie standard reçoit, écrit d'un coup ; vrai quand tout est écrit.
bool EcrireSurLaSortieStandard(SurLaSortie Sortie, const catalogue::SortieListe& Liste,
                               const catalogue::SortieCsv& Csv, const catalogue::SortieJson& Json) {
    switch (Sortie) {
        case SurLaSortie::Csv:
            return EcrireMorceaux(stdout, Csv.Morceaux());
        case SurLaSortie::Json:
            return EcrireMorceaux(stdout, Json.Morceaux());
        case SurLaSortie::Liste:
            break;
    }
    return EcrireSansRetoursChariot(stdout, Liste.Morceaux());
}

// Finit le processus une fois les sorties écrites ; une erreur lève une exception avant.
[[noreturn]] void Cataloguer(const cli::Options& Options) {
    const SurLaSortie Sortie = Options.FichierCSV == "-"    ? SurLaSortie::Csv
                               : Options.FichierJSON == "-" ? SurLaSortie::Json
                                                            : SurLaSortie::Liste;
    catalogue::SortieListe Liste;
    catalogue::SortieCsv Csv;
    catalogue::SortieJson Json;
    std::vector<catalogue::SortieCatalogue*> Sorties;
    if (Sortie == SurLaSortie::Liste) Sorties.push_back(&Liste);
    if (Options.FichierCSV) Sorties.push_back(&Csv);
    if (Options.FichierJSON) Sorties.push_back(&Json);
    {
        LigneDeProgression Progression;
        catalogue::SuiviCatalogue Suivi;
        Suivi.SurProgression = [&](const catalogue::Progression& Compte) {
            Progression.Afficher(Compte);
        };
        catalogue::OptionsCatalogue Reglages;
        // Les motifs de la locale (ICU), pris par le parcours pendant qu'il liste, et seulement
        // s'il y a de quoi : l'aide, la version et un dossier vide n'en paient pas le prix.
        Reglages.FormatDeLaLocale = true;
        Reglages.FilsDeLecture = Options.FilsDeLecture;
        Reglages.TousFormats = Options.TousFormats;
        Reglages.Videos = Options.Videos;
        Reglages.Annexes = Options.Annexes;
        Reglages.Source = Options.Source;
        if (!Options.SansIndex) Reglages.CheminIndex = catalogue::CheminIndexParDefaut();
        catalogue::Cataloguer(Options.Dossier, Sorties, Reglages, &Suivi);
    }
    // Les textes restent en morceaux, faits par les fils : rien n'est joint pour être écrit.
    if (Options.FichierCSV && Sortie != SurLaSortie::Csv)
        catalogue::EcrireFichierCSV(*Options.FichierCSV, Csv.Morceaux());
    if (Options.FichierJSON && Sortie != SurLaSortie::Json)
        catalogue::EcrireFichierAtomique(*Options.FichierJSON, Json.Morceaux());
    const CodeSortie Code = FinirLaSortie(EcrireSurLaSortieStandard(Sortie, Liste, Csv, Json));
    // Les textes écrits ne sont pas rendus au tas morceau par morceau : la fin du processus
    // rend toute sa mémoire d'un coup (20 000 images : 1,5 ms de moins sur 8 cœurs).
    std::exit(static_cast<int>(Code));
}

CodeSortie Executer(const std::vector<std::string>& Arguments) {
    const cli::ResultatOptions Resultat = cli::LireOptions(Arguments);
    if (!Resultat.Lues) {
        std::fprintf(stderr, "clicharbre-cli : %s\n%s", Resultat.ErreurUsage.c_str(),
                     "Essayez « clicharbre-cli --help ».\n");
        return CodeSortie::Usage;
    }
    switch (Resultat.Lues->Action) {
        case cli::Options::Action::Aide:
            return FinirLaSortie(Ecrire(stdout, cli::TexteAide()));
        case cli::Options::Action::Version:
            return FinirLaSortie(Ecrire(stdout, "clicharbre-cli " CLICHARBRE_VERSION "\n"));
        case cli::Options::Action::ViderIndex:
            catalogue::ViderIndex(catalogue::CheminIndexParDefaut());
            return CodeSortie::Succes;
        case cli::Options::Action::Catalogue:
            break;
    }
    try {
        Cataloguer(*Resultat.Lues);
    } catch (const std::bad_alloc&) {
        std::fputs("Mémoire insuffisante.\n", stderr);
    } catch (const std::exception& Erreur) {
        std::fprintf(stderr, "%s\n", catalogue::AppliquerRegleDuPoint(Erreur.what()).c_str());
    }
    return CodeSortie::Erreur;
}

}  // namespace

int main(int argc, char** argv) {
    catalogue::InstallerSignauxDeFin();
    std::setlocale(LC_ALL, "");
    static std::array<char, 1 << 16> TamponSortie;  // moins d'écritures pour une longue liste
    std::setvbuf(stdout, TamponSortie.data(), _IOFBF, TamponSortie.size());
    return static_cast<int>(Executer(std::vector<std::string>(argv + 1, argv + argc)));
}
