#include "catalogue/entetes/LecteurEnTete.h"

#include "catalogue/entetes/ConteneurIsobmff.h"
#include "catalogue/entetes/ConteneurPng.h"
#include "catalogue/entetes/ConteneurRaf.h"
#include "catalogue/entetes/ConteneurTiff.h"
#include "catalogue/entetes/ConteneurWebP.h"
#include "catalogue/entetes/LecteurJpeg.h"

namespace catalogue {

namespace {

struct Conteneur {
    EnTeteImage (*Parcourir)(SourceOctets&);
    // Premier read() : tout l'en-tête d'un JPEG ordinaire ; pour les autres, assez pour les
    // premières boîtes sans entrer dans les données de l'image.
    std::size_t Morceau;
    // Au-delà, une lecture se fait à part (SourceDescripteur) ; 0 : un Morceau. Les segments
    // d'un JPEG se suivent : il se lit d'un tenant, jusqu'au budget.
    std::size_t Saut = 0;
};

constexpr std::size_t Kio = 1024;

Conteneur ConteneurDe(FormatImage Format) {
    switch (Format) {
        case FormatImage::Jpeg:
            return {ParcourirSegmentsJpeg, SourceDescripteur::MorceauJpeg, BudgetLecture};
        case FormatImage::Isobmff:
            // La meta d'un téléphone (12 Mpx en tuiles) fait moins de 4 Kio : de la marge pour
            // plus de tuiles, sans lire loin dans mdat.
            return {ParcourirIsobmff, 8 * Kio};
        case FormatImage::Tiff:
            return {ParcourirTiff, 16 * Kio};
        case FormatImage::Raf:
            return {ParcourirRaf, 16 * Kio};
        case FormatImage::Png:
            return {ParcourirPng, 16 * Kio};
        case FormatImage::WebP:
            return {ParcourirWebP, 16 * Kio};
    }
    return {ParcourirSegmentsJpeg, SourceDescripteur::MorceauJpeg, BudgetLecture};
}

}  // namespace

std::size_t MorceauDe(FormatImage Format) { return ConteneurDe(Format).Morceau; }

EnTeteImage ParcourirConteneur(SourceOctets& Source, FormatImage Format) {
    return ConteneurDe(Format).Parcourir(Source);
}

EnTeteImage LireEnTete(std::span<const std::uint8_t> Octets, FormatImage Format,
                       std::vector<std::uint8_t>& Travail) {
    SourceMemoire Source(Octets, &Travail);
    return ParcourirConteneur(Source, Format);
}

ChampsDates AnalyserEnTete(std::span<const std::uint8_t> Octets, FormatImage Format) {
    std::vector<std::uint8_t> Travail;
    return ChampsComplets(LireEnTete(Octets, Format, Travail));
}

EnTeteImage LecteurEnTete::Lire(int Descripteur, FormatImage Format) {
    const Conteneur Choisi = ConteneurDe(Format);
    SourceDescripteur Source(Descripteur, Tampons_, Choisi.Morceau,
                             Choisi.Saut == 0 ? Choisi.Morceau : Choisi.Saut);
    EnTeteImage EnTete = Choisi.Parcourir(Source);
    OctetsLus_ = Source.OctetsLus();
    return EnTete;
}

}  // namespace catalogue
