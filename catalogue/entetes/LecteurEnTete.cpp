#include "catalogue/entetes/LecteurEnTete.h"

#include <algorithm>

namespace catalogue {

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
    const FamilleImage& Choisi = FamilleDe(Format);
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
