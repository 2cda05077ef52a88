#include "catalogue/entetes/LecteurEnTete.h"

#include <algorithm>

#include "catalogue/entetes/ConteneurIsobmff.h"
#include "catalogue/entetes/ConteneurPng.h"
#include "catalogue/entetes/ConteneurRaf.h"
#include "catalogue/entetes/ConteneurTiff.h"
#include "catalogue/entetes/ConteneurWebP.h"
#include "catalogue/entetes/LecteurJpeg.h"

namespace catalogue {

namespace {

struct Conteneur {
    EnTeteImage (*Parcourir)(SourceOctets&, Lecture);
    // Premier read() : tout l'en-tête d'un JPEG ordinaire ; pour les autres, assez pour les
    // premières boîtes sans entrer dans les données de l'image.
    std::size_t Morceau;
    // Au-delà, une lecture se fait à part (SourceDescripteur) ; 0 : un Morceau. Les segments
    // d'un JPEG se suivent : il se lit d'un tenant, jusqu'au budget.
    std::size_t Saut = 0;
};

constexpr std::size_t Kio = 1024;

// Ces conteneurs se lisent de même pour la date et pour tous les champs.
template <EnTeteImage (*Parcours)(SourceOctets&)>
EnTeteImage QuelQueSoitLeBut(SourceOctets& Source, Lecture /*Mode*/) {
    return Parcours(Source);
}

Conteneur ConteneurDe(FormatImage Format) {
    switch (Format) {
        case FormatImage::Jpeg:
            return {ParcourirSegmentsJpeg, SourceDescripteur::MorceauJpeg, BudgetLecture};
        case FormatImage::Isobmff:
            // La meta d'un téléphone (12 Mpx en tuiles) fait moins de 4 Kio : de la marge pour
            // plus de tuiles, sans lire loin dans mdat.
            return {QuelQueSoitLeBut<ParcourirIsobmff>, 8 * Kio};
        case FormatImage::Tiff:
            return {QuelQueSoitLeBut<ParcourirTiff>, 16 * Kio};
        case FormatImage::Raf:
            return {ParcourirRaf, 16 * Kio};
        case FormatImage::Png:
            return {QuelQueSoitLeBut<ParcourirPng>, 16 * Kio};
        case FormatImage::WebP:
            return {QuelQueSoitLeBut<ParcourirWebP>, 16 * Kio};
    }
    return {ParcourirSegmentsJpeg, SourceDescripteur::MorceauJpeg, BudgetLecture};
}

}  // namespace

std::size_t MorceauDe(FormatImage Format) { return ConteneurDe(Format).Morceau; }

EnTeteImage ParcourirConteneur(SourceOctets& Source, FormatImage Format, Lecture Mode) {
    return ConteneurDe(Format).Parcourir(Source, Mode);
}

EnTeteImage LireEnTete(std::span<const std::uint8_t> Octets, FormatImage Format,
                       std::vector<std::uint8_t>& Travail, Lecture Mode) {
    SourceMemoire Source(Octets, &Travail);
    return ParcourirConteneur(Source, Format, Mode);
}

ChampsDates AnalyserEnTete(std::span<const std::uint8_t> Octets, FormatImage Format) {
    std::vector<std::uint8_t> Travail;
    return ChampsComplets(LireEnTete(Octets, Format, Travail));
}

EnTeteImage LecteurEnTete::Lire(int Descripteur, FormatImage Format, Lecture Mode) {
    return Lire(Descripteur, Format, Mode, std::nullopt, 0, false, std::nullopt);
}

EnTeteImage LecteurEnTete::LireDuDebut(int Descripteur, FormatImage Format, Lecture Mode,
                                       std::span<const std::uint8_t> DejaLus, bool Signaler,
                                       std::optional<std::size_t> Taille) {
    std::vector<std::uint8_t>& Debut = Tampons_.Debut;
    if (Debut.size() < DejaLus.size()) Debut.resize(DejaLus.size());
    std::copy(DejaLus.begin(), DejaLus.end(), Debut.begin());
    return Lire(Descripteur, Format, Mode, 0, DejaLus.size(), Signaler, Taille);
}

EnTeteImage LecteurEnTete::Lire(int Descripteur, FormatImage Format, Lecture Mode,
                                std::optional<std::int64_t> Origine, std::size_t DejaLus,
                                bool Signaler, std::optional<std::size_t> Taille) {
    const Conteneur Choisi = ConteneurDe(Format);
    SourceDescripteur Source(Descripteur, Tampons_, Choisi.Morceau,
                             Choisi.Saut == 0 ? Choisi.Morceau : Choisi.Saut, Origine, DejaLus,
                             Taille);
    if (Signaler) Source.SignalerAuLieuDeLire();
    EnTeteImage EnTete = Choisi.Parcourir(Source, Mode);
    OctetsLus_ = Source.OctetsLus();
    Manquant_ = Source.Manquant();
    return EnTete;
}

}  // namespace catalogue
