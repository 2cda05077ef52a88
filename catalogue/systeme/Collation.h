// Ordre de tri des noms : collateur ICU de la locale de l'utilisateur, un seul par processus,
// et une copie par fil qui trie beaucoup.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace catalogue {

// Locale du tri : LC_ALL, sinon LC_COLLATE, sinon LANG.
std::string NomLocaleTri();

// Clé de tri d'un nom (UTF-8, octets invalides pris comme U+FFFD) ; comparer deux
// clés octet par octet donne l'ordre des noms : celui de la locale, casse ignorée,
// accents comptés, chiffres comme caractères.
std::string CleDeTri(std::string_view Nom);

// Les mêmes clés, d'une copie du collateur du processus faite à la première clé : les fils qui
// listent des dossiers les calculent chacun de leur côté, sans s'attendre à un verrou.
class CollateurDuFil {
  public:
    CollateurDuFil();
    ~CollateurDuFil();
    CollateurDuFil(const CollateurDuFil&) = delete;
    CollateurDuFil& operator=(const CollateurDuFil&) = delete;

    std::string Cle(std::string_view Nom);

  private:
    struct Copie;
    std::unique_ptr<Copie> Copie_;
};

}  // namespace catalogue
