// Lecture de l'en-tête d'une image, selon la famille de son conteneur.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "catalogue/entetes/EnTeteImage.h"
#include "catalogue/entetes/FormatsImage.h"
#include "catalogue/entetes/SourceOctets.h"

namespace catalogue {

// Parcours du conteneur de ce format dans une source.
EnTeteImage ParcourirConteneur(SourceOctets& Source, FormatImage Format,
                               Lecture Mode = Lecture::Complete);

// Taille du premier read() d'un fichier de ce format.
std::size_t MorceauDe(FormatImage Format);

// Lecture d'un en-tête en mémoire (octets du début du fichier) ; Travail garde ce que le
// parcours fabrique, et doit vivre autant que l'en-tête.
EnTeteImage LireEnTete(std::span<const std::uint8_t> Octets, FormatImage Format,
                       std::vector<std::uint8_t>& Travail, Lecture Mode = Lecture::Complete);
// Tous les champs d'un en-tête en mémoire, paquet XMP compris.
ChampsDates AnalyserEnTete(std::span<const std::uint8_t> Octets, FormatImage Format);

// Lecture depuis un fichier ordinaire ouvert ; réutilise ses tampons d'un fichier à l'autre.
// Un lecteur par fil.
class LecteurEnTete {
  public:
    // Depuis la position courante du fichier (une image incluse dans un autre fichier).
    EnTeteImage Lire(int Descripteur, FormatImage Format = FormatImage::Jpeg,
                     Lecture Mode = Lecture::Complete);
    // Un fichier que l'appelant vient d'ouvrir, lu depuis son début : sa position n'a pas à
    // être demandée au noyau. Le premier read() est celui de Format, la famille de son nom ;
    // ses octets choisissent le parcours parmi les familles Retenus et celle du nom, aucun
    // quand ils ne sont ceux d'aucune. DejaLus : ses premiers octets, déjà lus par
    // l'appelant, la position du fichier derrière eux.
    // Signaler : rien n'est lu au-delà de DejaLus ; un en-tête qui en demande plus est
    // incomplet, et Manquant dit jusqu'où son début serait lu. Taille : celle du fichier,
    // quand l'appelant l'a déjà demandée au noyau.
    EnTeteImage LireDuDebut(int Descripteur, FormatImage Format, Lecture Mode,
                            FormatsRetenus Retenus = {}, std::span<const std::uint8_t> DejaLus = {},
                            bool Signaler = false,
                            std::optional<std::size_t> Taille = std::nullopt);
    // Octets que la dernière lecture a pris au fichier.
    std::size_t OctetsLus() const { return OctetsLus_; }
    // Après une lecture qui signale : 0 si l'en-tête est complet.
    std::size_t Manquant() const { return Manquant_; }

  private:
    // Sans Retenus, le parcours de Format, sans regarder le contenu.
    EnTeteImage Lire(int Descripteur, FormatImage Format, Lecture Mode,
                     std::optional<FormatsRetenus> Retenus, std::optional<std::int64_t> Origine,
                     std::size_t DejaLus, bool Signaler, std::optional<std::size_t> Taille);

    TamponsDeLecture Tampons_;
    std::size_t OctetsLus_ = 0;
    std::size_t Manquant_ = 0;
};

}  // namespace catalogue
