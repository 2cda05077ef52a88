// Le texte de Memo1 tel que le moteur l'a écrit (UTF-8, fins CR LF), avec le début de
// chaque ligne : de quoi n'en décoder que les lignes montrées.
#pragma once

#include <QString>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Une place entre deux caractères : la colonne compte en unités UTF-16 de la ligne décodée,
// celles de QTextLayout.
struct PositionTexte {
    std::size_t Ligne = 0;
    qsizetype Colonne = 0;
    // clang-tidy 14 voit un 0 littéral dans la comparaison que le compilateur écrit.
    auto operator<=>(const PositionTexte&) const = default;  // NOLINT(modernize-use-nullptr)
};

class TexteIndexe {
  public:
    // Un texte vide : une seule ligne, vide.
    TexteIndexe();
    // CR LF, CR seul et LF seul finissent chacun une ligne ; après la dernière fin de ligne
    // vient une ligne vide, comme dans une zone de texte.
    explicit TexteIndexe(std::string Octets);

    std::size_t NombreLignes() const { return Debuts_.size(); }
    // Les octets de la ligne, sans sa fin.
    std::string_view Octets(std::size_t Ligne) const;
    // Un octet qui n'est pas de l'UTF-8 valide devient U+FFFD.
    QString Ligne(std::size_t Ligne) const;
    // La ligne qui a le plus d'octets : la plus large, d'ordinaire.
    std::size_t LigneLaPlusLongue() const { return LigneLaPlusLongue_; }
    PositionTexte Fin() const;

    // Le texte entre deux places, les fins de ligne en LF.
    QString Extraire(PositionTexte Debut, PositionTexte Fin) const;
    QString Tout() const { return Extraire({}, Fin()); }

  private:
    std::string Octets_;
    // Premier octet de chaque ligne ; 64 bits : aucune borne sur la taille du texte.
    std::vector<std::uint64_t> Debuts_;
    std::size_t LigneLaPlusLongue_ = 0;
};
