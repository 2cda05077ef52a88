// Ce que donne le parcours de l'en-tête d'une image, quel que soit son conteneur.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "catalogue/entetes/ChampsDates.h"

namespace catalogue {

class SourceOctets;

// Ce qu'un parcours d'en-tête lit : tous les blocs (les oracles, AnalyserEnTete), ou assez
// pour la date de prise de vue ; il s'arrête alors dès qu'aucun autre bloc ne la changerait.
enum class Lecture { Complete, PourLaDate };

// Les champs EXIF et IPTC, et la place du paquet XMP, de loin le plus coûteux à analyser,
// laissé à qui en a besoin (LirePaquetXmp).
struct EnTeteImage {
    ChampsDates Champs;  // sans valeurs XMP
    // Vide sans paquet. Vue dans les octets lus : elle vaut tant que le lecteur qui l'a
    // donnée ne lit pas un autre fichier.
    std::span<const std::uint8_t> PaquetXmp;
};

// Vrai quand les sources EXIF en tête de l'ordre des sources donnent déjà la date : un
// parcours qui a lu le bloc EXIF n'a plus rien à lire. Défini avec l'ordre des sources
// (dates/SourcesDeDate.cpp), qui seul le connaît.
bool DateChoisieParExif(const ChampsDates& Champs);

// Place du paquet XMP dans la source, notée pendant le parcours.
struct PlacePaquet {
    std::size_t Debut = 0;
    std::size_t Taille = 0;
};

// La vue du paquet n'est prise qu'à la fin du parcours : une lecture plus loin a pu déplacer
// le tampon, et ces octets, déjà lus, y sont toujours.
void PrendrePaquetXmp(SourceOctets& Source, const std::optional<PlacePaquet>& Place,
                      EnTeteImage& EnTete);

// Tous les champs d'un en-tête lu, paquet XMP analysé en entier.
ChampsDates ChampsComplets(const EnTeteImage& EnTete);

}  // namespace catalogue
