/*
 * Turns the clicharbre-cli argument list into an Options value or a usage message, and builds the
 * --help text. LireOptions reads the arguments in one pass, setting fields as options appear, then
 * checks the combinations once the loop ends. Help and version return as soon as they are seen.
 * TexteAide wraps each long explanation with Habiller and takes the format and video lists from
 * catalogue::FamillesImage through AjouterALaListe, so the help follows that table.
 */
#include "Options.h"

#include <charconv>
#include <string_view>

#include "catalogue/entetes/FormatsImage.h"

namespace cli {

namespace {

// Un nombre décimal de fils, au moins 1 ; au-delà du raisonnable, le moteur borne.
std::optional<std::size_t> LireNombreDeFils(std::string_view Texte) {
    std::size_t Nombre = 0;
    const char* const Fin = Texte.data() + Texte.size();
    const auto [Arret, Erreur] = std::from_chars(Texte.data(), Fin, Nombre);
    // from_chars fails on empty text and out-of-range values, rejects a leading '+', and stops
    // early on trailing characters, which Arret != Fin catches. So "8" gives 8, while "4x", "0"
    // and "-2" give nullopt.
    if (Texte.empty() || Erreur != std::errc() || Arret != Fin || Nombre == 0) return std::nullopt;
    return Nombre;
}

// Les mots de Texte, séparés par une espace, ajoutés à Liste séparés par une virgule.
void AjouterALaListe(std::string_view Texte, std::string& Liste) {
    // Each space-separated piece becomes one item, and ", " goes before every item once Liste is
    // not empty. Appending "JPEG JPG" to "PNG" gives "PNG, JPEG, JPG". Empty Texte adds nothing.
    while (!Texte.empty()) {
        const std::size_t Espace = Texte.find(' ');
        if (!Liste.empty()) Liste += ", ";
        Liste += Texte.substr(0, Espace);
        if (Espace == std::string_view::npos) break;
        Texte.remove_prefix(Espace + 1);
    }
}

// Texte coupé aux espaces en lignes de Largeur au plus, chacune après Retrait.
std::string Habiller(std::string_view Texte, std::size_t Retrait, std::size_t Largeur) {
    std::string Resultat;
    std::size_t Colonne = Retrait;
    while (!Texte.empty()) {
        const std::size_t Espace = Texte.find(' ');
        const std::string_view Mot = Texte.substr(0, Espace);
        // Colonne > Retrait means a word is already on the line, so the first word of a line is
        // never moved, even if it is longer than Largeur. With Retrait 17 and Largeur 76, a
        // 6-letter word at column 70 needs 70 + 1 + 6 = 77 columns and starts a new indented line.
        if (Colonne > Retrait && Colonne + 1 + Mot.size() > Largeur) {
            Resultat += '\n';
            Resultat.append(Retrait, ' ');
            Colonne = Retrait;
        } else if (Colonne > Retrait) {
            Resultat += ' ';
            ++Colonne;
        }
        Resultat += Mot;
        Colonne += Mot.size();
        if (Espace == std::string_view::npos) break;
        Texte.remove_prefix(Espace + 1);
    }
    // The first line carries no indentation and there is no final newline: the caller writes the
    // option name in the first 17 columns and adds the line break.
    return Resultat;
}

std::string FormatsDeLOption() {
    std::string Images;
    std::string Bruts;
    for (const catalogue::FamilleImage& Famille : catalogue::FamillesImage()) {
        // Only families kept by --tous-formats are listed. Their raw extensions are gathered
        // separately, so the parenthesis is left out when no family has any.
        if (Famille.RetenuePar != catalogue::Retenue::TousFormats) continue;
        AjouterALaListe(Famille.Appellations, Images);
        AjouterALaListe(Famille.Bruts, Bruts);
    }
    std::string Texte = "liste aussi les images " + Images;
    if (!Bruts.empty()) Texte += " et les fichiers bruts (" + Bruts + ")";
    return Texte;
}

std::string VideosDeLOption() {
    std::string Videos;
    for (const catalogue::FamilleImage& Famille : catalogue::FamillesImage())
        if (Famille.RetenuePar == catalogue::Retenue::Videos)
            AjouterALaListe(Famille.Appellations, Videos);
    return "liste aussi les vidéos " + Videos +
           ", chacune à la place qu'aurait un JPEG du "
           "même nom";
}

constexpr std::string_view AnnexesDeLOption =
    "date une image ou une vidéo dont l'en-tête ne donne aucune date par une annexe XMP "
    "à côté (NOM.EXT.xmp, NOM.xmp), le JSON d'un export Google Takeout, puis une date "
    "écrite dans son nom (IMG_20200131_235959, captures d'écran, WhatsApp…), avant la "
    "date du fichier";

constexpr std::string_view SourceDeLOption =
    "la liste et le CSV disent aussi d'où vient chaque date (EXIF, XMP, annexe XMP, nom "
    "du fichier…) ; le JSON le dit toujours";

constexpr std::string_view SansIndexDeLOption =
    "ne lit ni n'écrit l'index des dates déjà lues ; sans cette option, une image "
    "inchangée depuis un parcours précédent n'est pas relue";

constexpr std::string_view ViderIndexDeLOption =
    "supprime l'index des dates déjà lues (sous $XDG_CACHE_HOME/clicharbre, sinon "
    "~/.cache/clicharbre) et s'arrête";

}  // namespace

std::string TexteAide() {
    // Les explications commencent à la colonne 17, les lignes en font 76 au plus.
    return "Usage : clicharbre-cli [--csv FICHIER] [--json FICHIER] [-j N] [--tous-formats]\n"
           "                       [--videos] [--annexes] [--source] [--sans-index] DOSSIER\n"
           "       clicharbre-cli --vider-index\n"
           "Liste les images JPEG sous DOSSIER avec leur date de prise de vue.\n"
           "\n"
           "  --csv FICHIER  écrit aussi le catalogue CSV dans FICHIER ;\n"
           "                 avec « - », écrit le texte CSV sur la sortie standard\n"
           "                 à la place de la liste\n"
           "  --json FICHIER écrit aussi un objet JSON par image (JSON Lines) dans\n"
           "                 FICHIER ; avec « - », sur la sortie standard à la place\n"
           "                 de la liste (pas avec --csv -)\n"
           "  -j, --fils N   lit dossiers et images avec N fils au plus (1 : un seul) ;\n"
           "                 par défaut, le programme choisit\n"
           "  --tous-formats " +
           Habiller(FormatsDeLOption(), 17, 76) +
           "\n"
           "  --videos       " +
           Habiller(VideosDeLOption(), 17, 76) +
           "\n"
           "  --annexes      " +
           Habiller(AnnexesDeLOption, 17, 76) +
           "\n"
           "  --source       " +
           Habiller(SourceDeLOption, 17, 76) +
           "\n"
           "  --sans-index   " +
           Habiller(SansIndexDeLOption, 17, 76) +
           "\n"
           "  --vider-index  " +
           Habiller(ViderIndexDeLOption, 17, 76) +
           "\n"
           "  --help         affiche cette aide\n"
           "  --version      affiche la version\n"
           "\n"
           "Codes de sortie : 0 réussite, 1 erreur, 2 mauvaise utilisation.\n";
}

ResultatOptions LireOptions(const std::vector<std::string>& Arguments) {
    Options Lues;
    std::vector<std::string> Dossiers;
    bool FinDesOptions = false;
    for (std::size_t I = 0; I < Arguments.size(); ++I) {
        const std::string& Argument = Arguments[I];
        // Empty arguments, a lone "-", anything not starting with '-' and everything after "--"
        // count as folders. They are only collected here, so the count can be checked after the
        // loop.
        if (FinDesOptions || Argument.empty() || Argument[0] != '-' || Argument == "-") {
            Dossiers.push_back(Argument);
        } else if (Argument == "--") {
            FinDesOptions = true;
        } else if (Argument == "--help" || Argument == "-h") {
            // Returning here skips every later argument, so an unknown option or a missing folder
            // after --help is not reported.
            Lues.Action = Options::Action::Aide;
            return {Lues, {}};
        } else if (Argument == "--version") {
            Lues.Action = Options::Action::Version;
            return {Lues, {}};
        } else if (Argument == "--tous-formats") {
            Lues.TousFormats = true;
        } else if (Argument == "--videos") {
            Lues.Videos = true;
        } else if (Argument == "--annexes") {
            Lues.Annexes = true;
        } else if (Argument == "--source") {
            Lues.Source = true;
        } else if (Argument == "--sans-index") {
            Lues.SansIndex = true;
        } else if (Argument == "--vider-index") {
            // No return here: the remaining arguments are still read, so the conflicts tested
            // after the loop can be detected.
            Lues.Action = Options::Action::ViderIndex;
        } else if (Argument == "--csv") {
            if (I + 1 >= Arguments.size())
                return {std::nullopt, "l'option --csv demande un nom de fichier"};
            // The next argument is taken as the file name even if it starts with '-', so "--csv
            // --json" names a file "--json".
            Lues.FichierCSV = Arguments[++I];
        } else if (Argument.rfind("--csv=", 0) == 0) {
            // "--csv=" leaves an empty name; it is accepted here and rejected after the loop.
            Lues.FichierCSV = Argument.substr(6);
        } else if (Argument == "--json") {
            if (I + 1 >= Arguments.size())
                return {std::nullopt, "l'option --json demande un nom de fichier"};
            Lues.FichierJSON = Arguments[++I];
        } else if (Argument.rfind("--json=", 0) == 0) {
            Lues.FichierJSON = Argument.substr(7);
        } else if (Argument == "-j" || Argument == "--fils" || Argument.rfind("--fils=", 0) == 0) {
            // Only "--fils=N" has '=' at index 6, since "--fils" is six characters long.
            // "--fils=4" reads "4" from index 7, while "-j" and "--fils" take the next argument.
            // "-j4" matches none of these forms and is reported as an unknown option.
            const bool Accole = Argument.size() > 6 && Argument[6] == '=';
            if (!Accole && I + 1 >= Arguments.size())
                return {std::nullopt, "l'option " + Argument + " demande un nombre de fils"};
            const std::string Valeur = Accole ? Argument.substr(7) : Arguments[++I];
            const std::optional<std::size_t> Fils = LireNombreDeFils(Valeur);
            if (!Fils) return {std::nullopt, "nombre de fils invalide : « " + Valeur + " »"};
            Lues.FilsDeLecture = *Fils;
        } else {
            return {std::nullopt, "option inconnue : " + Argument};
        }
    }
    // This is checked before the folder requirement, because --vider-index takes no folder. The
    // reading flags such as --videos are still accepted with it.
    if (Lues.Action == Options::Action::ViderIndex) {
        if (!Dossiers.empty() || Lues.FichierCSV || Lues.FichierJSON)
            return {std::nullopt, "l'option --vider-index s'emploie seule"};
        return {Lues, {}};
    }
    if (Dossiers.empty()) return {std::nullopt, "il manque le dossier à cataloguer"};
    if (Dossiers.size() > 1) return {std::nullopt, "un seul dossier à la fois"};
    // An empty name can only come from the "=" form or an empty following argument.
    if (Lues.FichierCSV && Lues.FichierCSV->empty())
        return {std::nullopt, "l'option --csv demande un nom de fichier"};
    if (Lues.FichierJSON && Lues.FichierJSON->empty())
        return {std::nullopt, "l'option --json demande un nom de fichier"};
    // Comparing an optional with "-" is false when the option is absent, so only both options set
    // to "-" are refused.
    if (Lues.FichierCSV == "-" && Lues.FichierJSON == "-")
        return {std::nullopt, "--csv - et --json - ne peuvent pas partager la sortie standard"};
    Lues.Dossier = Dossiers.front();
    return {Lues, {}};
}

}  // namespace cli
