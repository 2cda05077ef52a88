// Outils des essais des conteneurs d'images autres que JPEG : lecture d'un fichier par le
// lecteur d'en-tête, et images faites à partir des photos d'essai.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/entetes/ChampsDates.h"
#include "catalogue/entetes/FormatsImage.h"
#include "catalogue/entetes/LecteurEnTete.h"

namespace tests {

struct LectureFichier {
    catalogue::ChampsDates Champs;  // paquet XMP analysé
    bool AvecXmp = false;
    std::size_t OctetsLus = 0;  // pris au fichier
};

// Tous les champs d'un fichier lu en mémoire (AnalyserEnTete).
catalogue::ChampsDates ChampsEnMemoire(const std::string& Contenu, catalogue::FormatImage Format);

// Lecture par LecteurEnTete::Lire, comme le parcours d'un dossier.
LectureFichier LireParDescripteur(catalogue::LecteurEnTete& Lecteur, const std::string& Chemin,
                                  catalogue::FormatImage Format);

// Les champs de ces octets en mémoire ; la lecture d'un fichier qui les contient doit donner
// les mêmes, et la lecture pour la date seule la même date (échecs notés sous le nom Nom).
catalogue::ChampsDates ChampsSousLesDeuxFormes(const std::string& Contenu,
                                               catalogue::FormatImage Format,
                                               const std::string& Nom);

// Une forme hostile : aucun champ sous les deux formes, aucun paquet XMP, et un tampon de
// travail resté sous le plafond d'un bloc décompressé (échecs notés sous le nom Nom).
void VerifierSansDate(const std::vector<std::uint8_t>& Image, catalogue::FormatImage Format,
                      const std::string& Nom);

// La photo réduite par ImageMagick dans le format de l'extension de Destination, sans ses
// métadonnées, puis toutes celles de la photo recopiées par exiftool, qui les écrit à sa
// façon.
void ConvertirPhoto(const std::string& Photo, const std::string& Destination);

// Les champs attendus d'un essai qui ne porte que l'EXIF DateTimeOriginal et le XMP CreateDate.
catalogue::ChampsDates ChampsAttendus(std::optional<std::string> Exif,
                                      std::optional<std::string> Xmp = std::nullopt);

}  // namespace tests
