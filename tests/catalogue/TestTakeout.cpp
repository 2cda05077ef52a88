// Les JSON d'un export Google Takeout : les noms où chercher celui d'une image, et l'instant de
// prise de vue qu'ils écrivent, lu sur des textes réalistes et hostiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/annexes/Takeout.h"
#include "outils/DossierTemporaire.h"
#include "outils/Regressions.h"

namespace {

using catalogue::HorodatageTakeout;
using catalogue::NomsDuJsonTakeout;

// Appends Motif Fois times. With zero or a negative count, the loop does not run and the result is
// empty.
std::string Repete(const std::string& Motif, int Fois) {
    std::string Resultat;
    for (int I = 0; I < Fois; ++I) Resultat += Motif;
    return Resultat;
}

// Cinquante caractères, puis les quarante-six que Takeout en garde.
const std::string Long50 = Repete("0123456789", 5);
// The first 46 characters of Long50: four full runs of ten digits plus "012345".
const std::string Long46 = Repete("0123456789", 4) + "012345";

// One image name and the exact list of JSON names expected from NomsDuJsonTakeout, in the order
// they should be looked for. Quoi labels a failing case.
struct CasNoms {
    const char* Quoi;
    std::string Image;
    std::vector<std::string> Attendus;
};

// A function-local static, so the table is built on its first call and shared by later calls.
const std::vector<CasNoms>& TableNoms() {
    // Worked cuts: "name.ext.supplemental-metadata" is cut to 46 characters before ".json" is
    // added. A 35-character name keeps 11 characters of the suffix, ".supplement", and a
    // 38-character one keeps 8, ".supplem". The whole name cut to 46 gives one more candidate,
    // e.g. 45 x + "été.jpg" gives 45 x + "é". For a duplicate, the "(n)" counter is first moved
    // after the suffix or the extension.
    static const std::vector<CasNoms> Table = {
        {"nom ordinaire",
         "IMG_1234.jpg",
         {"IMG_1234.jpg.supplemental-metadata.json", "IMG_1234.jpg.json", "IMG_1234.json"}},
        // 35 caractères : il reste 11 caractères de ".supplemental-metadata".
        {"nom long, le suffixe coupé",
         "Vacances_en_Bretagne_2019_plage.jpg",
         {"Vacances_en_Bretagne_2019_plage.jpg.supplemental-metadata.json",
          "Vacances_en_Bretagne_2019_plage.jpg.json", "Vacances_en_Bretagne_2019_plage.json",
          "Vacances_en_Bretagne_2019_plage.jpg.supplement.json"}},
        // 46 tout juste : le suffixe disparaît entièrement, et rejoint NOM.EXT.json.
        {"nom de 46 caractères",
         Repete("0123456789", 4) + "01.jpg",
         {Repete("0123456789", 4) + "01.jpg.supplemental-metadata.json",
          Repete("0123456789", 4) + "01.jpg.json", Repete("0123456789", 4) + "01.json"}},
        {"nom plus long que la coupe",
         Long50 + ".jpg",
         {Long50 + ".jpg.supplemental-metadata.json", Long50 + ".jpg.json", Long50 + ".json",
          Long46 + ".json"}},
        // 38 caractères mais 45 octets : on compte des caractères.
        {"nom accentué, le suffixe coupé",
         "Été_à_Noël_chez_grand-mère_Hélène.jpeg",
         {"Été_à_Noël_chez_grand-mère_Hélène.jpeg.supplemental-metadata.json",
          "Été_à_Noël_chez_grand-mère_Hélène.jpeg.json", "Été_à_Noël_chez_grand-mère_Hélène.json",
          "Été_à_Noël_chez_grand-mère_Hélène.jpeg.supplem.json"}},
        // La coupe tombe juste après un caractère de deux octets, sans le séparer.
        {"nom accentué coupé dans ses lettres",
         Repete("x", 45) + "été.jpg",
         {Repete("x", 45) + "été.jpg.supplemental-metadata.json", Repete("x", 45) + "été.jpg.json",
          Repete("x", 45) + "été.json", Repete("x", 45) + "é.json"}},
        // Deux caractères de quatre octets au bord de la coupe.
        {"nom avec des caractères hors du plan de base",
         Repete("x", 44) + "📷📷📷.jpg",
         {Repete("x", 44) + "📷📷📷.jpg.supplemental-metadata.json", Repete("x", 44) + "📷📷📷.jpg.json",
          Repete("x", 44) + "📷📷📷.json", Repete("x", 44) + "📷📷.json"}},
        // Sans caractères à compter, la coupe se fait en octets.
        {"nom qui n'est pas de l'UTF-8",
         "\xff" + Long50 + ".jpg",
         {"\xff" + Long50 + ".jpg.supplemental-metadata.json", "\xff" + Long50 + ".jpg.json",
          "\xff" + Long50 + ".json", "\xff" + Long46.substr(0, 45) + ".json"}},
        {"doublon",
         "IMG_1234(1).jpg",
         {"IMG_1234.jpg.supplemental-metadata(1).json", "IMG_1234.jpg(1).json",
          "IMG_1234(1).jpg.supplemental-metadata.json", "IMG_1234(1).jpg.json",
          "IMG_1234(1).json"}},
        {"doublon à compteur de deux chiffres",
         "IMG_1234(12).jpg",
         {"IMG_1234.jpg.supplemental-metadata(12).json", "IMG_1234.jpg(12).json",
          "IMG_1234(12).jpg.supplemental-metadata.json", "IMG_1234(12).jpg.json",
          "IMG_1234(12).json"}},
        {"doublon au nom long",
         "Vacances_en_Bretagne_2019_plage(2).jpg",
         {"Vacances_en_Bretagne_2019_plage.jpg.supplemental-metadata(2).json",
          "Vacances_en_Bretagne_2019_plage.jpg(2).json",
          "Vacances_en_Bretagne_2019_plage.jpg.supplement(2).json",
          "Vacances_en_Bretagne_2019_plage(2).jpg.supplemental-metadata.json",
          "Vacances_en_Bretagne_2019_plage(2).jpg.json", "Vacances_en_Bretagne_2019_plage(2).json",
          "Vacances_en_Bretagne_2019_plage(2).jpg.supplem.json"}},
        // Coupé, le nom entier du doublon serait celui de l'original : écarté.
        {"doublon au nom plus long que la coupe",
         Long50 + "(1).jpg",
         {Long50 + ".jpg.supplemental-metadata(1).json", Long50 + ".jpg(1).json",
          Long46 + "(1).json", Long50 + "(1).jpg.supplemental-metadata.json",
          Long50 + "(1).jpg.json", Long50 + "(1).json"}},
        {"parenthèses qui ne sont pas un compteur",
         "IMG(1a).jpg",
         {"IMG(1a).jpg.supplemental-metadata.json", "IMG(1a).jpg.json", "IMG(1a).json"}},
        {"compteur sans nom devant",
         "(1).jpg",
         {"(1).jpg.supplemental-metadata.json", "(1).jpg.json", "(1).json"}},
        {"nom sans extension",
         "IMG_1234",
         {"IMG_1234.supplemental-metadata.json", "IMG_1234.json"}},
        {"nom qui finit par un point",
         "photo.",
         {"photo..supplemental-metadata.json", "photo..json", "photo.json"}},
        {"nom caché, sans extension",
         ".profil",
         {".profil.supplemental-metadata.json", ".profil.json"}},
        {"nom à deux extensions",
         "archive.tar.gz",
         {"archive.tar.gz.supplemental-metadata.json", "archive.tar.gz.json", "archive.tar.json"}},
    };
    return Table;
}

// Vectors are compared element by element, so the order of candidates is checked as well as the
// set.
TEST(Takeout, NomsDuJsonDansLOrdreOuLesChercher) {
    for (const CasNoms& Cas : TableNoms())
        EXPECT_EQ(NomsDuJsonTakeout(Cas.Image), Cas.Attendus) << Cas.Quoi;
}

// The pairs include an original that itself carries a counter ("(1)(1)"), long names that get cut,
// two-byte characters and a name with no extension.
TEST(Takeout, AucunDoublonNePrendLeJsonDeSonOriginal) {
    const std::vector<std::pair<std::string, std::string>> Paires = {
        {"IMG_1234(1).jpg", "IMG_1234.jpg"},
        {"Vacances_en_Bretagne_2019_plage(2).jpg", "Vacances_en_Bretagne_2019_plage.jpg"},
        {Long50 + "(1).jpg", Long50 + ".jpg"},
        {Repete("é", 50) + "(3).jpg", Repete("é", 50) + ".jpg"},
        {Long46 + "(1)(1).jpg", Long46 + "(1).jpg"},
        {"scan(2)", "scan"},
    };
    for (const auto& [Doublon, Original] : Paires) {
        const std::vector<std::string> DuDoublon = NomsDuJsonTakeout(Doublon);
        // Without this, an empty candidate list would pass the count checks below without testing
        // anything.
        ASSERT_FALSE(DuDoublon.empty()) << Doublon;
        for (const std::string& Nom : NomsDuJsonTakeout(Original))
            EXPECT_EQ(std::count(DuDoublon.begin(), DuDoublon.end(), Nom), 0)
                << Doublon << " prendrait " << Nom;
    }
}

// Vrai JSON d'un export, tel que Takeout l'écrit (indentation comprise).
const std::string JsonComplet = R"({
  "title": "IMG_20200131_235959.jpg",
  "description": "Anniversaire \u00e0 la maison",
  "imageViews": "12",
  "creationTime": {
    "timestamp": "1600000000",
    "formatted": "13 sept. 2020, 12:26:40 UTC"
  },
  "photoTakenTime": {
    "timestamp": "1580515199",
    "formatted": "31 janv. 2020, 23:59:59 UTC"
  },
  "geoData": {
    "latitude": 48.8583701,
    "longitude": 2.2944813,
    "altitude": 35.0,
    "latitudeSpan": 0.0,
    "longitudeSpan": 0.0
  },
  "geoDataExif": {
    "latitude": 0.0,
    "longitude": 0.0,
    "altitude": 0.0,
    "latitudeSpan": 0.0,
    "longitudeSpan": 0.0
  },
  "people": [{ "name": "Mamie" }],
  "url": "https://photos.google.com/photo/AF1QipN",
  "googlePhotosOrigin": {
    "mobileUpload": {
      "deviceFolder": { "localFolderName": "" },
      "deviceType": "ANDROID_PHONE"
    }
  },
  "favorited": true,
  "archived": false,
  "trashed": null
}
)";

// Une racine de Profondeur niveaux : l'objet, puis des tableaux imbriqués à côté du champ.
std::string Imbrique(int Profondeur) {
    // The root object counts as one level and is followed by Profondeur − 1 nested arrays beside
    // the field. Imbrique(64) opens 63 brackets and is accepted; Imbrique(65) is rejected.
    return R"({"photoTakenTime":{"timestamp":"1580515199"},"x":)" + Repete("[", Profondeur - 1) +
           Repete("]", Profondeur - 1) + "}";
}

// Attendu is nullopt when no timestamp may be returned.
struct CasJson {
    const char* Quoi;
    std::string Texte;
    std::optional<std::string> Attendu;
};

// Rules these cases pin down: the digits come back as written, leading zeros included, up to 19
// digits. Only the timestamp string directly inside a root-level photoTakenTime object counts, and
// escaped keys are matched after decoding. A repeated photoTakenTime or timestamp, even with the
// same value, gives nothing. So do trailing text, invalid UTF-8, comments, truncation and
// excessive nesting.
const std::vector<CasJson>& TableJson() {
    static const std::vector<CasJson> Table = {
        {"export complet", JsonComplet, "1580515199"},
        {"export compact", R"({"photoTakenTime":{"timestamp":"1580515199"}})", "1580515199"},
        {"zéro, rendu tel quel", R"({"photoTakenTime":{"timestamp":"0"}})", "0"},
        {"zéros en tête", R"({"photoTakenTime":{"timestamp":"0001"}})", "0001"},
        {"dix-neuf chiffres", R"({"photoTakenTime":{"timestamp":"9223372036854775807"}})",
         "9223372036854775807"},
        {"clés écrites avec des échappements",
         R"({"photoTaken\u0054ime":{"timest\u0061mp":"1580515199"}})", "1580515199"},
        {"marque d'ordre des octets en tête",
         "\xEF\xBB\xBF"
         R"({"photoTakenTime":{"timestamp":"1580515199"}})",
         "1580515199"},
        {"autre clé en double, sans effet",
         R"({"title":"a","title":"b","photoTakenTime":{"timestamp":"7"}})", "7"},
        {"timestamp à d'autres niveaux ignoré",
         R"({"timestamp":"1","a":{"photoTakenTime":{"timestamp":"2"}},)"
         R"("photoTakenTime":{"x":{"timestamp":"3"},"timestamp":"4"},"geoData":{"timestamp":"5"}})",
         "4"},
        {"seulement l'envoi",
         R"({"title":"a.jpg","creationTime":{"timestamp":"1600000000","formatted":"x"}})",
         std::nullopt},
        {"timestamp ailleurs seulement", R"({"timestamp":"1580515199","geoData":{}})",
         std::nullopt},
        {"timestamp plus bas que photoTakenTime",
         R"({"photoTakenTime":{"a":{"timestamp":"1580515199"}}})", std::nullopt},
        {"photoTakenTime sans timestamp", R"({"photoTakenTime":{"formatted":"x"}})", std::nullopt},
        {"nombre à la place de la chaîne", R"({"photoTakenTime":{"timestamp":1580515199}})",
         std::nullopt},
        {"chaîne de lettres", R"({"photoTakenTime":{"timestamp":"abc"}})", std::nullopt},
        {"chiffres suivis d'une lettre", R"({"photoTakenTime":{"timestamp":"12a"}})", std::nullopt},
        {"chaîne vide", R"({"photoTakenTime":{"timestamp":""}})", std::nullopt},
        {"nombre négatif en chaîne", R"({"photoTakenTime":{"timestamp":"-5"}})", std::nullopt},
        {"espace devant les chiffres", R"({"photoTakenTime":{"timestamp":" 12"}})", std::nullopt},
        {"dix puissance trente",
         R"({"photoTakenTime":{"timestamp":"1000000000000000000000000000000"}})", std::nullopt},
        {"vingt chiffres", R"({"photoTakenTime":{"timestamp":"12345678901234567890"}})",
         std::nullopt},
        {"timestamp objet", R"({"photoTakenTime":{"timestamp":{"s":"1"}}})", std::nullopt},
        {"timestamp tableau", R"({"photoTakenTime":{"timestamp":["1"]}})", std::nullopt},
        {"timestamp nul", R"({"photoTakenTime":{"timestamp":null}})", std::nullopt},
        {"photoTakenTime chaîne", R"({"photoTakenTime":"1580515199"})", std::nullopt},
        {"photoTakenTime tableau", R"({"photoTakenTime":[{"timestamp":"1580515199"}]})",
         std::nullopt},
        {"photoTakenTime nombre", R"({"photoTakenTime":1580515199})", std::nullopt},
        {"photoTakenTime en double",
         R"({"photoTakenTime":{"timestamp":"1"},"photoTakenTime":{"timestamp":"2"}})",
         std::nullopt},
        {"photoTakenTime en double, le même",
         R"({"photoTakenTime":{"timestamp":"1"},"photoTakenTime":{"timestamp":"1"}})",
         std::nullopt},
        {"photoTakenTime en double, le second vide",
         R"({"photoTakenTime":{"timestamp":"1"},"photoTakenTime":{}})", std::nullopt},
        {"timestamp en double", R"({"photoTakenTime":{"timestamp":"1","timestamp":"2"}})",
         std::nullopt},
        {"racine tableau", R"([{"photoTakenTime":{"timestamp":"1580515199"}}])", std::nullopt},
        {"racine chaîne", R"("1580515199")", std::nullopt},
        {"racine nombre", "1580515199", std::nullopt},
        {"texte", "Ceci n'est pas du JSON.", std::nullopt},
        {"vide", "", std::nullopt},
        {"coupé au milieu", JsonComplet.substr(0, JsonComplet.find("\"geoData\"")), std::nullopt},
        {"coupé dans la chaîne", JsonComplet.substr(0, JsonComplet.find("1580515199") + 5),
         std::nullopt},
        {"suivi d'un second texte", JsonComplet + "{}", std::nullopt},
        {"chaîne qui n'est pas de l'UTF-8",
         "{\"title\":\"\xff\",\"photoTakenTime\":{\"timestamp\":\"1\"}}", std::nullopt},
        {"commentaire", R"({/* x */"photoTakenTime":{"timestamp":"1"}})", std::nullopt},
        {"soixante-quatre niveaux", Imbrique(64), "1580515199"},
        {"soixante-cinq niveaux", Imbrique(65), std::nullopt},
        {"dix mille objets imbriqués", Repete(R"({"a":)", 10000) + "1" + Repete("}", 10000),
         std::nullopt},
        {"dix mille tableaux imbriqués après le champ", Imbrique(10000), std::nullopt},
        {"dix mille ouvertures sans fin", Repete("[", 10000), std::nullopt},
    };
    return Table;
}

// Optionals are compared, so both presence and the exact digit text must match.
TEST(Takeout, HorodatageDeLaPriseDeVue) {
    for (const CasJson& Cas : TableJson())
        EXPECT_EQ(HorodatageTakeout(Cas.Texte), Cas.Attendu) << Cas.Quoi;
}

// The limit is inclusive. Padded with spaces to exactly TailleMaxTakeout bytes, the text still
// parses, but one more space is refused. Trailing whitespace is valid JSON, so only the size
// causes the refusal.
TEST(Takeout, TailleBornee) {
    const std::string Compact = R"({"photoTakenTime":{"timestamp":"1580515199"}})";
    const std::string AuPlus =
        Compact + std::string(catalogue::TailleMaxTakeout - Compact.size(), ' ');
    EXPECT_EQ(HorodatageTakeout(AuPlus), "1580515199");
    EXPECT_EQ(HorodatageTakeout(AuPlus + " "), std::nullopt);
}

// Ce que tout texte doit donner, quel qu'il soit : ce que vérifie aussi le fuzzer.
void VerifierSansFaute(const std::string& Octets, const std::string& Quoi) {
    // Above the size bound nothing is asserted about HorodatageTakeout. The name checks below
    // apply to texts of any length.
    if (Octets.size() <= catalogue::TailleMaxTakeout) {
        const auto Horodatage = HorodatageTakeout(Octets);
        // Any timestamp returned must be 1 to 19 ASCII digits, whatever the input.
        if (Horodatage) {
            EXPECT_FALSE(Horodatage->empty()) << Quoi;
            EXPECT_LE(Horodatage->size(), 19u) << Quoi;
            EXPECT_TRUE(std::all_of(Horodatage->begin(), Horodatage->end(), [](char C) {
                return C >= '0' && C <= '9';
            })) << Quoi;
        }
    }
    // Any bytes are taken as an image name. Every candidate must end with ".json" and appear only
    // once in the list.
    const std::vector<std::string> Noms = NomsDuJsonTakeout(Octets);
    for (std::size_t I = 0; I < Noms.size(); ++I) {
        EXPECT_TRUE(Noms[I].ends_with(".json")) << Quoi << " : " << Noms[I];
        EXPECT_EQ(std::count(Noms.begin(), Noms.end(), Noms[I]), 1) << Quoi << " : " << Noms[I];
    }
}

// Each saved input of "annexe-takeout" runs through the same checks, with its path as the failure
// label.
TEST(Takeout, RegressionsDuFuzzer) {
    for (const tests::EntreeGardee& Entree : tests::EntreesGardees("annexe-takeout"))
        VerifierSansFaute(Entree.Contenu, Entree.Chemin);
}

}  // namespace
