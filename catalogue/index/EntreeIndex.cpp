/*
 * Decides which header dates the index may keep, and turns them into five integer fields and back.
 * Coder stores the form plus one, a value (Unix seconds for an instant, otherwise the packed
 * number YYYYMMDDhhmmss), milliseconds, offset and origin; an absent date gives all zeros. Decoder
 * refuses any field out of range, rebuilds the date, then runs EstGardable and Coder again. So
 * only fields Coder could have written are accepted.
 */
#include "catalogue/index/EntreeIndex.h"

#include <array>

namespace catalogue {

namespace {

// Wall-clock years must lie in 2 to 9998; instants must fall from 1 January of year 2 up to, but
// not including, 1 January 9999.
constexpr int AnneeMin = 2;
constexpr int AnneeMax = 9998;
// Un décalage écrit tient dans ±24 h.
constexpr int DecalageMax = 24 * 60;

std::int64_t SecondesAu1erJanvier(int Annee) { return JoursDepuisEpoque(Annee, 1, 1) * 86400; }

bool EstOrigineDEnTete(OrigineDate Origine) {
    switch (Origine) {
        case OrigineDate::Exif:
        case OrigineDate::Iptc:
        case OrigineDate::Xmp:
        case OrigineDate::QuickTime:
        case OrigineDate::Avi:
            return true;
        default:
            return false;
    }
}

bool EstHeureGardable(const DateHeure& Date) {
    return EstDateHeureValide(Date) && Date.Annee >= AnneeMin && Date.Annee <= AnneeMax;
}

bool EstInstantGardable(std::int64_t Secondes) {
    return Secondes >= SecondesAu1erJanvier(AnneeMin) &&
           Secondes < SecondesAu1erJanvier(AnneeMax + 1);
}

// For example, 2021-03-04 05:06:07 becomes 20210304050607.
std::int64_t HeureEnEntier(const DateHeure& D) {
    std::int64_t Valeur = D.Annee;
    for (const int Champ : {D.Mois, D.Jour, D.Heure, D.Minute, D.Seconde})
        Valeur = Valeur * 100 + Champ;
    return Valeur;
}

// Takes two digits at a time from the right. A year beyond the bounds becomes 0, which EstGardable
// then refuses.
DateHeure HeureDeLEntier(std::int64_t Valeur, std::int64_t Milli) {
    DateHeure D;
    std::array<int*, 5> Champs = {&D.Seconde, &D.Minute, &D.Heure, &D.Jour, &D.Mois};
    for (int* Champ : Champs) {
        *Champ = static_cast<int>(Valeur % 100);
        Valeur /= 100;
    }
    D.Annee = Valeur > AnneeMax || Valeur < 0 ? 0 : static_cast<int>(Valeur);
    D.Milliseconde = static_cast<int>(Milli);
    return D;
}

}  // namespace

bool EstGardable(const std::optional<DateTrouvee>& DateEnTete) {
    if (!DateEnTete) return true;
    const DateTrouvee& D = *DateEnTete;
    // Only dates read from file headers are kept; any other origin makes the entry unkeepable.
    if (!EstOrigineDEnTete(D.Origine)) return false;
    switch (D.Genre) {
        case DateTrouvee::Forme::Murale:
            return EstHeureGardable(D.Date);
        case DateTrouvee::Forme::AvecDecalage:
            return EstHeureGardable(D.Date) && D.DecalageMinutes >= -DecalageMax &&
                   D.DecalageMinutes <= DecalageMax;
        case DateTrouvee::Forme::Instant:
            return EstInstantGardable(D.SecondesUnix) && D.Date.Milliseconde >= 0 &&
                   D.Date.Milliseconde <= 999;
    }
    return false;
}

ValeursDate Coder(const std::optional<DateTrouvee>& DateEnTete) {
    if (!DateEnTete) return {};
    const DateTrouvee& D = *DateEnTete;
    ValeursDate V;
    // Genre 0 is kept for "no date", so every form is shifted up by one.
    V.Genre = 1 + static_cast<std::int64_t>(D.Genre);
    V.Valeur = D.Genre == DateTrouvee::Forme::Instant ? D.SecondesUnix : HeureEnEntier(D.Date);
    V.Milli = D.Date.Milliseconde;
    // An offset is stored only for AvecDecalage; the re-encoding check in Decoder requires 0
    // otherwise.
    V.Decalage = D.Genre == DateTrouvee::Forme::AvecDecalage ? D.DecalageMinutes : 0;
    V.Origine = static_cast<std::int64_t>(D.Origine);
    return V;
}

std::optional<std::optional<DateTrouvee>> Decoder(const ValeursDate& V) {
    // All-zero fields mean no date. The outer optional is present with an empty inner one, while
    // bad fields leave the outer optional empty.
    if (V.Genre == 0) {
        if (V.Valeur != 0 || V.Milli != 0 || V.Decalage != 0 || V.Origine != 0) return std::nullopt;
        return std::optional<DateTrouvee>();
    }
    if (V.Genre < 1 || V.Genre > 3 || V.Milli < 0 || V.Milli > 999) return std::nullopt;
    // Any origin up to DateDuFichier passes here; EstGardable below narrows it to header origins.
    if (V.Origine < 0 || V.Origine > static_cast<std::int64_t>(OrigineDate::DateDuFichier))
        return std::nullopt;
    if (V.Decalage < -DecalageMax || V.Decalage > DecalageMax) return std::nullopt;
    DateTrouvee D;
    D.Genre = static_cast<DateTrouvee::Forme>(V.Genre - 1);
    D.Origine = static_cast<OrigineDate>(V.Origine);
    if (D.Genre == DateTrouvee::Forme::Instant) {
        if (!EstInstantGardable(V.Valeur)) return std::nullopt;
        D.SecondesUnix = V.Valeur;
        D.Date.Milliseconde = static_cast<int>(V.Milli);
    } else {
        D.Date = HeureDeLEntier(V.Valeur, V.Milli);
        D.DecalageMinutes = static_cast<int>(V.Decalage);
    }
    // Ce qui n'aurait pas été gardé ne peut pas venir de l'index.
    if (!EstGardable(D) || Coder(D).Valeur != V.Valeur || Coder(D).Decalage != V.Decalage)
        return std::nullopt;
    return std::optional<DateTrouvee>(D);
}

}  // namespace catalogue
