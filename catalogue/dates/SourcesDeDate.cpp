#include "catalogue/dates/SourcesDeDate.h"

#include <cstdint>

#include "catalogue/entetes/Xmp.h"

namespace catalogue {

namespace {

std::optional<DateEnTete> DateTimeOriginal(const ChampsDates& C) {
    if (!C.DateTimeOriginal) return std::nullopt;
    return AnalyserDateExif(*C.DateTimeOriginal, C.SubSecTimeOriginal, C.OffsetTimeOriginal);
}

std::optional<DateEnTete> DateTimeDigitized(const ChampsDates& C) {
    if (!C.DateTimeDigitized) return std::nullopt;
    return AnalyserDateExif(*C.DateTimeDigitized, C.SubSecTimeDigitized, C.OffsetTimeDigitized);
}

std::optional<DateEnTete> DateCreatedIptc(const ChampsDates& C) {
    if (!C.IptcDateCreated) return std::nullopt;
    return AnalyserDateIptc(*C.IptcDateCreated, C.IptcTimeCreated);
}

std::optional<DateEnTete> CreateDateXmp(const ChampsDates& C) {
    if (!C.XmpCreateDate) return std::nullopt;
    return AnalyserDateXmp(*C.XmpCreateDate);
}

std::optional<DateEnTete> DateTimeOriginalXmp(const ChampsDates& C) {
    if (!C.XmpDateTimeOriginal) return std::nullopt;
    return AnalyserDateXmp(*C.XmpDateTimeOriginal);
}

}  // namespace

const std::array<SourceDeDate, 5> SourcesDeDate = {{
    {BlocEnTete::Exif, OrigineDate::Exif, DateTimeOriginal},   // 36867, avec 37521 et 36881
    {BlocEnTete::Iptc, OrigineDate::Iptc, DateCreatedIptc},    // 2:55, avec 2:60
    {BlocEnTete::Xmp, OrigineDate::Xmp, CreateDateXmp},        // xmp:CreateDate
    {BlocEnTete::Exif, OrigineDate::Exif, DateTimeDigitized},  // 36868, avec 37522 et 36882
    {BlocEnTete::Xmp, OrigineDate::Xmp, DateTimeOriginalXmp},  // exif:DateTimeOriginal
}};

namespace {

// La date d'une source telle qu'écrite, quand elle se convertit en heure locale.
std::optional<DateTrouvee> DateDeLaSource(const SourceDeDate& Source, const ChampsDates& Champs) {
    const auto Lue = Source.Lire(Champs);
    if (!Lue) return std::nullopt;
    DateTrouvee Date;
    Date.Genre = Lue->AvecDecalage ? DateTrouvee::Forme::AvecDecalage : DateTrouvee::Forme::Murale;
    Date.Date = Lue->Date;
    Date.DecalageMinutes = Lue->DecalageMinutes;
    Date.Origine = Source.Origine;
    if (!EnHeureLocale(Date)) return std::nullopt;
    return Date;
}

}  // namespace

ArretSurChamps ArretSurLaSource(const SourceDeDate& Source) {
    return [Lire = Source.Lire](const ChampsDates& Lus) { return Lire(Lus).has_value(); };
}

std::optional<DateTrouvee> PremiereDateDesSources(EnTeteImage EnTete) {
    // Le paquet, le plus coûteux, est lu à la première source XMP jusqu'à ce qu'elle ait sa
    // date ; si cette date ne sert pas, une source XMP suivante le fait lire en entier, ce
    // qui complète les valeurs déjà lues sans les remplacer.
    enum class Paquet { NonLu, LuEnPartie, LuEnEntier };
    Paquet Xmp = Paquet::NonLu;
    for (const SourceDeDate& Source : SourcesDeDate) {
        if (Source.Bloc == BlocEnTete::Xmp && Xmp != Paquet::LuEnEntier) {
            const ArretSurChamps ArretSur =
                Xmp == Paquet::NonLu ? ArretSurLaSource(Source) : nullptr;
            const bool Arretee = LirePaquetXmp(EnTete.PaquetXmp, EnTete.Champs, ArretSur);
            Xmp = Arretee ? Paquet::LuEnPartie : Paquet::LuEnEntier;
        }
        if (auto Date = DateDeLaSource(Source, EnTete.Champs)) return Date;
    }
    return std::nullopt;
}

bool DateChoisieParExif(const ChampsDates& Champs) {
    for (const SourceDeDate& Source : SourcesDeDate) {
        if (Source.Bloc != BlocEnTete::Exif) return false;
        if (DateDeLaSource(Source, Champs)) return true;
    }
    return false;
}

}  // namespace catalogue
