// Les dates trouvées à côté d'une image (annexe XMP, JSON de Google Takeout, nom) et la
// colonne de la source, sur de petits arbres faits dans un dossier temporaire.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "catalogue/dates/SourcesDeDate.h"
#include "catalogue/entetes/Xmp.h"
#include "outils/DossierTemporaire.h"
#include "outils/FabriqueJpeg.h"
#include "outils/FabriqueVideo.h"
#include "outils/Regressions.h"

namespace {

using tests::Ascii;
using tests::DossierTemporaire;
using tests::FixerDateModification;
using tests::Octets;
using tests::TexteDe;

// 14/07/2021 18:30:05 UTC : la date de chaque fichier.
constexpr std::time_t DateDesFichiers = 1626287405;
// Separator placed between a file name and its date on each TXT line; each expected listing below
// is built around it.
const std::string Tiret = " \xE2\x80\x94 ";

// A JPEG with no date segment, so only sidecars, the name or the file's own date can date it.
std::string JpegSansDate() { return TexteDe(tests::ImageJpeg({})); }

// Wraps the given text as a single ASCII EXIF field in an otherwise empty JPEG; the text uses the
// EXIF colon layout, such as "2019:12:25 09:15:00".
std::string JpegExif(const char* Date) {
    return TexteDe(tests::ImageJpeg({tests::SegmentExif({Ascii(36867, Date)})}));
}

// Une annexe XMP telle que darktable ou Lightroom l'écrit, sans xpacket.
std::string AnnexeXmp(const std::string& Proprietes) {
    // Proprietes is pasted as attributes of the rdf:Description element, so each caller passes one
    // or more name="value" pairs already quoted.
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           "  <rdf:Description rdf:about=\"\"\n"
           "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
           "    xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"\n"
           "    xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\"\n"
           "    " +
           Proprietes +
           "/>\n"
           " </rdf:RDF>\n"
           "</x:xmpmeta>\n";
}

// Un JSON de Google Takeout ; creationTime, l'envoi, ne doit jamais servir.
std::string JsonTakeout(const std::string& PhotoTakenTime) {
    // The creationTime timestamp, 1700000000, would give a date in November 2023; no expected
    // output shows it, which is how the tests check that it is ignored.
    return "{\n  \"title\": \"photo.jpg\",\n  \"description\": \"\",\n"
           "  \"creationTime\": {\"timestamp\": \"1700000000\", \"formatted\": \"14 nov. 2023\"},\n"
           "  \"photoTakenTime\": " +
           PhotoTakenTime + ",\n  \"geoData\": {\"latitude\": 0.0, \"longitude\": 0.0}\n}\n";
}

class DatesAnnexes : public ::testing::Test {
  protected:
    // Sets "/" between date parts and ":" between time parts, which is why every expected date
    // reads like 14/07/2021 18:30:05.
    void SetUp() override { catalogue::DefinirParametresFormat({"/", ":"}); }

    // Un fichier de l'arbre, daté comme tous les autres.
    std::string Fichier(const std::string& Relatif, const std::string& Contenu) const {
        // Every file gets the same modification time, so a "date du fichier" result is always
        // 14/07/2021 18:30:05 whatever the clock says.
        const std::string Chemin = Temp.CreerFichier(Relatif, Contenu);
        FixerDateModification(Chemin, DateDesFichiers);
        return Chemin;
    }

    // Annexes turns on sidecar XMP, JSON and file-name dates; Source adds the source text after
    // each date; Videos defaults to false, so only the video test lists films.
    catalogue::TextesCatalogue Lister(const std::string& Racine, bool Annexes, bool Source,
                                      bool Videos = false) const {
        catalogue::OptionsCatalogue Options;
        Options.Annexes = Annexes;
        Options.Source = Source;
        Options.Videos = Videos;
        return catalogue::ListerImagesJpeg(Racine, Options);
    }

    // TZ is set to UTC for the whole fixture, so instants such as JSON timestamps print in UTC
    // unless a test sets another zone.
    tests::VariableTemporaire Fuseau{"TZ", "UTC"};
    DossierTemporaire Temp;
};

// Chaque source dans son ordre : l'en-tête avant tout, puis l'annexe XMP, le JSON, le nom,
// et la date du fichier ; chaque texte de la colonne « Source ».
TEST_F(DatesAnnexes, ChaqueSourceALaPlaceQueLuiDonneLOrdre) {
    // Each file below is built to be dated by exactly one source, with weaker sources placed
    // beside it to prove they lose.
    const std::string Racine = Temp.CreerDossier("Photos");
    // L'en-tête gagne sur une annexe et un nom.
    Fichier("Photos/IMG_20000101_101010.jpg", JpegExif("2019:12:25 09:15:00"));
    // This sidecar (2001) and the date in the name (2000) both lose to the EXIF date 2019, as the
    // expected line "25/12/2019 09:15:00 (EXIF)" shows.
    Fichier("Photos/IMG_20000101_101010.jpg.xmp",
            AnnexeXmp("xmp:CreateDate=\"2001-01-01T01:01:01\""));
    // The date comes from an IPTC segment inside the JPEG and is labelled "(IPTC)", apart from
    // sidecars.
    Fichier("Photos/iptc.jpg",
            TexteDe(tests::ImageJpeg({tests::SegmentIptc({{55, "20180203"}, {60, "040506"}})})));
    // XMP embedded in the JPEG is labelled "(XMP)", while XMP read from a file beside it is
    // labelled "(annexe XMP)".
    Fichier("Photos/xmp.jpg", TexteDe(tests::ImageJpeg({tests::SegmentXmp(tests::PaquetXmp(
                                  {{"xmp:CreateDate", "2017-02-03T04:05:06"}}))})));
    // NOM.EXT.xmp avant NOM.xmp, avant le JSON et le nom.
    Fichier("Photos/PXL_20200131_235959123.jpg", JpegSansDate());
    // The offset is applied: 08:09:10 at +02:00 is 06:09:10 UTC, printed as 07/06/2016 06:09:10
    // under TZ=UTC.
    Fichier("Photos/PXL_20200131_235959123.jpg.xmp",
            AnnexeXmp("xmp:CreateDate=\"2016-06-07T08:09:10+02:00\""));
    // The NOM.xmp sidecar (2002), the JSON (timestamp 1000000000) and the date in the name all
    // lose to the NOM.EXT.xmp sidecar above.
    Fichier("Photos/PXL_20200131_235959123.xmp",
            AnnexeXmp("xmp:CreateDate=\"2002-02-02T02:02:02\""));
    Fichier("Photos/PXL_20200131_235959123.jpg.json",
            JsonTakeout("{\"timestamp\": \"1000000000\"}"));
    // NOM.xmp, en capitales, et exif:DateTimeOriginal ; photoshop:DateCreated, un jour seul.
    Fichier("Photos/lightroom.nef.jpg", JpegSansDate());
    // NOM here is the name minus its last extension, "lightroom.nef"; the upper-case .XMP still
    // matches, and exif:DateTimeOriginal is read.
    Fichier("Photos/lightroom.nef.XMP", AnnexeXmp("exif:DateTimeOriginal=\"2015-05-06T07:08:09\""));
    Fichier("Photos/photoshop.jpg", JpegSansDate());
    // A date-only value gives midnight: 2014-04-05 becomes 05/04/2014 00:00:00, still labelled
    // "(annexe XMP)" rather than "jour seul".
    Fichier("Photos/photoshop.jpg.xmp", AnnexeXmp("photoshop:DateCreated=\"2014-04-05\""));
    // Le JSON avant le nom ; creationTime n'est jamais lu.
    Fichier("Photos/IMG_20200131_235959.jpg", JpegSansDate());
    // The supplemental-metadata suffix is accepted. 1600000000 seconds is 13/09/2020 12:26:40 UTC,
    // and it beats the date in the name, 31/01/2020 23:59:59.
    Fichier("Photos/IMG_20200131_235959.jpg.supplemental-metadata.json",
            JsonTakeout("{\"timestamp\": \"1600000000\", \"formatted\": \"13 sept. 2020\"}"));
    Fichier("Photos/envoi.jpg", JpegSansDate());
    // A photoTakenTime with no timestamp yields nothing, and "envoi" carries no date, so the
    // file's date is used.
    Fichier("Photos/envoi.jpg.json", JsonTakeout("{\"formatted\": \"\"}"));
    // Le nom : date et heure, ou un jour seul.
    Fichier("Photos/Screenshot_20210102-030405.jpg", JpegSansDate());
    // This name only gives a day, so the time is 00:00:00 and the source reads "nom du fichier,
    // jour seul".
    Fichier("Photos/IMG-20200131-WA0007.jpg", JpegSansDate());
    // Rien à côté : la date du fichier ; un lien sans cible : date inconnue.
    Fichier("Photos/vide.jpg", JpegSansDate());
    // A symbolic link whose target is missing gets no date from any source and prints "date
    // inconnue".
    Temp.CreerLien("Photos/absent.jpg", "cible-absente");

    // IMG_ lines come before IMG- lines here, although '-' is below '_' in byte order, so the
    // expected order is the catalogue's own ordering.
    EXPECT_EQ(Lister(Racine, true, true).TXT,
              "[Photos]\r\n"
              "  absent.jpg" +
                  Tiret +
                  "date inconnue\r\n"
                  "  envoi.jpg" +
                  Tiret +
                  "14/07/2021 18:30:05 (date du fichier)\r\n"
                  "  IMG_20000101_101010.jpg" +
                  Tiret +
                  "25/12/2019 09:15:00 (EXIF)\r\n"
                  "  IMG_20200131_235959.jpg" +
                  Tiret +
                  "13/09/2020 12:26:40 (Google Takeout)\r\n"
                  "  IMG-20200131-WA0007.jpg" +
                  Tiret +
                  "31/01/2020 00:00:00 (nom du fichier, jour seul)\r\n"
                  "  iptc.jpg" +
                  Tiret +
                  "03/02/2018 04:05:06 (IPTC)\r\n"
                  "  lightroom.nef.jpg" +
                  Tiret +
                  "06/05/2015 07:08:09 (annexe XMP)\r\n"
                  "  photoshop.jpg" +
                  Tiret +
                  "05/04/2014 00:00:00 (annexe XMP)\r\n"
                  "  PXL_20200131_235959123.jpg" +
                  Tiret +
                  "07/06/2016 06:09:10 (annexe XMP)\r\n"
                  "  Screenshot_20210102-030405.jpg" +
                  Tiret +
                  "02/01/2021 03:04:05 (nom du fichier)\r\n"
                  "  vide.jpg" +
                  Tiret +
                  "14/07/2021 18:30:05 (date du fichier)\r\n"
                  "  xmp.jpg" +
                  Tiret + "03/02/2017 04:05:06 (XMP)\r\n");

    // La colonne de la source, dernier champ ; vide pour une date inconnue.
    const std::string Csv = Lister(Racine, true, true).CSV;
    // An undated file keeps its three following columns, each empty, so the source column is empty
    // too.
    EXPECT_NE(Csv.find("\"absent.jpg\";\"\";\"\";\"\"\r\n"), std::string::npos) << Csv;
    // The CSV splits the date and the time into separate fields and ends with the source text,
    // with no parentheses.
    EXPECT_NE(Csv.find("\"IMG-20200131-WA0007.jpg\";\"31/01/2020\";\"00:00:00\";"
                       "\"nom du fichier, jour seul\"\r\n"),
              std::string::npos)
        << Csv;

    // Sans les options, chaque texte reste celui d'avant : l'en-tête, sinon la date du fichier.
    const catalogue::TextesCatalogue Sans = Lister(Racine, false, false);
    // With both options off, only dates inside the file (EXIF, IPTC, embedded XMP) are used; every
    // other file falls back to the file's date, and no source text is printed.
    EXPECT_EQ(Sans.TXT,
              "[Photos]\r\n"
              "  absent.jpg" +
                  Tiret +
                  "date inconnue\r\n"
                  "  envoi.jpg" +
                  Tiret +
                  "14/07/2021 18:30:05\r\n"
                  "  IMG_20000101_101010.jpg" +
                  Tiret +
                  "25/12/2019 09:15:00\r\n"
                  "  IMG_20200131_235959.jpg" +
                  Tiret +
                  "14/07/2021 18:30:05\r\n"
                  "  IMG-20200131-WA0007.jpg" +
                  Tiret +
                  "14/07/2021 18:30:05\r\n"
                  "  iptc.jpg" +
                  Tiret +
                  "03/02/2018 04:05:06\r\n"
                  "  lightroom.nef.jpg" +
                  Tiret +
                  "14/07/2021 18:30:05\r\n"
                  "  photoshop.jpg" +
                  Tiret +
                  "14/07/2021 18:30:05\r\n"
                  "  PXL_20200131_235959123.jpg" +
                  Tiret +
                  "14/07/2021 18:30:05\r\n"
                  "  Screenshot_20210102-030405.jpg" +
                  Tiret +
                  "14/07/2021 18:30:05\r\n"
                  "  vide.jpg" +
                  Tiret +
                  "14/07/2021 18:30:05\r\n"
                  "  xmp.jpg" +
                  Tiret + "03/02/2017 04:05:06\r\n");
    // Without Source, the CSV has no source column, so the text "date du fichier" never appears.
    EXPECT_EQ(Sans.CSV.find("date du fichier"), std::string::npos);
    // La source seule : les mêmes dates, chacune avec sa source.
    const std::string SourceSeule = Lister(Racine, false, true).TXT;
    // Source without Annexes: the JSON is ignored, so this file takes the file's date, yet it
    // still shows its source.
    EXPECT_NE(SourceSeule.find("IMG_20200131_235959.jpg" + Tiret +
                               "14/07/2021 18:30:05 (date du fichier)\r\n"),
              std::string::npos);
}

// Les sources des vidéos ont leur texte, et une vidéo sans date prend celle de son nom.
TEST_F(DatesAnnexes, VideosEtLeursSources) {
    const std::string Racine = Temp.CreerDossier("Films");
    // 2010-01-01 00:00:00 UTC, en secondes depuis 1904.
    Fichier("Films/mvhd.mov",
            TexteDe(tests::Concatener(
                {tests::Ftyp("qt  "), tests::Moov({tests::Mvhd(0, 3345148800u)})})));
    // An mvhd creation time of 0 is not taken as a date, so the name gives 03/02/2019 04:05:06.
    Fichier("Films/VID_20190203_040506.mp4",
            TexteDe(tests::Concatener({tests::Ftyp("isom"), tests::Moov({tests::Mvhd(0, 0)})})));
    // The IDIT chunk holds a text date, read as 10/03/2003 15:04:43 and labelled "(AVI)".
    const auto Idit = tests::BlocAvi("IDIT", tests::OctetsDe("Mon Mar 10 15:04:43 2003\n"));
    Fichier("Films/idit.avi", TexteDe(tests::Avi({tests::ListeAvi(
                                  "hdrl", {tests::BlocAvi("avih", Octets(56, 0)), Idit})})));
    // Videos is true here; without it these films would not be listed at all.
    EXPECT_EQ(Lister(Racine, true, true, true).TXT,
              "[Films]\r\n"
              "  idit.avi" +
                  Tiret +
                  "10/03/2003 15:04:43 (AVI)\r\n"
                  "  mvhd.mov" +
                  Tiret +
                  "01/01/2010 00:00:00 (QuickTime)\r\n"
                  "  VID_20190203_040506.mp4" +
                  Tiret + "03/02/2019 04:05:06 (nom du fichier)\r\n");
}

// Ce qu'une annexe hostile ou qui n'est pas un fichier ordinaire donne : la source suivante,
// ici la date du fichier, et le parcours continue.
TEST_F(DatesAnnexes, AnnexeHostileLaisseLaPlaceALaSuivante) {
    // A valid sidecar, reused whole for the sparse case and cut in half for the truncated case, so
    // only the damage explains a missing date.
    const std::string DateValide = AnnexeXmp("xmp:CreateDate=\"2001-01-01T01:01:01\"");
    // Brackets 10,000 deep, to check that the JSON reader copes with deep nesting and falls back
    // to the next source.
    const std::string Imbrique =
        "{\"photoTakenTime\":" + std::string(10000, '[') + std::string(10000, ']') + "}";
    struct Cas {
        const char* Nom;
        const char* Annexe;  // nom de l'annexe à côté de x.jpg
        std::string Contenu;
        // Fichier writes Contenu as is; the other kinds build something else at the sidecar's
        // path, and Contenu is ignored except for Creux.
        enum { Fichier, Fifo, LienVersZero, Dossier, Creux } Genre = Fichier;
    };
    // Every row expects the same result: x.jpg dated by the file's date, with the listing still
    // complete.
    const std::vector<Cas> Table = {
        {"pas du XML", "x.jpg.xmp", "bonjour"},
        {"entités", "x.jpg.xmp",
         "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"2001-01-01\">]>" +
             AnnexeXmp("xmp:CreateDate=\"&a;\"")},
        {"autre racine", "x.jpg.xmp",
         "<html xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:CreateDate=\"2001-01-01\"/>"},
        {"coupée au milieu", "x.jpg.xmp", DateValide.substr(0, DateValide.size() / 2)},
        {"XML de 1 Gio (creux)", "x.jpg.xmp", DateValide, Cas::Creux},
        {"tube", "x.jpg.xmp", "", Cas::Fifo},
        {"lien vers /dev/zero", "x.xmp", "", Cas::LienVersZero},
        {"dossier", "x.jpg.xmp", "", Cas::Dossier},
        {"JSON sans photoTakenTime", "x.jpg.json", JsonTakeout("{}")},
        {"JSON : un nombre", "x.jpg.json", JsonTakeout("{\"timestamp\": 1600000000}")},
        {"JSON : du texte", "x.jpg.json", JsonTakeout("{\"timestamp\": \"hier\"}")},
        {"JSON : 10^30", "x.jpg.json",
         JsonTakeout("{\"timestamp\": \"1" + std::string(30, '0') + "\"}")},
        {"JSON : 0", "x.jpg.json", JsonTakeout("{\"timestamp\": \"0\"}")},
        {"JSON coupé", "x.jpg.json", JsonTakeout("{\"timestamp\": \"1600000000\"}").substr(0, 120)},
        {"JSON imbriqué 10 000 fois", "x.jpg.json", Imbrique},
        {"JSON de 1 Gio", "x.jpg.json", JsonTakeout("{\"timestamp\": \"1600000000\"}"), Cas::Creux},
        {"JSON tube", "x.jpg.json", "", Cas::Fifo},
        {"JSON lien vers /dev/zero", "x.jpg.supplemental-metadata.json", "", Cas::LienVersZero},
    };
    // SCOPED_TRACE names the failing row; each row gets its own temporary tree, so one case's
    // sidecar never sits beside another's image.
    for (const Cas& C : Table) {
        SCOPED_TRACE(C.Nom);
        DossierTemporaire Arbre;
        const std::string Racine = Arbre.CreerDossier("d");
        FixerDateModification(Arbre.CreerFichier("d/x.jpg", JpegSansDate()), DateDesFichiers);
        // Full path of the sidecar, needed by resize_file and mkfifo, which work on real paths.
        const std::string Annexe = Arbre / (std::string("d/") + C.Annexe);
        switch (C.Genre) {
            case Cas::Fichier:
                Arbre.CreerFichier(std::string("d/") + C.Annexe, C.Contenu);
                break;
            case Cas::Creux:
                Arbre.CreerFichier(std::string("d/") + C.Annexe, C.Contenu);
                // The valid start is kept and the file is grown to 1 << 30 bytes (1 GiB); the tail
                // is a hole, so the disk stays nearly empty while the size is huge.
                std::filesystem::resize_file(Annexe, std::uintmax_t{1} << 30);
                break;
            case Cas::Fifo:
                // Under POSIX, opening a FIFO for reading with no writer blocks, so this row
                // checks that the listing does not hang on it.
                ASSERT_EQ(mkfifo(Annexe.c_str(), 0644), 0);
                break;
            case Cas::LienVersZero:
                // /dev/zero never ends, so reading it whole would never stop; this row uses the
                // NOM.xmp form "x.xmp".
                Arbre.CreerLien(std::string("d/") + C.Annexe, "/dev/zero");
                break;
            case Cas::Dossier:
                Arbre.CreerDossier(std::string("d/") + C.Annexe);
                break;
        }
        // A folder named like a sidecar is still listed as a subfolder after the file, and adds no
        // date to x.jpg.
        const std::string SousDossier = C.Genre == Cas::Dossier ? "  [x.jpg.xmp]\r\n" : "";
        EXPECT_EQ(
            Lister(Racine, true, true).TXT,
            "[d]\r\n  x.jpg" + Tiret + "14/07/2021 18:30:05 (date du fichier)\r\n" + SousDossier);
    }
}

// Les noms que Takeout donne à ses JSON : coupés à 46 caractères, compteur d'un doublon.
TEST_F(DatesAnnexes, NomsDesJsonDeTakeout) {
    const std::string Racine = Temp.CreerDossier("Takeout");
    // At 52 characters, Takeout's JSON name keeps only the first 46 and then adds ".json".
    const std::string Long = "Vacances au bord de la mer avec toute la famille.jpg";  // 52
    Fichier("Takeout/" + Long, JpegSansDate());
    Fichier("Takeout/" + Long.substr(0, 46) + ".json",
            JsonTakeout("{\"timestamp\": \"1600000000\"}"));
    Fichier("Takeout/photo.jpg", JpegSansDate());
    // 1500000000 gives 14/07/2017 02:40:00 UTC.
    Fichier("Takeout/photo.jpg.supplemental-metadata.json",
            JsonTakeout("{\"timestamp\": \"1500000000\"}"));
    Fichier("Takeout/photo(1).jpg", JpegSansDate());
    // The duplicate's counter moves from the image name to just before ".json", and 1400000000
    // gives 13/05/2014 16:53:20 for photo(1).jpg.
    Fichier("Takeout/photo.jpg.supplemental-metadata(1).json",
            JsonTakeout("{\"timestamp\": \"1400000000\"}"));
    Fichier("Takeout/ancien.jpg", JpegSansDate());
    // NOM.json with the image extension dropped; 1300000000 gives 13/03/2011 07:06:40.
    Fichier("Takeout/ancien.json", JsonTakeout("{\"timestamp\": \"1300000000\"}"));
    EXPECT_EQ(Lister(Racine, true, true).TXT,
              "[Takeout]\r\n"
              "  ancien.jpg" +
                  Tiret +
                  "13/03/2011 07:06:40 (Google Takeout)\r\n"
                  "  photo.jpg" +
                  Tiret +
                  "14/07/2017 02:40:00 (Google Takeout)\r\n"
                  "  photo(1).jpg" +
                  Tiret +
                  "13/05/2014 16:53:20 (Google Takeout)\r\n"
                  "  " +
                  Long + Tiret + "13/09/2020 12:26:40 (Google Takeout)\r\n");
}

// Un instant de Takeout prend l'heure locale de sa propre date ; une heure du nom reste
// l'heure murale écrite.
TEST_F(DatesAnnexes, InstantDuJsonEnHeureLocaleEtNomEnHeureMurale) {
    // Overrides the fixture's UTC for this test only; Paris is at +2 in September and +1 in
    // January.
    const tests::VariableTemporaire Paris("TZ", "Europe/Paris");
    const std::string Racine = Temp.CreerDossier("p");
    Fichier("p/ete.jpg", JpegSansDate());
    // 1600000000 is 12:26:40 UTC, shown as 14:26:40 because summer time applies on that date.
    Fichier("p/ete.jpg.json", JsonTakeout("{\"timestamp\": \"1600000000\"}"));
    // The time written in the name is printed as is, 23:59:59, with no zone conversion.
    Fichier("p/20200131_235959.jpg", JpegSansDate());
    EXPECT_EQ(Lister(Racine, true, true).TXT,
              "[p]\r\n"
              "  20200131_235959.jpg" +
                  Tiret +
                  "31/01/2020 23:59:59 (nom du fichier)\r\n"
                  "  ete.jpg" +
                  Tiret + "13/09/2020 14:26:40 (Google Takeout)\r\n");
}

}  // namespace

namespace {

// Chaque entrée qui a fait tomber le fuzzer des annexes XMP se relit sans faute.
TEST(AnnexeXmp, RegressionsDuFuzzer) {
    for (const tests::EntreeGardee& Entree : tests::EntreesGardees("annexe-xmp")) {
        // A fresh set of fields for each stored entry, so values from one entry cannot leak into
        // the next.
        catalogue::ChampsDates Champs;
        catalogue::LireAnnexeXmp(
            std::span(reinterpret_cast<const std::uint8_t*>(Entree.Contenu.data()),
                      Entree.Contenu.size()),
            Champs);
        // Each sidecar source either finds no date or returns one that passes EstDateHeureValide;
        // a crash or an invalid date fails the test and names the entry's path.
        for (const catalogue::SourceDeDate& Source : catalogue::SourcesAnnexes()) {
            const auto Date = Source.Lire(Champs);
            EXPECT_TRUE(!Date || catalogue::EstDateHeureValide(Date->Date)) << Entree.Chemin;
        }
    }
}

}  // namespace
