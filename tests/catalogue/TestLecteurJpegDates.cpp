// Formes des valeurs de date d'en-tête, et ce que chaque source lit dans les champs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/dates/DatesEnTete.h"
#include "catalogue/dates/SourcesDeDate.h"
#include "outils/AffichageJpeg.h"

namespace {

using catalogue::DateEnTete;
using std::nullopt;
using std::optional;
using std::string;
using namespace std::string_literals;

// Builds an expected DateEnTete field by field; with no offset given, AvecDecalage is false and
// DecalageMinutes is 0, so a parsed date without an offset matches only if the parser also leaves
// DecalageMinutes at 0. For example, Le(2008, 5, 30, 15, 56, 1, 0, -330) has AvecDecalage true and
// DecalageMinutes -330.
DateEnTete Le(int Annee, int Mois, int Jour, int Heure, int Minute, int Seconde, int Ms = 0,
              optional<int> Decalage = nullopt) {
    DateEnTete D;
    D.Date = {Annee, Mois, Jour, Heure, Minute, Seconde, Ms};
    D.AvecDecalage = Decalage.has_value();
    D.DecalageMinutes = Decalage.value_or(0);
    return D;
}

// Each row gives the EXIF text, the optional subseconds and offset texts, and the date they must
// give. Trailing spaces and NUL bytes after the main value are accepted. A subsecond or offset
// text that cannot be read only drops that part and never rejects the date, as with "6a" or
// "+24:00".
TEST(DateExif, FormesAcceptees) {
    struct Cas {
        string Valeur;
        optional<string> SousSecondes;
        optional<string> Decalage;
        DateEnTete Attendu;
    };
    // The rows with the s suffix build std::string literals so the embedded NUL bytes stay in the
    // value; a plain char literal would end at the first NUL. Subseconds are a decimal fraction
    // truncated to milliseconds: "068" is 0.068 s, giving 68; "0068" is 0.0068 s, giving 6;
    // "99999" gives 999.
    const Cas Table[] = {
        {"2008:05:30 15:56:01", nullopt, nullopt, Le(2008, 5, 30, 15, 56, 1)},
        {"2008:05:30 15:56:01\0"s, nullopt, nullopt, Le(2008, 5, 30, 15, 56, 1)},
        {"2008:05:30 15:56:01   ", nullopt, nullopt, Le(2008, 5, 30, 15, 56, 1)},
        {"2008:05:30 15:56:01 \0 \0"s, nullopt, nullopt, Le(2008, 5, 30, 15, 56, 1)},
        {"2008:02:29 00:00:00", nullopt, nullopt, Le(2008, 2, 29, 0, 0, 0)},
        {"0001:01:01 00:00:00", nullopt, nullopt, Le(1, 1, 1, 0, 0, 0)},
        {"9999:12:31 23:59:59", nullopt, nullopt, Le(9999, 12, 31, 23, 59, 59)},
        // Sous-secondes : une fraction décimale, tronquée au millième.
        {"2008:05:30 15:56:01", "68", nullopt, Le(2008, 5, 30, 15, 56, 1, 680)},
        {"2008:05:30 15:56:01", "068", nullopt, Le(2008, 5, 30, 15, 56, 1, 68)},
        {"2008:05:30 15:56:01", "6", nullopt, Le(2008, 5, 30, 15, 56, 1, 600)},
        {"2008:05:30 15:56:01", "0068", nullopt, Le(2008, 5, 30, 15, 56, 1, 6)},
        {"2008:05:30 15:56:01", "99999", nullopt, Le(2008, 5, 30, 15, 56, 1, 999)},
        {"2008:05:30 15:56:01", " 68 ", nullopt, Le(2008, 5, 30, 15, 56, 1, 680)},
        {"2008:05:30 15:56:01", "68\0"s, nullopt, Le(2008, 5, 30, 15, 56, 1, 680)},
        {"2008:05:30 15:56:01", "", nullopt, Le(2008, 5, 30, 15, 56, 1)},
        {"2008:05:30 15:56:01", "   ", nullopt, Le(2008, 5, 30, 15, 56, 1)},
        {"2008:05:30 15:56:01", "6a", nullopt, Le(2008, 5, 30, 15, 56, 1)},
        {"2008:05:30 15:56:01", "-5", nullopt, Le(2008, 5, 30, 15, 56, 1)},
        // Décalage "+HH:MM" ; illisible, il n'y en a pas.
        {"2008:05:30 15:56:01", nullopt, "+02:00", Le(2008, 5, 30, 15, 56, 1, 0, 120)},
        {"2008:05:30 15:56:01", nullopt, "-05:30", Le(2008, 5, 30, 15, 56, 1, 0, -330)},
        {"2008:05:30 15:56:01", nullopt, "+00:00", Le(2008, 5, 30, 15, 56, 1, 0, 0)},
        {"2008:05:30 15:56:01", nullopt, "+02:00 \0"s, Le(2008, 5, 30, 15, 56, 1, 0, 120)},
        {"2008:05:30 15:56:01", nullopt, "   :  ", Le(2008, 5, 30, 15, 56, 1)},
        {"2008:05:30 15:56:01", nullopt, "", Le(2008, 5, 30, 15, 56, 1)},
        {"2008:05:30 15:56:01", nullopt, "02:00", Le(2008, 5, 30, 15, 56, 1)},
        {"2008:05:30 15:56:01", nullopt, "+2:00", Le(2008, 5, 30, 15, 56, 1)},
        {"2008:05:30 15:56:01", nullopt, "+0200", Le(2008, 5, 30, 15, 56, 1)},
        {"2008:05:30 15:56:01", nullopt, "+24:00", Le(2008, 5, 30, 15, 56, 1)},
        {"2008:05:30 15:56:01", nullopt, "+02:60", Le(2008, 5, 30, 15, 56, 1)},
        {"2008:05:30 15:56:01", "123", "-08:00", Le(2008, 5, 30, 15, 56, 1, 123, -480)},
    };
    for (const Cas& C : Table) {
        const auto Lu = catalogue::AnalyserDateExif(C.Valeur, C.SousSecondes, C.Decalage);
        // ASSERT_TRUE ends the whole test at the first unparsed row, so the dereference of Lu on
        // the next line never runs on an empty optional.
        ASSERT_TRUE(Lu.has_value()) << tests::TexteLisible(C.Valeur);
        // All three inputs are printed, because the same main value appears in many rows.
        EXPECT_EQ(*Lu, C.Attendu) << tests::TexteLisible(C.Valeur) << " "
                                  << tests::TexteLisible(C.SousSecondes) << " "
                                  << tests::TexteLisible(C.Decalage);
    }
}

// Every value is tried with a valid subsecond "50" and offset "+01:00", so a valid complement
// cannot rescue a bad main value. The day is checked against month and leap year: 2008:02:29
// passes above, while 2007:02:29 and 2008:02:30 fail here. A leading space is rejected although
// trailing spaces pass, and any byte other than NUL after a NUL is rejected.
TEST(DateExif, ValeursQuiNeSontPasDesDates) {
    const string Table[] = {
        "0000:00:00 00:00:00",     "    :  :     :  :  ",  "",
        "                   ",     "2008:13:01 00:00:00",  "2008:00:10 00:00:00",
        "2008:05:00 00:00:00",     "2008:02:30 00:00:00",  "2007:02:29 00:00:00",
        "2008:04:31 00:00:00",     "2008:05:30 24:00:00",  "2008:05:30 23:60:00",
        "2008:05:30 23:59:60",     "2008-05-30 15:56:01",  "2008:05:30T15:56:01",
        "2008:05:30 15:56",        " 2008:05:30 15:56:01", "2008:05:30 15:56:01x",
        "2008:05:30 15:56:01\0x"s, "2008:05:3a 15:56:01",  "+008:05:30 15:56:01",
        "2008:05:30 15:56:01.5",   "2008:5:30 15:56:01 ",
    };
    for (const string& Valeur : Table)
        EXPECT_FALSE(catalogue::AnalyserDateExif(Valeur, "50", "+01:00").has_value())
            << tests::TexteLisible(Valeur);
}

// IPTC takes an eight-digit YYYYMMDD date and an optional HHMMSS time with an optional ±HHMM
// offset. A missing or empty time gives midnight with no offset, a time without a date gives
// nothing, and the hyphenated and colon-separated forms are also accepted.
TEST(DateIptc, DateSeuleOuAvecHeure) {
    struct Cas {
        string Date;
        optional<string> Heure;
        optional<DateEnTete> Attendu;
    };
    const Cas Table[] = {
        {"20080530", nullopt, Le(2008, 5, 30, 0, 0, 0)},
        {"20080530", "", Le(2008, 5, 30, 0, 0, 0)},
        {"20080530", "155601", Le(2008, 5, 30, 15, 56, 1)},
        {"20080530", "155601+0200", Le(2008, 5, 30, 15, 56, 1, 0, 120)},
        {"20080530", "155601-0530", Le(2008, 5, 30, 15, 56, 1, 0, -330)},
        {"20080530", "000000+0000", Le(2008, 5, 30, 0, 0, 0, 0, 0)},
        {"20080530  ", "155601+0200\0"s, Le(2008, 5, 30, 15, 56, 1, 0, 120)},
        // Formes avec séparateurs que certains logiciels écrivent.
        {"2008-05-30", "15:56:01+02:00", Le(2008, 5, 30, 15, 56, 1, 0, 120)},
        {"2008-05-30", "15:56:01", Le(2008, 5, 30, 15, 56, 1)},
        // Invalides.
        {"00000000", nullopt, nullopt},
        {"        ", nullopt, nullopt},
        {"", "155601", nullopt},
        {"20081330", nullopt, nullopt},
        {"20080230", nullopt, nullopt},
        {"2008053", nullopt, nullopt},
        {"200805301", nullopt, nullopt},
        {"2008:05:30", nullopt, nullopt},
        {"20080530", "240000", nullopt},
        {"20080530", "156001", nullopt},
        {"20080530", "1556", nullopt},
        {"20080530", "155601+02", nullopt},
        {"20080530", "155601 0200", nullopt},
        {"20080530", "155601+2500", nullopt},
        {"20080530", "abcdef", nullopt},
    };
    // Comparing the optionals directly means a row expecting nullopt fails if any date comes back,
    // and the other way round.
    for (const Cas& C : Table)
        EXPECT_EQ(catalogue::AnalyserDateIptc(C.Date, C.Heure), C.Attendu)
            << tests::TexteLisible(C.Date) << " " << tests::TexteLisible(C.Heure);
}

// ISO 8601 forms: date only, hours and minutes, seconds, and a fraction truncated to milliseconds,
// so ".123456789" gives 123 and ".9999" gives 999. "Z" sets an offset of 0 with AvecDecalage true,
// and ±HH:MM and ±HHMM are both read. A space may replace T, and whitespace around the value,
// including a newline, is ignored. Seconds need two digits, a fraction needs at least one digit,
// and nothing may follow the offset.
TEST(DateXmp, FormesIso8601) {
    struct Cas {
        string Valeur;
        optional<DateEnTete> Attendu;
    };
    const Cas Table[] = {
        {"2008-05-30", Le(2008, 5, 30, 0, 0, 0)},
        {"2008-05-30T15:56", Le(2008, 5, 30, 15, 56, 0)},
        {"2008-05-30T15:56:01", Le(2008, 5, 30, 15, 56, 1)},
        {"2008-05-30T15:56:01.5", Le(2008, 5, 30, 15, 56, 1, 500)},
        {"2008-05-30T15:56:01.068", Le(2008, 5, 30, 15, 56, 1, 68)},
        {"2008-05-30T15:56:01.123456789", Le(2008, 5, 30, 15, 56, 1, 123)},
        {"2008-05-30T15:56:01.9999", Le(2008, 5, 30, 15, 56, 1, 999)},
        {"2008-05-30T15:56:01Z", Le(2008, 5, 30, 15, 56, 1, 0, 0)},
        {"2008-05-30T15:56:01+02:00", Le(2008, 5, 30, 15, 56, 1, 0, 120)},
        {"2008-05-30T15:56:01-07:00", Le(2008, 5, 30, 15, 56, 1, 0, -420)},
        {"2008-05-30T15:56+05:45", Le(2008, 5, 30, 15, 56, 0, 0, 345)},
        {"2008-05-30T15:56Z", Le(2008, 5, 30, 15, 56, 0, 0, 0)},
        {"2008-05-30T15:56:01.25-03:30", Le(2008, 5, 30, 15, 56, 1, 250, -210)},
        {"2008-05-30T15:56:01+0200", Le(2008, 5, 30, 15, 56, 1, 0, 120)},
        {"2008-05-30 15:56:01", Le(2008, 5, 30, 15, 56, 1)},
        {"  2008-05-30T15:56:01\n ", Le(2008, 5, 30, 15, 56, 1)},
        // Une année ou un mois seuls ne désignent pas de jour.
        {"2008", nullopt},
        {"2008-05", nullopt},
        // Invalides.
        {"", nullopt},
        {"   ", nullopt},
        {"0000-00-00T00:00:00", nullopt},
        {"2008-13-30", nullopt},
        {"2008-02-30T10:00", nullopt},
        {"2008-05-30T24:00:00", nullopt},
        {"2008-05-30T15:60", nullopt},
        {"2008-05-30T15", nullopt},
        {"2008-05-30T", nullopt},
        {"2008-05-30T15:56:1", nullopt},
        {"2008-05-30T15:56:01.", nullopt},
        {"2008-05-30T15:56:01.Z", nullopt},
        {"2008-05-30T15:56:01+2", nullopt},
        {"2008-05-30T15:56:01+02:00x", nullopt},
        {"2008-05-30T15:56:01 Z", nullopt},
        {"2008-05-30T15:56:01+24:00", nullopt},
        {"2008/05/30", nullopt},
        {"2008:05:30 15:56:01", nullopt},
        {"20080530T155601", nullopt},
    };
    for (const Cas& C : Table)
        EXPECT_EQ(catalogue::AnalyserDateXmp(C.Valeur), C.Attendu) << tests::TexteLisible(C.Valeur);
}

// Une date par source, chacune reconnaissable à son jour.
catalogue::ChampsDates ToutesLesSources() {
    // Each source gets its own day from 1 to 5, so the order of results can be read from the day
    // alone. Day 1 has subseconds "5" and offset +01:00, giving 500 ms and 60 minutes. Day 2 has
    // -0200, giving -120. Day 4 has "25" and +03:00, giving 250 ms and 180.
    catalogue::ChampsDates C;
    C.DateTimeOriginal = "2001:01:01 10:00:00";
    // Affecté, un texte d'un caractère donne à GCC 12 en -O3 un faux -Wrestrict.
    C.SubSecTimeOriginal.emplace("5");
    C.OffsetTimeOriginal = "+01:00";
    C.IptcDateCreated = "20010102";
    C.IptcTimeCreated = "100000-0200";
    C.XmpCreateDate = "2001-01-03T10:00:00Z";
    C.DateTimeDigitized = "2001:01:04 10:00:00";
    C.SubSecTimeDigitized = "25";
    C.OffsetTimeDigitized = "+03:00";
    C.XmpDateTimeOriginal = "2001-01-05T10:00";
    return C;
}

// Les dates que donnent les sources, dans leur ordre.
std::vector<DateEnTete> DatesDesSources(const catalogue::ChampsDates& Champs) {
    // Visits the sources in the order SourcesDeLEnTete returns them and skips those whose Lire
    // gives nothing. The vector therefore keeps source order and holds one entry per readable
    // source.
    std::vector<DateEnTete> Dates;
    for (const catalogue::SourceDeDate& Source : catalogue::SourcesDeLEnTete())
        if (const auto Date = Source.Lire(Champs)) Dates.push_back(catalogue::EnDateEnTete(*Date));
    return Dates;
}

TEST(SourcesDeDate, OrdreDesSourcesAvecLeursSousSecondesEtDecalages) {
    // Order checked here: EXIF original, IPTC, XMP CreateDate, EXIF digitized, XMP
    // DateTimeOriginal. Each date carries only the subseconds and offset stored alongside it.
    const std::vector<DateEnTete> Attendu = {
        Le(2001, 1, 1, 10, 0, 0, 500, 60), Le(2001, 1, 2, 10, 0, 0, 0, -120),
        Le(2001, 1, 3, 10, 0, 0, 0, 0),    Le(2001, 1, 4, 10, 0, 0, 250, 180),
        Le(2001, 1, 5, 10, 0, 0),
    };
    EXPECT_EQ(DatesDesSources(ToutesLesSources()), Attendu);
}

// Each row changes a full set of fields through a captureless lambda, which converts to the
// function pointer. The expected days name the sources that still give a date. The original's
// subseconds and offset alone give nothing, and neither does an IPTC time without its date.
TEST(SourcesDeDate, SeulesLesValeursValidesRestentDansLOrdre) {
    struct Cas {
        const char* Nom;
        void (*Modifier)(catalogue::ChampsDates&);
        std::vector<int> JoursAttendus;
    };
    const Cas Table[] = {
        {"aucune", [](catalogue::ChampsDates& C) { C = {}; }, {}},
        {"original invalide",
         [](catalogue::ChampsDates& C) { C.DateTimeOriginal = "0000:00:00 00:00:00"; },
         {2, 3, 4, 5}},
        {"original absent, ses compléments seuls",
         [](catalogue::ChampsDates& C) { C.DateTimeOriginal.reset(); },
         {2, 3, 4, 5}},
        {"heure IPTC sans date",
         [](catalogue::ChampsDates& C) { C.IptcDateCreated.reset(); },
         {1, 3, 4, 5}},
        {"IPTC et XMP invalides",
         [](catalogue::ChampsDates& C) {
             // Month 13, a year alone and a blank string drop days 2, 3 and 5, leaving the two
             // EXIF dates.
             C.IptcDateCreated = "20011301";
             C.XmpCreateDate = "2001";
             C.XmpDateTimeOriginal = "    ";
         },
         {1, 4}},
        {"numérisation seule",
         [](catalogue::ChampsDates& C) {
             // The digitized value is copied before C = {} clears every field, then put back
             // alone.
             const auto Numerisation = C.DateTimeDigitized;
             C = {};
             C.DateTimeDigitized = Numerisation;
         },
         {4}},
    };
    for (const Cas& C : Table) {
        // Each row starts from a fresh ToutesLesSources, so one row's changes never reach the
        // next.
        auto Champs = ToutesLesSources();
        C.Modifier(Champs);
        std::vector<int> Jours;
        // Only the day is compared, since it is enough to tell which source gave each date.
        for (const DateEnTete& D : DatesDesSources(Champs)) Jours.push_back(D.Date.Jour);
        EXPECT_EQ(Jours, C.JoursAttendus) << C.Nom;
    }
}

TEST(SourcesDeDate, ComplementsDeChaqueDateRestentLesSiens) {
    // The original's subseconds and offset are set without its date; the digitized date must not
    // take them, so it comes back with 0 ms and no offset.
    catalogue::ChampsDates C;
    C.DateTimeDigitized = "2001:01:04 10:00:00";
    C.SubSecTimeOriginal.emplace("9");  // comme dans ToutesLesSources
    C.OffsetTimeOriginal = "+09:00";
    EXPECT_EQ(DatesDesSources(C), std::vector<DateEnTete>{Le(2001, 1, 4, 10, 0, 0)});
}

}  // namespace
