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

std::optional<DateTrouvee> DateCreatedPhotoshop(const ChampsDates& C) {
    if (!C.XmpPhotoshopDateCreated) return std::nullopt;
    return DateEcrite(AnalyserDateXmp(*C.XmpPhotoshopDateCreated));
}

std::optional<DateTrouvee> PhotoTakenTime(const ChampsDates& C) {
    if (!C.TakeoutPhotoTakenTime) return std::nullopt;
    const auto Secondes = SecondesUnixDeTakeout(*C.TakeoutPhotoTakenTime);
    if (!Secondes) return std::nullopt;
    return DateDInstant(*Secondes, 0, OrigineDate::GoogleTakeout);
}

std::optional<DateTrouvee> DateHeureDuNom(const ChampsDates& C) {
    if (!C.NomDateHeure) return std::nullopt;
    return DateEcrite(AnalyserDateXmp(*C.NomDateHeure));
}

std::optional<DateTrouvee> JourDuNom(const ChampsDates& C) {
    if (!C.NomJour) return std::nullopt;
    return DateEcrite(AnalyserDateXmp(*C.NomJour));
}

// Une image fixe n'a aucun champ de vidéo, une vidéo aucun bloc EXIF ni IPTC : les lignes
// des vidéos, en tête et en queue, laissent l'ordre des images tel quel. Ce qui est trouvé
// à côté de l'image ne vient qu'après tout son en-tête.
constexpr std::array<SourceDeDate, 15> Table = {{
    {BlocEnTete::Video, OrigineDate::QuickTime, DateCreationApple},  // clé d'Apple
    {BlocEnTete::Exif, OrigineDate::Exif, DateTimeOriginal},         // 36867, avec 37521 et 36881
    {BlocEnTete::Iptc, OrigineDate::Iptc, DateCreatedIptc},          // 2:55, avec 2:60
    {BlocEnTete::Xmp, OrigineDate::Xmp, CreateDateXmp},              // xmp:CreateDate
    {BlocEnTete::Exif, OrigineDate::Exif, DateTimeDigitized},        // 36868, avec 37522 et 36882
    {BlocEnTete::Xmp, OrigineDate::Xmp, DateTimeOriginalXmp},        // exif:DateTimeOriginal
    {BlocEnTete::Video, OrigineDate::QuickTime, JourQuickTime},      // ©day
    {BlocEnTete::Video, OrigineDate::QuickTime, CreationMvhd},       // mvhd
    {BlocEnTete::Video, OrigineDate::Avi, IditAvi},                  // IDIT
    {BlocEnTete::AnnexeXmp, OrigineDate::AnnexeXmp, CreateDateXmp},  // xmp:CreateDate
    {BlocEnTete::AnnexeXmp, OrigineDate::AnnexeXmp, DateTimeOriginalXmp},   // exif:DateTimeOriginal
    {BlocEnTete::AnnexeXmp, OrigineDate::AnnexeXmp, DateCreatedPhotoshop},  // photoshop:DateCreated
    {BlocEnTete::Takeout, OrigineDate::GoogleTakeout, PhotoTakenTime},      // photoTakenTime
    {BlocEnTete::Nom, OrigineDate::NomDuFichier, DateHeureDuNom},
    {BlocEnTete::Nom, OrigineDate::JourDuNom, JourDuNom},
}};

constexpr std::size_t PremiereAnnexe() {
    std::size_t I = 0;
    while (I < Table.size() && !EstAnnexe(Table[I].Bloc)) ++I;
    return I;
}

constexpr bool AnnexesApresLEnTete() {
    for (std::size_t I = PremiereAnnexe(); I < Table.size(); ++I)
        if (!EstAnnexe(Table[I].Bloc)) return false;
    return true;
}
static_assert(AnnexesApresLEnTete());

}  // namespace

const std::array<SourceDeDate, 15> SourcesDeDate = Table;

std::span<const SourceDeDate> SourcesDeLEnTete() {
    return std::span(SourcesDeDate).first(PremiereAnnexe());
}

std::span<const SourceDeDate> SourcesAnnexes() {
    return std::span(SourcesDeDate).subspan(PremiereAnnexe());
}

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
    for (const SourceDeDate& Source : SourcesDeLEnTete()) {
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

std::optional<DateTrouvee> PremiereDateDesAnnexes(BlocsAnnexes& Blocs) {
    ChampsDates Champs;
    std::optional<BlocEnTete> Rempli;
    for (const SourceDeDate& Source : SourcesAnnexes()) {
        // Les lignes d'un même bloc se suivent : il est rempli une fois, à sa première.
        if (Rempli != Source.Bloc) {
            Blocs.Remplir(Source.Bloc, Champs);
            Rempli = Source.Bloc;
        }
        if (auto Date = DateDeLaSource(Source, Champs)) return Date;
    }
    return std::nullopt;
}

bool DateChoisieParExif(const ChampsDates& Champs) {
    for (const SourceDeDate& Source : SourcesDeLEnTete()) {
        if (Source.Bloc == BlocEnTete::Video) continue;
        if (Source.Bloc != BlocEnTete::Exif) return false;
        if (DateDeLaSource(Source, Champs)) return true;
    }
    return false;
}

}  // namespace catalogue
