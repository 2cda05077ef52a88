/*
 * Reads the command line before Qt looks for a display, so help, version and usage errors are
 * answered on the standard streams. LireLigneDeCommande walks the arguments once. It keeps at most
 * one folder and lets Qt's own options through for Qt to remove later. RepondreSansFenetre then
 * turns the request into an exit code, or into nothing when the window should open.
 */
#include "app/LigneDeCommande.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace {

// Les options que QGuiApplication, QApplication et la plateforme X11 retirent d'elles-mêmes :
// celles qui prennent la valeur suivante, puis celles qui n'en prennent pas.
constexpr auto OptionsQtAValeur = std::to_array<std::string_view>(
    {"-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
     "-geometry", "-qwindowicon", "-icon", "-qwindowtitle", "-title", "-session", "-display",
     "-name", "-style", "-stylesheet", "-visual"});
constexpr auto OptionsQtSeules = std::to_array<std::string_view>(
    {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync", "-testability"});
// Celles qui s'écrivent aussi avec « = » et leur valeur.
constexpr auto OptionsQtEgal =
    std::to_array<std::string_view>({"-style=", "-stylesheet=", "-qmljsdebugger="});

// This is an exact match, so « -style=x » is not taken here; CommencePar handles that prefix form.
bool Parmi(std::string_view Argument, const auto& Liste) {
    return std::find(Liste.begin(), Liste.end(), Argument) != Liste.end();
}

bool CommencePar(std::string_view Argument, const auto& Liste) {
    return std::any_of(Liste.begin(), Liste.end(),
                       [Argument](std::string_view Debut) { return Argument.starts_with(Debut); });
}

DemandeDemarrage Erreur(std::string Texte) {
    DemandeDemarrage Demande;
    Demande.Quoi = DemandeDemarrage::Action::Erreur;
    Demande.Erreur = std::move(Texte);
    return Demande;
}

// Returns true only if every byte was written and the flush worked. A closed stdout turns --help
// into exit code 1.
bool Ecrire(std::FILE* Flux, const std::string& Texte) {
    return std::fwrite(Texte.data(), 1, Texte.size(), Flux) == Texte.size() &&
           std::fflush(Flux) == 0;
}

}  // namespace

DemandeDemarrage LireLigneDeCommande(const std::vector<std::string>& Arguments) {
    DemandeDemarrage Demande;
    bool FinDesOptions = false;
    for (std::size_t I = 0; I < Arguments.size(); ++I) {
        const std::string& Argument = Arguments[I];
        // The folder is any argument that is empty, does not start with '-', is the lone '-', or
        // comes after '--'. Example: « a -- -b » makes a the folder, and then « -b » is a second
        // folder, which is an error.
        if (FinDesOptions || Argument.empty() || Argument[0] != '-' || Argument == "-") {
            if (Demande.Dossier)
                return Erreur("un seul dossier à la fois (« " + *Demande.Dossier + " », puis « " +
                              Argument + " »)");
            Demande.Dossier = Argument;
        } else if (Argument == "--") {
            FinDesOptions = true;
        } else if (Argument == "--help" || Argument == "-h") {
            // Help and version stop the scan at once, so later arguments are not checked, even
            // invalid ones.
            Demande.Quoi = DemandeDemarrage::Action::Aide;
            return Demande;
        } else if (Argument == "--version") {
            Demande.Quoi = DemandeDemarrage::Action::Version;
            return Demande;
        } else if (Parmi(Argument, OptionsQtAValeur)) {
            // A Qt option that takes a value swallows the next argument unchecked, so « -style -x
            // » is accepted. At the end of the list, the missing value is an error.
            if (I + 1 >= Arguments.size())
                return Erreur("l'option " + Argument + " demande une valeur");
            ++I;
        } else if (!Parmi(Argument, OptionsQtSeules) && !CommencePar(Argument, OptionsQtEgal)) {
            return Erreur("option inconnue « " + Argument + " »");
        }
    }
    return Demande;
}

std::string TexteAideFenetre() {
    return "Usage : clicharbre [OPTION-QT…] [DOSSIER]\n"
           "Ouvre la fenêtre de Clicharbre, qui liste les photographies d'un dossier avec\n"
           "leur date de prise de vue et les enregistre en CSV ; avec DOSSIER, le\n"
           "catalogue dès l'ouverture.\n"
           "\n"
           "  --help         affiche cette aide\n"
           "  --version      affiche la version\n"
           "\n"
           "Les options ordinaires des programmes Qt (-platform, -display, -style…)\n"
           "sont acceptées. clicharbre-cli fait le même catalogue sans fenêtre.\n"
           "\n"
           "Codes de sortie : 0 réussite, 1 erreur, 2 mauvaise utilisation.\n";
}

std::optional<int> RepondreSansFenetre(const DemandeDemarrage& Demande) {
    switch (Demande.Quoi) {
        case DemandeDemarrage::Action::Fenetre:
            return std::nullopt;
        case DemandeDemarrage::Action::Aide:
            return Ecrire(stdout, TexteAideFenetre()) ? 0 : 1;
        case DemandeDemarrage::Action::Version:
            return Ecrire(stdout, "clicharbre " CLICHARBRE_VERSION "\n") ? 0 : 1;
        case DemandeDemarrage::Action::Erreur:
            // The write result is ignored here: misuse gives 2 whether or not the message got out.
            Ecrire(stderr, "clicharbre : " + Demande.Erreur + "\nEssayez « clicharbre --help ».\n");
            return 2;
    }
    // Reached only for an Action value outside the four the switch covers.
    return 2;
}
