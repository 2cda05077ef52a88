#include "catalogue/entetes/LecteurEnTete.h"

#include <algorithm>

namespace catalogue {

namespace {

// Au-delà, une lecture du fichier se fait à part.
std::size_t SautDe(const FamilleImage& Famille) {
    return Famille.Saut == 0 ? Famille.Morceau : Famille.Saut;
}

// Assez d'octets pour la signature la plus longue, pris au premier read() : un read() écourté
// se complète. Un fichier plus court donne ce qu'il a.
constexpr std::size_t PourLesSignatures = 32;

std::span<const std::uint8_t> PremiersOctets(SourceDescripteur& Source) {
    (void)Source.Obtenir(0, PourLesSignatures);
    const auto Lus = Source.Obtenir(0, Source.DejaLus());
    return Lus ? *Lus : std::span<const std::uint8_t>();
}

}  // namespace

std::size_t MorceauDe(FormatImage Format) { return FamilleDe(Format).Morceau; }

EnTeteImage ParcourirConteneur(SourceOctets& Source, FormatImage Format, Lecture Mode) {
    return FamilleDe(Format).Parcourir(Source, Mode);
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
    return Lire(Descripteur, Format, Mode, std::nullopt, std::nullopt, 0, false, std::nullopt);
}

EnTeteImage LecteurEnTete::LireDuDebut(int Descripteur, FormatImage Format, Lecture Mode,
                                       FormatsRetenus Retenus,
                                       std::span<const std::uint8_t> DejaLus, bool Signaler,
                                       std::optional<std::size_t> Taille) {
    std::vector<std::uint8_t>& Debut = Tampons_.Debut;
    if (Debut.size() < DejaLus.size()) Debut.resize(DejaLus.size());
    std::copy(DejaLus.begin(), DejaLus.end(), Debut.begin());
    return Lire(Descripteur, Format, Mode, Retenus, 0, DejaLus.size(), Signaler, Taille);
}

EnTeteImage LecteurEnTete::Lire(int Descripteur, FormatImage Format, Lecture Mode,
                                std::optional<FormatsRetenus> Retenus,
                                std::optional<std::int64_t> Origine, std::size_t DejaLus,
                                bool Signaler, std::optional<std::size_t> Taille) {
    const FamilleImage& SelonNom = FamilleDe(Format);
    SourceDescripteur Source(Descripteur, Tampons_, SelonNom.Morceau, SautDe(SelonNom), Origine,
                             DejaLus, Taille);
    if (Signaler) Source.SignalerAuLieuDeLire();
    EnTeteImage EnTete;
    std::optional<FormatImage> Choisi = Format;
    if (Retenus) Choisi = FormatSelonContenu(PremiersOctets(Source), *Retenus, Format);
    // Un début qui manque encore se lira avec d'autres : rien à parcourir avant.
    if (Choisi && Source.Manquant() == 0) {
        const FamilleImage& Famille = FamilleDe(*Choisi);
        // Un contenu d'une autre famille que le nom poursuit la lecture à sa façon.
        if (*Choisi != Format) Source.Poursuivre(Famille.Morceau, SautDe(Famille));
        EnTete = Famille.Parcourir(Source, Mode);
    }
    OctetsLus_ = Source.OctetsLus();
    Manquant_ = Source.Manquant();
    return EnTete;
}

}  // namespace catalogue
