// Séparateurs de date et d'heure d'une locale, lus dans ses motifs courts ICU.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace catalogue {

// Séparateurs de date et d'heure des textes : un caractère en UTF-8, ou vide (pas de
// séparateur).
struct ParametresFormat {
    std::string SeparateurDate = "/";
    std::string SeparateurHeure = ":";

    friend bool operator==(const ParametresFormat&, const ParametresFormat&) = default;
};

// Locale de l'heure de l'utilisateur : LC_ALL, sinon LC_TIME, sinon LANG.
std::string NomLocaleHeure();
// Séparateurs d'une locale ("de_DE.UTF-8", "nl_NL"...), "/" et ":" quand illisibles ou
// qu'ICU n'a pas la locale.
ParametresFormat ParametresDeLocale(const std::string& NomLocale);
// Séparateur tiré d'un motif court ICU : entre les deux premiers champs jour, mois ou année
// ("dd.MM.y" donne "."), entre l'heure et les minutes ("Bh:mm" donne ":"). Vide : pas de
// séparateur ; nullopt si illisible. Exposé pour les tests.
enum class GenreDeMotif { Date, Heure };
using SeparateurLu = std::optional<std::string>;
SeparateurLu SeparateurDuMotif(std::u16string_view Motif, GenreDeMotif Genre);

}  // namespace catalogue
