// Lecture de la ligne de commande de clicharbre-cli.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace cli {

enum class CodeSortie : int { Succes = 0, Erreur = 1, Usage = 2 };

struct Options {
    enum class Action { Catalogue, Aide, Version, ViderIndex } Action = Action::Catalogue;
    std::string Dossier;
    std::optional<std::string> FichierCSV;   // "-" : le texte CSV sur la sortie standard
    std::optional<std::string> FichierJSON;  // "-" : les lignes JSON sur la sortie standard
    std::size_t FilsDeLecture = 0;           // 0 : le moteur choisit
    bool TousFormats = false;                // sinon, les seuls JPEG
    bool Videos = false;
    bool Annexes = false;    // sans date dans l'en-tête : annexes, puis nom du fichier
    bool Source = false;     // la source de chaque date dans la liste et le CSV
    bool SansIndex = false;  // ni lire ni écrire l'index des dates déjà lues
};

struct ResultatOptions {
    std::optional<Options> Lues;
    std::string ErreurUsage;
};

ResultatOptions LireOptions(const std::vector<std::string>& Arguments);

// Le texte de --help ; les formats de --tous-formats viennent de la table des formats.
std::string TexteAide();

}  // namespace cli
