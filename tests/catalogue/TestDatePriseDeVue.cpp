// Date de prise de vue de bout en bout : fichier JPEG fabriqué, ordre des sources,
// décalage, fuseau, repli.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/dates/DateHeure.h"
#include "catalogue/lecture/DateImage.h"
#include "outils/AffichageDates.h"
#include "outils/DossierTemporaire.h"
#include "outils/FabriqueJpeg.h"

namespace {

using catalogue::DateHeure;
using tests::Ascii;

// The modification time set on every file. In UTC it reads back as 2020-01-01 00:00:00.000, the
// fallback expected when no header date is usable.
constexpr std::time_t DateFichier = 1577836800;  // 01/01/2020 00:00:00 UTC

// Date lisible dans les messages d'échec ; "aucune" quand il n'y en a pas.
std::string Texte(const std::optional<DateHeure>& Date) {
    // Failures compare these strings, so gtest shows both dates readably. An empty optional gives
    // "aucune", which no formatted date can equal.
    if (!Date) return "aucune";
    char Tampon[64];
    std::snprintf(Tampon, sizeof Tampon, "%04d-%02d-%02d %02d:%02d:%02d.%03d", Date->Annee,
                  Date->Mois, Date->Jour, Date->Heure, Date->Minute, Date->Seconde,
                  Date->Milliseconde);
    return Tampon;
}

// Une source écrite dans le fichier : ses étiquettes, jeux ou propriétés, avec leurs
// compléments, et la date qu'elle donne en heure locale (UTC).
struct SourceEcrite {
    const char* Nom;
    std::vector<tests::EtiquetteExif> Exif;
    std::vector<tests::JeuIptc> Iptc;
    std::vector<tests::ProprieteXmp> Xmp;
    DateHeure Donnee;
};

// Dans l'ordre de préférence attendu, chacune avec une date à elle.
const std::vector<SourceEcrite>& SourcesEcrites() {
    // Each source carries a distinct year, so the winner is plain. Traced to UTC: 10:00 at +01:00
    // with fraction "5" gives 09:00:00.500; IPTC 10:00 at -02:00 gives 12:00; the XMP Z time stays
    // 10:00; 10:00 at +03:00 with fraction "25" gives 07:00:00.250; the XMP value without seconds
    // or offset reads as 10:00:00. The static local is built once and shared by every call.
    static const std::vector<SourceEcrite> Sources = {
        {"EXIF DateTimeOriginal",
         {Ascii(36867, "2001:01:01 10:00:00"), Ascii(37521, "5"), Ascii(36881, "+01:00")},
         {},
         {},
         {2001, 1, 1, 9, 0, 0, 500}},
        {"IPTC Date Created",
         {},
         {{55, "20020202"}, {60, "100000-0200"}},
         {},
         {2002, 2, 2, 12, 0, 0, 0}},
        {"xmp:CreateDate",
         {},
         {},
         {{"xmp:CreateDate", "2003-03-03T10:00:00Z"}},
         {2003, 3, 3, 10, 0, 0, 0}},
        {"EXIF DateTimeDigitized",
         {Ascii(36868, "2004:04:04 10:00:00"), Ascii(37522, "25"), Ascii(36882, "+03:00")},
         {},
         {},
         {2004, 4, 4, 7, 0, 0, 250}},
        {"exif:DateTimeOriginal",
         {},
         {},
         {{"exif:DateTimeOriginal", "2005-05-05T10:00"}},
         {2005, 5, 5, 10, 0, 0, 0}},
    };
    return Sources;
}

// Fichier des sources données, écrites à rebours de leur ordre : l'XMP d'abord (et
// exif:DateTimeOriginal avant xmp:CreateDate dans le paquet), puis l'IPTC, puis l'EXIF
// (DateTimeDigitized avant DateTimeOriginal). Seul l'ordre des sources peut décider.
std::string FichierDe(const std::vector<SourceEcrite>& Sources) {
    std::vector<tests::EtiquetteExif> Exif;
    std::vector<tests::JeuIptc> Iptc;
    std::vector<tests::ProprieteXmp> Xmp;
    // Walking backwards puts the least preferred source's data first in every list. Within each
    // group, sources therefore appear against their preference.
    for (auto S = Sources.rbegin(); S != Sources.rend(); ++S) {
        Exif.insert(Exif.end(), S->Exif.begin(), S->Exif.end());
        Iptc.insert(Iptc.end(), S->Iptc.begin(), S->Iptc.end());
        Xmp.insert(Xmp.end(), S->Xmp.begin(), S->Xmp.end());
    }
    std::vector<tests::Octets> Segments;
    // An empty group writes no segment, so once every source is removed the JPEG holds no metadata
    // at all. Segments that are present follow XMP, IPTC, EXIF order.
    if (!Xmp.empty()) Segments.push_back(tests::SegmentXmp(tests::PaquetXmp(Xmp)));
    if (!Iptc.empty()) Segments.push_back(tests::SegmentIptc(Iptc));
    if (!Exif.empty()) Segments.push_back(tests::SegmentExif(Exif));
    return tests::TexteDe(tests::ImageJpeg(Segments));
}

// Les cinq sources, chacune avec sa date : la première l'emporte ; ôtées une à une par
// le début, c'est chaque fois la suivante ; sans aucune, la date du fichier.
TEST(DatePriseDeVue, OrdreDesSources) {
    tests::VariableTemporaire Fuseau("TZ", "UTC");
    tests::DossierTemporaire Temp;
    const auto& Toutes = SourcesEcrites();
    // Otees runs from 0 to the size inclusive, six rounds for five sources. Each round keeps the
    // suffix after the removed ones, so the expected date is the first remaining source's, and the
    // final round has none.
    for (std::size_t Otees = 0; Otees <= Toutes.size(); ++Otees) {
        const std::vector<SourceEcrite> Restantes(
            Toutes.begin() + static_cast<std::ptrdiff_t>(Otees), Toutes.end());
        const std::string Fichier = Temp.CreerFichier("x.jpg", FichierDe(Restantes));
        tests::FixerDateModification(Fichier, DateFichier);
        const std::optional<DateHeure> Attendue =
            Restantes.empty() ? std::nullopt : std::optional(Restantes.front().Donnee);
        const char* Nom = Restantes.empty() ? "aucune source" : Restantes.front().Nom;
        EXPECT_EQ(Texte(catalogue::LireDatePriseDeVue(Fichier)), Texte(Attendue)) << Nom;
        // LireDateImage must give the same header date, and with no source fall back to the file
        // time. Since TZ is UTC, that is 2020-01-01 00:00:00.000.
        EXPECT_EQ(Texte(catalogue::LireDateImage(Fichier)),
                  Texte(Attendue.value_or(DateHeure{2020, 1, 1, 0, 0, 0, 0})))
            << Nom;
    }
}

// One scenario: the JPEG segments in file order, the zone TZ is set to, and the date LireDateImage
// must return.
struct Cas {
    const char* Nom;
    const char* Fuseau;
    std::vector<tests::Octets> Segments;
    DateHeure Attendue;
    bool PriseDeVue;  // faux : la date du fichier sert
};

TEST(DatePriseDeVue, ConversionsEtReplis) {
    // Traces: 12:00 at +00:00 in Paris gives 13:00 in January and 14:00 in July. 08:30 at -04:00
    // is 12:30 UTC, so 14:30 in Paris. 01:00 at +09:00 on 1 March 2021 is 16:00 on 28 February,
    // since 2021 is not a leap year. 23:30 at -01:00 on 31 December 9999 is 00:30 in year 10000,
    // so that source is skipped. An IPTC date without its time gives midnight. All-zero and blank
    // EXIF values are refused, leaving the file time.
    const Cas Table[] = {
        {"sans décalage : l'heure écrite",
         "Europe/Paris",
         {tests::SegmentExif({Ascii(36867, "2021:07:01 12:00:00")})},
         {2021, 7, 1, 12, 0, 0, 0},
         true},
        {"décalage, date d'hiver",
         "Europe/Paris",
         {tests::SegmentExif({Ascii(36867, "2021:01:15 12:00:00"), Ascii(36881, "+00:00")})},
         {2021, 1, 15, 13, 0, 0, 0},
         true},
        {"décalage, date d'été",
         "Europe/Paris",
         {tests::SegmentExif({Ascii(36867, "2021:07:01 12:00:00"), Ascii(36881, "+00:00")})},
         {2021, 7, 1, 14, 0, 0, 0},
         true},
        {"décalage négatif",
         "Europe/Paris",
         {tests::SegmentExif({Ascii(36867, "2021:07:01 08:30:00"), Ascii(36881, "-04:00")})},
         {2021, 7, 1, 14, 30, 0, 0},
         true},
        {"décalage qui change de jour",
         "UTC",
         {tests::SegmentExif({Ascii(36867, "2021:03:01 01:00:00"), Ascii(36881, "+09:00")})},
         {2021, 2, 28, 16, 0, 0, 0},
         true},
        {"fractions : 30,999 s reste 30 s",
         "UTC",
         {tests::SegmentExif({Ascii(36867, "2021:03:03 10:20:30"), Ascii(37521, "999")})},
         {2021, 3, 3, 10, 20, 30, 999},
         true},
        {"avant 1899",
         "UTC",
         {tests::SegmentExif({Ascii(36867, "1850:06:01 12:00:00")})},
         {1850, 6, 1, 12, 0, 0, 0},
         true},
        {"valeur invalide : la source suivante",
         "UTC",
         {tests::SegmentExif({Ascii(36867, "2021:13:01 00:00:00")}),
          tests::SegmentIptc({{55, "20190704"}, {60, "101500"}})},
         {2019, 7, 4, 10, 15, 0, 0},
         true},
        {"année locale après 9999 : la source suivante",
         "UTC",
         {tests::SegmentExif({Ascii(36867, "9999:12:31 23:30:00"), Ascii(36881, "-01:00"),
                              Ascii(36868, "2018:02:03 04:05:06")})},
         {2018, 2, 3, 4, 5, 6, 0},
         true},
        {"IPTC avec décalage",
         "Europe/Paris",
         {tests::SegmentIptc({{55, "20210701"}, {60, "120000+0000"}})},
         {2021, 7, 1, 14, 0, 0, 0},
         true},
        {"XMP avec Z",
         "Europe/Paris",
         {tests::SegmentXmp(tests::PaquetXmp({{"xmp:CreateDate", "2021-01-15T12:00:00Z"}}))},
         {2021, 1, 15, 13, 0, 0, 0},
         true},
        // L'XMP passe avant DateTimeDigitized, après DateTimeOriginal et l'IPTC.
        {"XMP avant DateTimeDigitized",
         "UTC",
         {tests::SegmentExif({Ascii(36868, "2001:01:01 01:01:01")}),
          tests::SegmentXmp(tests::PaquetXmp({{"xmp:CreateDate", "2002-02-02T02:02:02"}}))},
         {2002, 2, 2, 2, 2, 2, 0},
         true},
        {"XMP placé avant l'EXIF, DateTimeOriginal gagne",
         "UTC",
         {tests::SegmentXmp(tests::PaquetXmp({{"xmp:CreateDate", "2002-02-02T02:02:02"}})),
          tests::SegmentExif({Ascii(36867, "2003:03:03 03:03:03")})},
         {2003, 3, 3, 3, 3, 3, 0},
         true},
        {"IPTC avant XMP",
         "UTC",
         {tests::SegmentXmp(tests::PaquetXmp({{"xmp:CreateDate", "2002-02-02T02:02:02"}})),
          tests::SegmentIptc({{55, "20040404"}})},
         {2004, 4, 4, 0, 0, 0, 0},
         true},
        {"DateTimeOriginal impossible à convertir : l'XMP",
         "UTC",
         {tests::SegmentExif({Ascii(36867, "9999:12:31 23:30:00"), Ascii(36881, "-01:00")}),
          tests::SegmentXmp(tests::PaquetXmp({{"xmp:CreateDate", "2002-02-02T02:02:02"}}))},
         {2002, 2, 2, 2, 2, 2, 0},
         true},
        {"DateTimeDigitized avant exif:DateTimeOriginal",
         "UTC",
         {tests::SegmentExif({Ascii(36868, "2001:01:01 01:01:01")}),
          tests::SegmentXmp(tests::PaquetXmp({{"exif:DateTimeOriginal", "2005-05-05T05:05:05"}}))},
         {2001, 1, 1, 1, 1, 1, 0},
         true},
        {"xmp:CreateDate impossible à convertir : exif:DateTimeOriginal du même paquet",
         "UTC",
         {tests::SegmentXmp(tests::PaquetXmp({{"xmp:CreateDate", "9999-12-31T23:30:00-01:00"},
                                              {"exif:DateTimeOriginal", "2006-06-06T06:06:06"}}))},
         {2006, 6, 6, 6, 6, 6, 0},
         true},
        // La lecture s'arrête sur la date : un défaut plus loin ne l'efface pas.
        {"paquet abîmé après xmp:CreateDate",
         "UTC",
         {tests::SegmentXmp(
             "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
             "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
             "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:CreateDate=\"2007-07-07T07:07:07\">"
             "<abîmé></x:xmpmeta>")},
         {2007, 7, 7, 7, 7, 7, 0},
         true},
        // Ce qu'a lu la lecture arrêtée reste acquis quand la lecture entière échoue.
        {"paquet abîmé après un xmp:CreateDate impossible à convertir : exif:DateTimeOriginal lu "
         "avant lui",
         "UTC",
         {tests::SegmentXmp(
             "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
             "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
             "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
             "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" "
             "exif:DateTimeOriginal=\"2008-08-08T08:08:08\" "
             "xmp:CreateDate=\"9999-12-31T23:30:00-01:00\"><abîmé></x:xmpmeta>")},
         {2008, 8, 8, 8, 8, 8, 0},
         true},
        {"XMP seul, en élément",
         "UTC",
         {tests::SegmentXmp(tests::PaquetXmp({{"exif:DateTimeOriginal", "2005-05-05T05:05"}},
                                             tests::FormeXmp::Element))},
         {2005, 5, 5, 5, 5, 0, 0},
         true},
        {"aucune source valide : la date du fichier",
         "UTC",
         {tests::SegmentExif(
             {Ascii(36867, "0000:00:00 00:00:00"), Ascii(36868, "    :  :     :  :  ")})},
         {2020, 1, 1, 0, 0, 0, 0},
         false},
        {"aucune date d'en-tête", "UTC", {}, {2020, 1, 1, 0, 0, 0, 0}, false},
    };
    tests::DossierTemporaire Temp;
    for (const Cas& C : Table) {
        // TZ is set inside the loop, once per case, so each scenario reads with its own zone. Both
        // fallback cases use UTC, so the file time reads as 2020-01-01 00:00.
        tests::VariableTemporaire Fuseau("TZ", C.Fuseau);
        const std::string Fichier =
            Temp.CreerFichier("x.jpg", tests::TexteDe(tests::ImageJpeg(C.Segments)));
        tests::FixerDateModification(Fichier, DateFichier);
        // With PriseDeVue false, the header reader must find nothing at all, rather than a wrong
        // date.
        EXPECT_EQ(Texte(catalogue::LireDatePriseDeVue(Fichier)),
                  Texte(C.PriseDeVue ? std::optional(C.Attendue) : std::nullopt))
            << C.Nom;
        // LireDateImage gives Attendue in every case: the header date when one converts, otherwise
        // the modification time.
        EXPECT_EQ(Texte(catalogue::LireDateImage(Fichier)), Texte(C.Attendue)) << C.Nom;
    }
}

}  // namespace
