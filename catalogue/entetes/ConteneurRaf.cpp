#include "catalogue/entetes/ConteneurRaf.h"

#include "catalogue/entetes/LecteurJpeg.h"
#include "catalogue/entetes/OctetsVerifies.h"
#include "catalogue/entetes/SourceOctets.h"

namespace catalogue {

namespace {

constexpr std::string_view SignatureRaf = "FUJIFILMCCD-RAW ";
// Décalage et longueur de l'aperçu JPEG, grand-boutistes, dans l'en-tête.
constexpr std::size_t PlaceJpeg = 84;
constexpr std::size_t FinChampsJpeg = PlaceJpeg + 8;

}  // namespace

// Les métadonnées d'un RAF sont celles de son aperçu JPEG : ses segments se lisent comme
// ceux d'un fichier JPEG, dans la seule partie que l'en-tête lui donne.
EnTeteImage ParcourirRaf(SourceOctets& Source, Lecture Mode) {
    const auto Octets = Source.Obtenir(0, FinChampsJpeg);
    if (!Octets) return {};
    const OctetsVerifies EnTete(*Octets);
    if (!EnTete.Commence(0, SignatureRaf)) return {};
    const std::uint32_t Debut = *EnTete.Lire32(PlaceJpeg);
    const std::uint32_t Longueur = *EnTete.Lire32(PlaceJpeg + 4);
    // Un aperçu qui commencerait dans l'en-tête n'en est pas un.
    if (Debut < FinChampsJpeg) return {};
    SourceDecalee Jpeg(Source, Debut, Longueur);
    // Rien n'est lu après : la vue du paquet XMP, que le parcours JPEG prend en dernier, tient.
    return ParcourirSegmentsJpeg(Jpeg, Mode);
}

}  // namespace catalogue
