// Vidéos QuickTime, MP4 et AVI : chaque source de date seule puis deux à deux, dans l'ordre
// de la table quel que soit celui du fichier, comparées à exiftool ; moov derrière un grand
// mdat atteint sans le lire ; formes hostiles.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "catalogue/dates/SourcesDeDate.h"
#include "catalogue/entetes/LecteurEnTete.h"
#include "catalogue/systeme/Descripteur.h"
#include "outils/AffichageJpeg.h"
#include "outils/DossierTemporaire.h"
#include "outils/EssaisConteneurs.h"
#include "outils/FabriqueVideo.h"
#include "outils/OracleExiftool.h"
#include "outils/Photos.h"

namespace {

using catalogue::FormatImage;
using catalogue::OrigineDate;
using std::string;
using tests::Concatener;
using tests::Octets;

// Seconds from the 1904 epoch that mvhd counts from to the Unix epoch; adding them to Unix seconds
// gives an mvhd value.
constexpr std::uint64_t Secondes1904A1970 = 2082844800;
// 2016-01-01 12:00:00 UTC en secondes depuis 1904.
constexpr std::uint64_t Mvhd2016 = 1451649600 + Secondes1904A1970;

// Une date trouvée écrite comme exiftool l'écrit avec -n : « 2019:12:25 09:15:00 », suivie
// du décalage écrit, ou de +00:00 pour un instant UTC.
string CommeExiftool(const catalogue::DateTrouvee& D) {
    // Dates without an instant are printed as they were written.
    catalogue::DateHeure Date = D.Date;
    std::optional<int> Decalage;
    if (D.Genre == catalogue::DateTrouvee::Forme::Instant) {
        // An instant is broken down in UTC by gmtime_r, so the text does not depend on TZ, and its
        // offset is forced to zero, printed +00:00.
        const auto Instant = static_cast<std::time_t>(D.SecondesUnix);
        std::tm Utc{};
        gmtime_r(&Instant, &Utc);
        Date = {Utc.tm_year + 1900,
                Utc.tm_mon + 1,
                Utc.tm_mday,
                Utc.tm_hour,
                Utc.tm_min,
                Utc.tm_sec,
                0};
        Decalage = 0;
    } else if (D.Genre == catalogue::DateTrouvee::Forme::AvecDecalage) {
        // For a written offset, DecalageMinutes is printed with its sign, e.g. -330 gives M = 330
        // and "-05:30".
        Decalage = D.DecalageMinutes;
    }
    char Texte[64];
    std::snprintf(Texte, sizeof Texte, "%04d:%02d:%02d %02d:%02d:%02d", Date.Annee, Date.Mois,
                  Date.Jour, Date.Heure, Date.Minute, Date.Seconde);
    string Resultat = Texte;
    // A date with no offset gets no suffix, e.g. "2018:06:01 10:00:00" for the XMP source.
    if (Decalage) {
        const int M = *Decalage < 0 ? -*Decalage : *Decalage;
        std::snprintf(Texte, sizeof Texte, "%c%02d:%02d", *Decalage < 0 ? '-' : '+', M / 60,
                      M % 60);
        Resultat += Texte;
    }
    return Resultat;
}

// exiftool écrit « Z » pour UTC, « +0100 » parfois sans deux-points, une heure XMP sans ses
// secondes.
string SelonExiftool(string Texte) {
    // A trailing 'Z' becomes +00:00: "2019:12:25 09:15:00Z" becomes "2019:12:25 09:15:00+00:00".
    if (!Texte.empty() && Texte.back() == 'Z') Texte.replace(Texte.size() - 1, 1, "+00:00");
    // A time without seconds gets ":00" at index 16: "2018:06:01 10:00" becomes "2018:06:01
    // 10:00:00", and "2018:06:01 10:00+02:00" becomes "2018:06:01 10:00:00+02:00". Texts under 16
    // characters, like a bare date, are left alone.
    if (Texte.size() >= 16 && (Texte.size() == 16 || Texte[16] != ':')) Texte.insert(16, ":00");
    // A 24-character text with a sign at index 19 has a four-digit offset. "2019:12:25
    // 09:15:00+0100" gets ':' at index 22, giving "+01:00".
    if (Texte.size() == 24 && (Texte[19] == '+' || Texte[19] == '-')) Texte.insert(22, ":");
    return Texte;
}

// Étiquettes des dates de vidéo, dans l'ordre des sources.
const std::vector<string> EtiquettesVideo = {
    "Keys:CreationDate",          "XMP-xmp:CreateDate",         "XMP-exif:DateTimeOriginal",
    "UserData:ContentCreateDate", "ItemList:ContentCreateDate", "UserData:DateTimeOriginal",
    "QuickTime:CreateDate",       "RIFF:DateTimeOriginal",
};

std::map<string, string> ValeursVideo(const string& Chemin) {
    // -api QuickTimeUTC makes exiftool take QuickTime times as UTC. Each tag is then requested as
    // "-Group:Tag", followed by the file path.
    std::vector<string> Options = {"-api", "QuickTimeUTC"};
    for (const string& E : EtiquettesVideo) Options.push_back("-" + E);
    Options.push_back(Chemin);
    return tests::ValeursExiftool(Chemin, Options);
}

// La date qu'exiftool donne la première dans l'ordre des sources ; mvhd à zéro (qu'il écrit
// 1904:01:01) n'en est pas une, ni une valeur qui n'est pas un jour.
std::optional<string> PremiereSelonExiftool(const string& Chemin) {
    const auto Valeurs = ValeursVideo(Chemin);
    for (const string& E : EtiquettesVideo) {
        const auto V = Valeurs.find(E);
        // Skipped: tags that are absent, a zero mvhd that exiftool prints as 1904:01:01 00:00:00,
        // and values under ten characters, such as a bare year. The first value kept is normalized
        // by SelonExiftool.
        if (V == Valeurs.end() || V->second.rfind("1904:01:01 00:00:00", 0) == 0 ||
            V->second.size() < 10)
            continue;
        return SelonExiftool(V->second);
    }
    return std::nullopt;
}

std::optional<catalogue::DateTrouvee> DateDe(const Octets& Video, FormatImage Format) {
    // A fresh work buffer for each read; the header is searched through PremiereDateDesSources.
    std::vector<std::uint8_t> Travail;
    return catalogue::PremiereDateDesSources(catalogue::LireEnTete(Video, Format, Travail));
}

// Opens the packet and one rdf:Description declaring the xmp and exif prefixes; PaquetXmp closes
// the three open elements after the properties.
const string DebutXmp =
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
    "rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
    "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\">";
string PaquetXmp(const string& Proprietes) {
    return DebutXmp + Proprietes + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}
string CreateDate(const char* V) { return "<xmp:CreateDate>" + string(V) + "</xmp:CreateDate>"; }

// Les sources d'une vidéo QuickTime, chacune une boîte.
enum class Source { Apple, Xmp, Jour, Mvhd };
const char* NomDe(Source S) {
    switch (S) {
        case Source::Apple:
            return "clé d'Apple";
        case Source::Xmp:
            return "XMP";
        case Source::Jour:
            return "©day";
        case Source::Mvhd:
            return "mvhd";
    }
    return "";
}

// Each source gets its own date, so the winning source can be told by its value alone.
Octets BoiteDe(Source S) {
    switch (S) {
        case Source::Apple:
            // The Apple key's "+0100" comes back as "+01:00" in AttenduDe.
            return tests::MetaApple("2019-12-25T09:15:00+0100");
        case Source::Xmp:
            return tests::UuidXmp(PaquetXmp(CreateDate("2018-06-01T10:00:00")));
        case Source::Jour:
            return tests::Udta({tests::JourUdta("2017-03-03T08:00:00+0200")});
        case Source::Mvhd:
            // A version 0 mvhd set to 2016-01-01 12:00:00 UTC.
            return tests::Mvhd(0, Mvhd2016);
    }
    return {};
}

// Expected texts, as CommeExiftool writes the reader's date and SelonExiftool rewrites exiftool's.
// XMP carries no offset, and mvhd is an instant shown at +00:00.
string AttenduDe(Source S) {
    switch (S) {
        case Source::Apple:
            return "2019:12:25 09:15:00+01:00";
        case Source::Xmp:
            return "2018:06:01 10:00:00";
        case Source::Jour:
            return "2017:03:03 08:00:00+02:00";
        case Source::Mvhd:
            return "2016:01:01 12:00:00+00:00";
    }
    return "";
}

OrigineDate OrigineDe(Source S) {
    // Only the XMP packet reports the Xmp origin; the Apple key, ©day and mvhd all report
    // QuickTime.
    return S == Source::Xmp ? OrigineDate::Xmp : OrigineDate::QuickTime;
}

// ftyp, les boîtes dans l'ordre donné (uuid hors de moov, les autres dedans), un mdat.
Octets VideoDe(const std::vector<Source>& Sources) {
    // Dehors collects the uuid boxes that stay outside moov; Dedans collects the boxes for moov.
    Octets Dehors;
    std::vector<Octets> Dedans;
    for (const Source S : Sources)
        if (S == Source::Xmp)
            Dehors = Concatener({Dehors, BoiteDe(S)});
        else
            Dedans.push_back(BoiteDe(S));
    // An XMP source listed first goes before moov, otherwise after it, so the file order follows
    // the list order. E.g. {Jour, Xmp} gives ftyp, moov(udta), uuid, mdat.
    const bool XmpDabord = !Sources.empty() && Sources.front() == Source::Xmp;
    const Octets Moov = tests::Moov(Dedans);
    // A 64-byte mdat of filler always ends the file.
    return Concatener({tests::Ftyp("qt  "), XmpDabord ? Dehors : Octets{}, Moov,
                       XmpDabord ? Octets{} : Dehors, tests::Boite("mdat", Octets(64, 0x11))});
}

TEST(ConteneurQuickTime, ChaqueSourceSeuleSelonExiftool) {
    const tests::DossierTemporaire Dossier;
    for (const Source S : {Source::Apple, Source::Xmp, Source::Jour, Source::Mvhd}) {
        SCOPED_TRACE(NomDe(S));
        const Octets Video = VideoDe({S});
        const auto Date = DateDe(Video, FormatImage::QuickTime);
        ASSERT_TRUE(Date);
        EXPECT_EQ(Date->Origine, OrigineDe(S));
        EXPECT_EQ(CommeExiftool(*Date), AttenduDe(S));
        // The same bytes go to disk for exiftool; each source overwrites the same file name.
        const string Chemin = Dossier.CreerFichier(string("seule.mov"), tests::TexteDe(Video));
        EXPECT_EQ(PremiereSelonExiftool(Chemin), AttenduDe(S));
        tests::ChampsSousLesDeuxFormes(tests::TexteDe(Video), FormatImage::QuickTime, NomDe(S));
    }
}

// Deux sources, dans les deux ordres du fichier : la première de la table l'emporte.
TEST(ConteneurQuickTime, DeuxSourcesLaPremiereDeLaTableLEmporte) {
    const Source Ordre[] = {Source::Apple, Source::Xmp, Source::Jour, Source::Mvhd};
    const tests::DossierTemporaire Dossier;
    // Six pairs of the four sources, each written in both file orders: twelve cases.
    for (std::size_t I = 0; I < 4; ++I)
        for (std::size_t J = I + 1; J < 4; ++J)
            for (const bool Inverse : {false, true}) {
                const std::vector<Source> Sources =
                    Inverse ? std::vector{Ordre[J], Ordre[I]} : std::vector{Ordre[I], Ordre[J]};
                SCOPED_TRACE(string(NomDe(Sources[0])) + " puis " + NomDe(Sources[1]));
                const Octets Video = VideoDe(Sources);
                const auto Date = DateDe(Video, FormatImage::QuickTime);
                ASSERT_TRUE(Date);
                // The winner must always be Ordre[I], the source ranked earlier in the table,
                // whatever the file order.
                EXPECT_EQ(Date->Origine, OrigineDe(Ordre[I]));
                EXPECT_EQ(CommeExiftool(*Date), AttenduDe(Ordre[I]));
                const string Chemin = Dossier.CreerFichier("paire.mp4", tests::TexteDe(Video));
                EXPECT_EQ(PremiereSelonExiftool(Chemin), AttenduDe(Ordre[I]));
            }
}

// Les formes de ©day, dans udta directement ou dans udta/meta/ilst, et celles de mvhd.
TEST(ConteneurQuickTime, FormesDeJourEtDeMvhdSelonExiftool) {
    struct Cas {
        const char* Nom;
        Octets Boite;  // dans moov
        std::optional<string> Attendu;
        bool Exiftool = true;  // exiftool lit la forme comme nous
    };
    const auto Jour = [](const char* T) { return tests::Udta({tests::JourUdta(T)}); };
    const Cas Table[] = {
        {"décalage sans deux-points", Jour("2019-12-25T09:15:00+0100"),
         "2019:12:25 09:15:00+01:00"},
        {"décalage avec deux-points", Jour("2019-12-25T09:15:00-05:30"),
         "2019:12:25 09:15:00-05:30"},
        {"Z", Jour("2019-12-25T09:15:00Z"), "2019:12:25 09:15:00+00:00"},
        {"sans décalage", Jour("2019-12-25T09:15:00"), "2019:12:25 09:15:00"},
        {"jour seul", Jour("2019-12-25"), "2019:12:25 00:00:00", false},
        {"année seule", Jour("2019"), std::nullopt, false},
        {"dans ilst", tests::Udta({tests::MetaJourIlst("2019-12-25T09:15:00+01:00")}),
         "2019:12:25 09:15:00+01:00"},
        {"mvhd version 0", tests::Mvhd(0, Mvhd2016), "2016:01:01 12:00:00+00:00"},
        {"mvhd version 1", tests::Mvhd(1, Mvhd2016), "2016:01:01 12:00:00+00:00"},
        {"mvhd version 1 au-delà de 32 bits", tests::Mvhd(1, 4294967296ULL),
         "2040:02:06 06:28:16+00:00"},
        {"mvhd à zéro", tests::Mvhd(0, 0), std::nullopt},
        {"mvhd version 1 à zéro", tests::Mvhd(1, 0), std::nullopt},
        {"mvhd hors des années", tests::Mvhd(1, UINT64_MAX), std::nullopt, false},
    };
    const tests::DossierTemporaire Dossier;
    for (const Cas& C : Table) {
        SCOPED_TRACE(C.Nom);
        // The box sits alone in moov after an mp42 ftyp, with no mdat.
        const Octets Video = Concatener({tests::Ftyp("mp42"), tests::Moov({C.Boite})});
        const auto Date = DateDe(Video, FormatImage::QuickTime);
        // A missing date must match a nullopt expectation; a present date is compared in
        // exiftool's text form.
        EXPECT_EQ(Date ? std::optional(CommeExiftool(*Date)) : std::nullopt, C.Attendu);
        if (Date) {
            EXPECT_EQ(Date->Origine, OrigineDate::QuickTime);
        }
        // Forms that exiftool reads differently, such as a lone day or year, are checked against
        // the reader only.
        if (!C.Exiftool) continue;
        const string Chemin = Dossier.CreerFichier("forme.mp4", tests::TexteDe(Video));
        EXPECT_EQ(PremiereSelonExiftool(Chemin), C.Attendu);
    }
}

// Les tailles de boîte : 64 bits, jusqu'à la fin ; et des tailles qui mentent.
TEST(ConteneurQuickTime, TaillesDeBoitesEtMensonges) {
    const Octets Mvhd = tests::Mvhd(0, Mvhd2016);
    const Octets Moov = tests::Moov({Mvhd});
    const Octets Ftyp = tests::Ftyp("qt  ");
    const Octets Mdat = tests::Boite("mdat", Octets(40, 0));
    Octets Profond = Mvhd;
    // 1000 boxes, alternately moov and udta, wrapped around one mvhd; the outermost, built at I =
    // 999, is udta.
    for (int I = 0; I < 1000; ++I) Profond = tests::Boite(I % 2 ? "udta" : "moov", Profond);
    struct Cas {
        const char* Nom;
        Octets Video;
        bool Date;
    };
    const Cas Table[] = {
        {"moov avant mdat", Concatener({Ftyp, Moov, Mdat}), true},
        {"moov après mdat", Concatener({Ftyp, Mdat, Moov}), true},
        {"moov en taille 64 bits",
         Concatener({Ftyp, Mdat, tests::BoiteGrande(16 + Mvhd.size(), "moov", Mvhd)}), true},
        {"mdat en taille 64 bits",
         Concatener({Ftyp, tests::BoiteGrande(16 + 40, "mdat", Octets(40, 0)), Moov}), true},
        {"moov jusqu'à la fin", Concatener({Ftyp, Mdat, tests::BoiteAnnoncee(0, "moov", Mvhd)}),
         true},
        {"moov sans ftyp", Concatener({Mdat, Moov}), true},
        {"moov répété : le premier", Concatener({Ftyp, Moov, tests::Moov({tests::Mvhd(0, 0)})}),
         true},
        {"moov plus grand que le fichier",
         Concatener({Ftyp, tests::BoiteAnnoncee(4096, "moov", Mvhd)}), false},
        {"mdat jusqu'à la fin : moov dedans",
         Concatener({Ftyp, tests::BoiteAnnoncee(0, "mdat", {}), Moov}), false},
        {"taille 64 bits plus petite que l'en-tête",
         Concatener({Ftyp, tests::BoiteGrande(8, "mdat", {}), Moov}), false},
        {"taille 64 bits démesurée",
         Concatener({Ftyp, tests::BoiteGrande(UINT64_MAX, "mdat", {}), Moov}), false},
        {"taille 64 bits coupée", Concatener({Ftyp, Octets{0, 0, 0, 1, 'm', 'd', 'a', 't', 0}}),
         false},
        {"mille niveaux d'imbrication", Concatener({Ftyp, Profond, Moov}), true},
        {"mvhd coupé", Concatener({Ftyp, tests::Moov({tests::Boite("mvhd", Octets{0, 0, 0})})}),
         false},
        {"mvhd version 1 coupé",
         Concatener({Ftyp, tests::Moov({tests::Boite("mvhd", Octets{1, 0, 0, 0, 0, 0})})}), false},
        {"©day plus long que sa boîte",
         Concatener({Ftyp, tests::Moov({tests::Udta({tests::Boite("\xA9"
                                                                  "day",
                                                                  Octets{0x7F, 0, 0, 0, '2'})})})}),
         false},
    };
    for (const Cas& C : Table) {
        SCOPED_TRACE(C.Nom);
        const auto Date = DateDe(C.Video, FormatImage::QuickTime);
        // Only the expected presence is checked first, then the value.
        EXPECT_EQ(Date.has_value(), C.Date);
        if (Date) {
            // Every date found must be the 2016 mvhd value. In "moov répété", that means the first
            // moov, not the second one with mvhd zero.
            EXPECT_EQ(CommeExiftool(*Date), "2016:01:01 12:00:00+00:00");
        }
        tests::ChampsSousLesDeuxFormes(tests::TexteDe(C.Video), FormatImage::QuickTime, C.Nom);
    }
}

// Un fichier creux : ftyp, Avant, un mdat de Taille octets jamais écrits, puis Fin.
string FichierCreux(const tests::DossierTemporaire& Dossier, std::uint64_t Taille,
                    const Octets& Fin, const Octets& Avant = {}) {
    const string Chemin = Dossier / "creux.mov";
    // The 64-bit size 16 + Taille counts mdat's 16-byte header, so mdat ends exactly at
    // Debut.size() + Taille.
    const Octets Debut =
        Concatener({tests::Ftyp("qt  "), Avant, tests::BoiteGrande(16 + Taille, "mdat", {})});
    const catalogue::Descripteur Fichier(
        open(Chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    EXPECT_TRUE(Fichier.Valide());
    EXPECT_EQ(pwrite(Fichier.Valeur(), Debut.data(), Debut.size(), 0),
              static_cast<ssize_t>(Debut.size()));
    // Place is the end of mdat, where Fin starts.
    const auto Place = static_cast<off_t>(Debut.size() + Taille);
    // Without Fin, ftruncate extends the file to the end of mdat. With Fin, writing past the end
    // does the same and then adds Fin. Either way the Taille bytes are never written.
    if (Fin.empty())
        EXPECT_EQ(ftruncate(Fichier.Valeur(), Place), 0);
    else
        EXPECT_EQ(pwrite(Fichier.Valeur(), Fin.data(), Fin.size(), Place),
                  static_cast<ssize_t>(Fin.size()));
    return Chemin;
}

// moov derrière 4 Gio puis 1 Tio de mdat : atteint en sautant, quelques Kio lus ; devant
// eux, lu sans plus ; sans moov, rien, sans plus lire.
TEST(ConteneurQuickTime, MoovDerriereUnGrandMdatSansLeLire) {
    const tests::DossierTemporaire Dossier;
    catalogue::LecteurEnTete Lecteur;
    constexpr std::uint64_t Gio = std::uint64_t{1} << 30;
    // Both sizes exceed 32 bits, so mdat needs its 64-bit size. Reaching moov means seeking past
    // the hole, not reading it.
    for (const std::uint64_t Taille : {4 * Gio, 1024 * Gio}) {
        SCOPED_TRACE(Taille);
        const string Chemin =
            FichierCreux(Dossier, Taille, tests::Moov({tests::Mvhd(1, Mvhd2016)}));
        const auto Lu = tests::LireParDescripteur(Lecteur, Chemin, FormatImage::QuickTime);
        // MvhdCreation holds mvhd's raw seconds since 1904, as decimal text.
        EXPECT_EQ(Lu.Champs.MvhdCreation, std::to_string(Mvhd2016));
        EXPECT_LT(Lu.OctetsLus, 64 * 1024u);
        const string Devant =
            FichierCreux(Dossier, Taille, {}, tests::Moov({tests::Mvhd(0, Mvhd2016)}));
        const auto LuDevant = tests::LireParDescripteur(Lecteur, Devant, FormatImage::QuickTime);
        EXPECT_EQ(LuDevant.Champs.MvhdCreation, std::to_string(Mvhd2016));
        EXPECT_LT(LuDevant.OctetsLus, 64 * 1024u);
        const string SansMoov = FichierCreux(Dossier, Taille, {});
        const auto Rien = tests::LireParDescripteur(Lecteur, SansMoov, FormatImage::QuickTime);
        // With no moov at all the fields stay empty, and the limit shows mdat was not scanned for
        // one.
        EXPECT_EQ(Rien.Champs, catalogue::ChampsDates{});
        EXPECT_LT(Rien.OctetsLus, 64 * 1024u);
    }
}

// AVI : les formes d'IDIT, dans hdrl ou plus loin ; XMP dans _PMX.
TEST(ConteneurAvi, FormesDIditSelonExiftool) {
    // Builds hdrl from an empty avih, a strl holding an empty strh, then the given IDIT chunk.
    const auto Hdrl = [](const Octets& Idit) {
        return tests::ListeAvi(
            "hdrl", {tests::BlocAvi("avih", Octets(56, 0)),
                     tests::ListeAvi("strl", {tests::BlocAvi("strh", Octets(56, 0))}), Idit});
    };
    // The string_view keeps its explicit length, so the "\n\0" ending of the first case reaches
    // the chunk.
    const auto Idit = [](std::string_view T) { return tests::BlocAvi("IDIT", tests::OctetsDe(T)); };
    // A movi list holding one 100-byte frame chunk.
    const Octets Movi = tests::ListeAvi("movi", {tests::BlocAvi("00dc", Octets(100, 0))});
    struct Cas {
        const char* Nom;
        Octets Video;
        std::optional<string> Attendu;
        OrigineDate Origine = OrigineDate::Avi;
        bool Exiftool = true;
    };
    const Cas Table[] = {
        {"ctime, saut de ligne et NUL",
         tests::Avi({Hdrl(Idit(std::string_view("Mon Mar 10 15:04:43 2003\n\0", 26))), Movi}),
         "2003:03:10 15:04:43"},
        {"ctime, jour sur un chiffre", tests::Avi({Hdrl(Idit("Sun Mar  9 15:04:43 2003")), Movi}),
         "2003:03:09 15:04:43"},
        {"forme EXIF", tests::Avi({Hdrl(Idit("2003:03:10 15:04:43")), Movi}),
         "2003:03:10 15:04:43"},
        {"ISO 8601", tests::Avi({Hdrl(Idit("2003-03-10T15:04:43")), Movi}), "2003:03:10 15:04:43",
         OrigineDate::Avi, false},
        {"ISO 8601 avec décalage", tests::Avi({Hdrl(Idit("2003-03-10T15:04:43+01:00")), Movi}),
         "2003:03:10 15:04:43+01:00", OrigineDate::Avi, false},
        {"taille impaire avant IDIT",
         tests::Avi({tests::BlocAvi("JUNK", Octets(3, 0)), Hdrl(Idit("2003:03:10 15:04:43"))}),
         "2003:03:10 15:04:43"},
        {"IDIT après movi", tests::Avi({Movi, Idit("2003:03:10 15:04:43")}), "2003:03:10 15:04:43",
         OrigineDate::Avi, false},
        // exiftool rend le texte tel quel.
        {"illisible", tests::Avi({Hdrl(Idit("le 10 mars")), Movi}), std::nullopt, OrigineDate::Avi,
         false},
        {"XMP dans _PMX",
         tests::Avi({Hdrl(tests::BlocAvi("JUNK", {})), Movi,
                     tests::BlocAvi(
                         "_PMX", tests::OctetsDe(PaquetXmp(CreateDate("2004-04-04T04:04:04"))))}),
         "2004:04:04 04:04:04", OrigineDate::Xmp},
        {"IDIT plus long que le fichier",
         Concatener({tests::Avi({tests::ListeAvi("hdrl", {})}), tests::OctetsDe("IDIT"),
                     Octets{0xFF, 0, 0, 0, '2'}}),
         std::nullopt, OrigineDate::Avi, false},
        {"liste plus longue que le fichier",
         Concatener({tests::Avi({}), tests::OctetsDe("LIST"), Octets{0xFF, 0xFF, 0, 0},
                     tests::OctetsDe("hdrl")}),
         std::nullopt, OrigineDate::Avi, false},
    };
    const tests::DossierTemporaire Dossier;
    for (const Cas& C : Table) {
        SCOPED_TRACE(C.Nom);
        // Each AVI case must give the expected text and origin: Avi for IDIT, Xmp for the _PMX
        // packet.
        const auto Date = DateDe(C.Video, FormatImage::Avi);
        EXPECT_EQ(Date ? std::optional(CommeExiftool(*Date)) : std::nullopt, C.Attendu);
        if (Date) {
            EXPECT_EQ(Date->Origine, C.Origine);
        }
        tests::ChampsSousLesDeuxFormes(tests::TexteDe(C.Video), FormatImage::Avi, C.Nom);
        // Cases exiftool reads differently, or cannot date, skip the exiftool check.
        if (!C.Exiftool) continue;
        const string Chemin = Dossier.CreerFichier("forme.avi", tests::TexteDe(C.Video));
        EXPECT_EQ(PremiereSelonExiftool(Chemin), C.Attendu);
    }
}

// Chaque vidéo d'essai, datée comme exiftool la date : sa première source dans notre ordre.
TEST(ConteneurQuickTime, VideosReellesSelonExiftool) {
    SAUTER_SANS_FORMATS();
    catalogue::LecteurEnTete Lecteur;
    int Vues = 0;
    for (const auto& Entree :
         std::filesystem::directory_iterator(string(CLICHARBRE_FORMATS) + "/videos")) {
        const string Chemin = Entree.path().string();
        // Files whose names give no format are skipped.
        const auto Format = catalogue::FormatSelonNom(Chemin, true);
        if (!Format) continue;
        SCOPED_TRACE(Chemin);
        const catalogue::Descripteur Fichier(open(Chemin.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(Fichier.Valide());
        // One reader serves every file; it reads from the open descriptor, as the catalogue would.
        const auto Date =
            catalogue::PremiereDateDesSources(Lecteur.Lire(Fichier.Valeur(), *Format));
        EXPECT_EQ(Date ? std::optional(CommeExiftool(*Date)) : std::nullopt,
                  PremiereSelonExiftool(Chemin));
        // Each file's read must stay under BudgetLecture.
        EXPECT_LT(Lecteur.OctetsLus(), catalogue::BudgetLecture);
        ++Vues;
    }
    // More than ten videos must have been compared, so an empty or missing directory fails.
    EXPECT_GT(Vues, 10);
}

// Un dossier de vidéos faites ici, catalogué avec les vidéos : chacune à sa place, datée par
// sa première source ; sans l'option, aucune.
TEST(ConteneurQuickTime, CatalogueDUnDossierDeVideos) {
    const tests::DossierTemporaire Dossier;
    Dossier.CreerDossier("films");
    // a.mov: the Apple key ranks before mvhd.
    Dossier.CreerFichier("films/a.mov", tests::TexteDe(VideoDe({Source::Apple, Source::Mvhd})));
    Dossier.CreerFichier("films/b.MP4", tests::TexteDe(VideoDe({Source::Mvhd})));
    // c.3gp: XMP ranks before ©day.
    Dossier.CreerFichier("films/c.3gp", tests::TexteDe(VideoDe({Source::Xmp, Source::Jour})));
    Dossier.CreerFichier(
        "films/d.avi",
        tests::TexteDe(tests::Avi({tests::ListeAvi(
            "hdrl", {tests::BlocAvi("IDIT", tests::OctetsDe("Mon Mar 10 15:04:43 2003\n"))})})));
    // e.m4v holds plain text, not a container.
    Dossier.CreerFichier("films/e.m4v", "pas une vidéo");
    for (const auto& Entree : std::filesystem::directory_iterator(Dossier / "films"))
        tests::FixerDateModification(Entree.path().string(), 1600000000);
    catalogue::OptionsCatalogue Options;
    // The two strings appear as the date and time separators in the expected text, e.g. 25/12/2019
    // 08:15:00.
    Options.Format = {"/", ":"};
    Options.Videos = true;
    // With TZ fixed to UTC, a.mov's 09:15:00+01:00 is listed as 08:15:00, whatever the machine's
    // zone.
    const tests::VariableTemporaire Fuseau{"TZ", "UTC"};
    const auto Textes = catalogue::ListerImagesJpeg(Dossier / "films", Options);
    // Décalage écrit et mvhd : des instants, montrés à l'heure du fuseau ; IDIT et XMP sans
    // décalage tels qu'écrits ; e.m4v, illisible, à la date de son fichier.
    EXPECT_EQ(Textes.TXT,
              "[films]\r\n"
              "  a.mov \xE2\x80\x94 25/12/2019 08:15:00\r\n"
              "  b.MP4 \xE2\x80\x94 01/01/2016 12:00:00\r\n"
              "  c.3gp \xE2\x80\x94 01/06/2018 10:00:00\r\n"
              "  d.avi \xE2\x80\x94 10/03/2003 15:04:43\r\n"
              "  e.m4v \xE2\x80\x94 13/09/2020 12:26:40\r\n");
    // With Videos off, no .mov entry may appear in the CSV.
    Options.Videos = false;
    EXPECT_EQ(catalogue::ListerImagesJpeg(Dossier / "films", Options).CSV.find(".mov"),
              string::npos);
}

TEST(ConteneurQuickTime, TextesDesOrigines) {
    EXPECT_EQ(catalogue::TexteDeLOrigine(OrigineDate::QuickTime), "QuickTime");
    EXPECT_EQ(catalogue::TexteDeLOrigine(OrigineDate::Avi), "AVI");
}

}  // namespace
