#include "catalogue/dates/SourcesDeDate.h"

#include <cstdint>

#include "catalogue/entetes/Xmp.h"

namespace catalogue {

namespace {

std::optional<DateTrouvee> DateTimeOriginal(const ChampsDates& C) {
    if (!C.DateTimeOriginal) return std::nullopt;
    return DateEcrite(
        AnalyserDateExif(*C.DateTimeOriginal, C.SubSecTimeOriginal, C.OffsetTimeOriginal));
}

std::optional<DateTrouvee> DateTimeDigitized(const ChampsDates& C) {
    if (!C.DateTimeDigitized) return std::nullopt;
    return DateEcrite(
        AnalyserDateExif(*C.DateTimeDigitized, C.SubSecTimeDigitized, C.OffsetTimeDigitized));
}

std::optional<DateTrouvee> DateCreatedIptc(const ChampsDates& C) {
    if (!C.IptcDateCreated) return std::nullopt;
    return DateEcrite(AnalyserDateIptc(*C.IptcDateCreated, C.IptcTimeCreated));
}

std::optional<DateTrouvee> CreateDateXmp(const ChampsDates& C) {
    if (!C.XmpCreateDate) return std::nullopt;
    return DateEcrite(AnalyserDateXmp(*C.XmpCreateDate));
}

std::optional<DateTrouvee> DateTimeOriginalXmp(const ChampsDates& C) {
    if (!C.XmpDateTimeOriginal) return std::nullopt;
    return DateEcrite(AnalyserDateXmp(*C.XmpDateTimeOriginal));
}

std::optional<DateTrouvee> DateCreationApple(const ChampsDates& C) {
    if (!C.QuickTimeDateCreation) return std::nullopt;
    return DateEcrite(AnalyserDateQuickTime(*C.QuickTimeDateCreation));
}

std::optional<DateTrouvee> JourQuickTime(const ChampsDates& C) {
    if (!C.QuickTimeJour) return std::nullopt;
    return DateEcrite(AnalyserDateQuickTime(*C.QuickTimeJour));
}

std::optional<DateTrouvee> CreationMvhd(const ChampsDates& C) {
    if (!C.MvhdCreation) return std::nullopt;
    const auto Secondes = SecondesUnixDeMvhd(*C.MvhdCreation);
    if (!Secondes) return std::nullopt;
    return DateDInstant(*Secondes, 0, OrigineDate::QuickTime);
}

std::optional<DateTrouvee> IditAvi(const ChampsDates& C) {
    if (!C.AviIdit) return std::nullopt;
    return DateEcrite(AnalyserDateAvi(*C.AviIdit));
}

}  // namespace

// Une image fixe n'a aucun champ de vidéo, une vidéo aucun bloc EXIF ni IPTC : les lignes
// des vidéos, en tête et en queue, laissent l'ordre des images tel quel.
const std::array<SourceDeDate, 9> SourcesDeDate = {{
    {BlocEnTete::Video, OrigineDate::QuickTime, DateCreationApple},  // clé d'Apple
    {BlocEnTete::Exif, OrigineDate::Exif, DateTimeOriginal},         // 36867, avec 37521 et 36881
    {BlocEnTete::Iptc, OrigineDate::Iptc, DateCreatedIptc},          // 2:55, avec 2:60
    {BlocEnTete::Xmp, OrigineDate::Xmp, CreateDateXmp},              // xmp:CreateDate
    {BlocEnTete::Exif, OrigineDate::Exif, DateTimeDigitized},        // 36868, avec 37522 et 36882
    {BlocEnTete::Xmp, OrigineDate::Xmp, DateTimeOriginalXmp},        // exif:DateTimeOriginal
    {BlocEnTete::Video, OrigineDate::QuickTime, JourQuickTime},      // ©day
    {BlocEnTete::Video, OrigineDate::QuickTime, CreationMvhd},       // mvhd
    {BlocEnTete::Video, OrigineDate::Avi, IditAvi},                  // IDIT
}};

namespace {

// La date d'une source telle qu'écrite, quand elle se convertit en heure locale.
std::optional<DateTrouvee> DateDeLaSource(const SourceDeDate& Source, const ChampsDates& Champs) {
    auto Date = Source.Lire(Champs);
    if (!Date) return std::nullopt;
    Date->Origine = Source.Origine;
    if (!EnHeureLocale(*Date)) return std::nullopt;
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
        if (Source.Bloc == BlocEnTete::Video) continue;
        if (Source.Bloc != BlocEnTete::Exif) return false;
        if (DateDeLaSource(Source, Champs)) return true;
    }
    return false;
}

}  // namespace catalogue
