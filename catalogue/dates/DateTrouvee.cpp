/*
 * Names each date origin for output, builds instant dates, and converts any found date to local
 * time in the process time zone. Wall-clock dates pass through unchanged, with no offset. Dates
 * with an offset are first turned into UTC seconds. Instants go through localtime_r under a shared
 * lock, and PrendreLeFuseau takes the same lock exclusively around tzset, so re-reading the zone
 * never overlaps a conversion.
 */
#include "catalogue/dates/DateTrouvee.h"

#include <ctime>
#include <mutex>
#include <shared_mutex>

namespace catalogue {

namespace {

// Deux parcours à la fois dans un même processus : l'un relit le fuseau (tzset libère ses
// anciennes règles) pendant que les fils de l'autre convertissent des instants. La glibc
// les ordonne par un verrou que ThreadSanitizer ne voit pas ; celui-ci le dit en clair.
std::shared_mutex& VerrouDuFuseau() {
    // A function-local static is built on first use, so it is ready whichever translation unit
    // calls first.
    static std::shared_mutex Verrou;
    return Verrou;
}

std::optional<HeureLocale> HeureLocaleDeInstant(std::int64_t SecondesUnix, int Milliseconde) {
    const auto Instant = static_cast<std::time_t>(SecondesUnix);
    std::tm Local{};
    {
        // A shared lock lets many threads convert at the same time; only tzset, which takes it
        // exclusively, waits for them.
        const std::shared_lock Lecture(VerrouDuFuseau());
        if (localtime_r(&Instant, &Local) == nullptr) return std::nullopt;
    }
    HeureLocale Resultat;
    DateHeure& Date = Resultat.Date;
    // tm_year counts from 1900 and tm_mon from 0.
    Date.Annee = Local.tm_year + 1900;
    Date.Mois = Local.tm_mon + 1;
    Date.Jour = Local.tm_mday;
    Date.Heure = Local.tm_hour;
    Date.Minute = Local.tm_min;
    // Une seconde intercalaire éventuelle reste dans la minute.
    Date.Seconde = Local.tm_sec > 59 ? 59 : Local.tm_sec;
    Date.Milliseconde = Milliseconde;
    // An instant whose local year falls outside 1 to 9999 yields nothing.
    if (!EstDateHeureValide(Date)) return std::nullopt;
    // tm_gmtoff is in seconds east of UTC: 7200 becomes 120 minutes.
    Resultat.DecalageMinutes = static_cast<int>(Local.tm_gmtoff / 60);
    return Resultat;
}

}  // namespace

std::string_view TexteDeLOrigine(OrigineDate Origine) {
    switch (Origine) {
        case OrigineDate::Exif:
            return "EXIF";
        case OrigineDate::Iptc:
            return "IPTC";
        case OrigineDate::Xmp:
            return "XMP";
        case OrigineDate::QuickTime:
            return "QuickTime";
        case OrigineDate::Avi:
            return "AVI";
        case OrigineDate::AnnexeXmp:
            return "annexe XMP";
        case OrigineDate::GoogleTakeout:
            return "Google Takeout";
        case OrigineDate::NomDuFichier:
            return "nom du fichier";
        case OrigineDate::JourDuNom:
            return "nom du fichier, jour seul";
        case OrigineDate::DateDuFichier:
            return "date du fichier";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

DateTrouvee DateDInstant(std::int64_t SecondesUnix, int Milliseconde, OrigineDate Origine) {
    DateTrouvee Resultat;
    // The other Date fields keep their defaults; for an instant, only the milliseconds are read.
    Resultat.Genre = DateTrouvee::Forme::Instant;
    Resultat.SecondesUnix = SecondesUnix;
    Resultat.Date.Milliseconde = Milliseconde;
    Resultat.Origine = Origine;
    return Resultat;
}

std::optional<HeureLocale> EnHeureLocale(const DateTrouvee& Date) {
    switch (Date.Genre) {
        case DateTrouvee::Forme::Murale:
            return HeureLocale{Date.Date, std::nullopt};
        case DateTrouvee::Forme::AvecDecalage:
            // The written time equals UTC plus the offset, so 10:00 at +120 gives 08:00 UTC.
            return HeureLocaleDeInstant(SecondesUnixDepuisUTC(Date.Date) -
                                            static_cast<std::int64_t>(Date.DecalageMinutes) * 60,
                                        Date.Date.Milliseconde);
        case DateTrouvee::Forme::Instant:
            return HeureLocaleDeInstant(Date.SecondesUnix, Date.Date.Milliseconde);
    }
    return std::nullopt;
}

void PrendreLeFuseau() {
    const std::unique_lock Ecriture(VerrouDuFuseau());
    tzset();
}

}  // namespace catalogue
