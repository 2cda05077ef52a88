// clicharbre-cli --videos --json : la source de la date d'une vidéo, et son décalage.
#include <gtest/gtest.h>

#include <string>

#include "CliEssai.h"
#include "outils/DossierTemporaire.h"
#include "outils/FabriqueVideo.h"
#include "outils/Processus.h"

namespace {

using tests::Concatener;
using tests::Octets;

// Four videos are built, each with a different date source. jq prints nom, source, iso and
// decalage_source for each one, and the output is compared line by line.
TEST(CliVideos, SourceEtDecalageDeChaqueVideo) {
    const tests::DossierTemporaire Temp;
    const std::string Xmp =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"><xmp:CreateDate>2018-06-01T10:00:00</"
        "xmp:CreateDate></rdf:Description></rdf:RDF></x:xmpmeta>";
    // 2016-01-01 12:00:00 UTC, en secondes depuis 1904.
    const std::uint64_t Mvhd = 1451649600ULL + 2082844800ULL;
    // Each QuickTime-family file is an ftyp box of brand "qt  " followed by a moov box holding the
    // given boxes.
    const auto Video = [](const std::vector<Octets>& Boites) {
        return tests::TexteDe(Concatener({tests::Ftyp("qt  "), tests::Moov(Boites)}));
    };
    // The file has both an Apple date with +0100 and mvhd. The expected source is QuickTime:
    // 09:15+01:00 becomes 08:15 UTC, and +01:00 is kept as the offset.
    Temp.CreerFichier("v/a.mov",
                      Video({tests::MetaApple("2019-12-25T09:15:00+0100"), tests::Mvhd(0, Mvhd)}));
    // The file has only mvhd, which gives 2016-01-01T12:00 UTC with no offset written, so jq
    // prints "-".
    Temp.CreerFichier("v/b.mp4", Video({tests::Mvhd(0, Mvhd)}));
    // An XMP uuid box sits before moov, and the expected source is XMP rather than mvhd. Its time
    // has no zone, so iso has no suffix.
    Temp.CreerFichier("v/c.3gp",
                      tests::TexteDe(Concatener({tests::Ftyp("3gp5"), tests::UuidXmp(Xmp),
                                                 tests::Moov({tests::Mvhd(0, Mvhd)})})));
    // The date comes from an IDIT chunk inside the hdrl list. It has no offset, so iso has no
    // zone.
    Temp.CreerFichier(
        "v/d.avi",
        tests::TexteDe(tests::Avi({tests::ListeAvi(
            "hdrl", {tests::BlocAvi("IDIT", tests::OctetsDe("2003:03:10 15:04:43"))})})));
    const tests::ResultatProcessus Json = essais_cli::Cli({"--videos", "--json", "-", Temp / "v"});
    ASSERT_EQ(Json.CodeSortie, 0) << Json.Erreurs;
    const std::string Fichier = Temp.CreerFichier("lignes.json", Json.Sortie);
    // `// "-"` turns a null decalage_source into "-", so every line always has four fields.
    const tests::ResultatProcessus Champs = tests::ExecuterProgramme(
        {"jq", "-r", "[.nom, .source, .iso, .decalage_source // \"-\"] | join(\" \")", Fichier},
        essais_cli::Cadre);
    // Le décalage écrit est gardé ; mvhd, un instant UTC sans décalage écrit, n'en a pas.
    EXPECT_EQ(Champs.Sortie,
              "a.mov QuickTime 2019-12-25T08:15:00.000+00:00 +01:00\n"
              "b.mp4 QuickTime 2016-01-01T12:00:00.000+00:00 -\n"
              "c.3gp XMP 2018-06-01T10:00:00.000 -\n"
              "d.avi AVI 2003-03-10T15:04:43.000 -\n")
        << Json.Sortie;
}

}  // namespace
