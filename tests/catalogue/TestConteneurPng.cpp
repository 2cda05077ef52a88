// PNG : eXIf, XMP (iTXt, compressé ou non) et profils bruts d'ImageMagick (tEXt, zTXt),
// avant ou après IDAT, comparés à exiftool ; formes hostiles ; l'image n'est jamais lue.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/entetes/LecteurEnTete.h"
#include "outils/AffichageJpeg.h"
#include "outils/DossierTemporaire.h"
#include "outils/EssaisConteneurs.h"
#include "outils/FabriquePngWebP.h"
#include "outils/OracleExiftool.h"
#include "outils/Photos.h"

namespace {

using catalogue::ChampsDates;
using catalogue::FormatImage;
using std::string;
using tests::Ascii;
using tests::ImagePng;
using tests::MorceauPng;
using tests::Octets;

// Binary kilobyte, used for the 16 Mio bombs, the 8 Kio IDAT chunks and the 64 Kio read cap.
constexpr std::size_t Kio = 1024;

// An eXIf chunk holding the bare TIFF block, without an Exif\0\0 prefix.
Octets Exif(std::string_view Date) {
    return MorceauPng("eXIf", tests::BlocTiff({Ascii(36867, Date)}));
}

// An iTXt chunk carrying an XMP packet with xmp:CreateDate; Compresse asks TexteXmpPng for the
// zlib-compressed form.
Octets Xmp(std::string_view Date, bool Compresse = false) {
    return MorceauPng("iTXt", tests::TexteXmpPng(
                                  tests::PaquetXmp({{"xmp:CreateDate", string(Date)}}), Compresse));
}

// Only DateTimeOriginal is set, so equality with a result also checks that no XMP or IPTC field
// was found.
ChampsDates DateExif(std::string_view Date) {
    ChampsDates Champs;
    Champs.DateTimeOriginal = string(Date);
    return Champs;
}

// Une image d'essai et les champs attendus (aucun, pour une forme hostile).
struct Cas {
    // Case label, also streamed into failure messages.
    const char* Nom;
    Octets Image;
    ChampsDates Attendus = {};
};

// The same sample is read from memory with AnalyserEnTete and from its file with
// LireParDescripteur; both must equal what exiftool reports.
TEST(ConteneurPng, FichierReelSelonExiftool) {
    SAUTER_SANS_FORMATS();
    const string Chemin = string(CLICHARBRE_FORMATS) + "/divers/PNG.png";
    const Octets Image = tests::OctetsDe(tests::LireFichier(Chemin));
    const ChampsDates Attendus = tests::ChampsSelonExiftool(Chemin);
    EXPECT_EQ(catalogue::AnalyserEnTete(Image, FormatImage::Png), Attendus);
    catalogue::LecteurEnTete Lecteur;
    const auto Lu = tests::LireParDescripteur(Lecteur, Chemin, FormatImage::Png);
    EXPECT_EQ(Lu.Champs, Attendus);
    // Son XMP, sans date, suit IDAT : lu quand même.
    EXPECT_EQ(tests::Types(tests::MorceauxPng(Image)), "IHDR bKGD IDAT tEXt iTXt IEND");
    EXPECT_TRUE(Lu.AvecXmp);
}

// Écrits par ImageMagick, puis par d'autres : eXIf après IDAT, profils bruts avant.
TEST(ConteneurPng, FichiersAtypiquesSelonExiftool) {
    SAUTER_SANS_FORMATS();
    catalogue::LecteurEnTete Lecteur;
    int Vus = 0;
    for (const auto& Entree :
         std::filesystem::directory_iterator(string(CLICHARBRE_FORMATS) + "/atypiques")) {
        // Only .png entries count; other files in the folder are ignored.
        if (Entree.path().extension() != ".png") continue;
        ++Vus;
        const string Chemin = Entree.path().string();
        const ChampsDates Attendus = tests::ChampsSelonExiftool(Chemin);
        // Every sample must carry a date according to exiftool; otherwise equality with empty
        // fields would prove nothing.
        ASSERT_TRUE(Attendus.DateTimeOriginal) << Chemin;
        const Octets Image = tests::OctetsDe(tests::LireFichier(Chemin));
        EXPECT_EQ(catalogue::AnalyserEnTete(Image, FormatImage::Png), Attendus) << Chemin;
        EXPECT_EQ(tests::LireParDescripteur(Lecteur, Chemin, FormatImage::Png).Champs, Attendus)
            << Chemin;
    }
    // Fails when the folder holds no PNG, so the loop cannot pass without checking anything.
    EXPECT_GT(Vus, 0);
}

// Photos réduites en PNG, métadonnées écrites par exiftool (eXIf et iTXt avant IDAT), puis
// le même fichier au XMP compressé par zlib, qu'exiftool lit aussi.
TEST(ConteneurPng, PhotosConverties) {
    SAUTER_SANS_PHOTOS();
    const tests::DossierTemporaire Dossier;
    catalogue::LecteurEnTete Lecteur;
    for (const char* Photo : {"Nikon_D70.jpg", "Pentax_K10D.jpg", "Canon_DIGITAL_IXUS_400.jpg"}) {
        // Each photo gets its own .png path inside the temporary folder, written by
        // ConvertirPhoto.
        const string Chemin = Dossier / (string(Photo) + ".png");
        tests::ConvertirPhoto(string(CLICHARBRE_PHOTOS) + "/" + Photo, Chemin);
        const Octets Image = tests::OctetsDe(tests::LireFichier(Chemin));
        const auto Morceaux = tests::MorceauxPng(Image);
        const string Types = tests::Types(Morceaux);
        // find returns npos when a type is missing, which is larger than any position, so a
        // missing iTXt or eXIf fails these assertions.
        ASSERT_LT(Types.find("iTXt"), Types.find("IDAT")) << Photo << " : " << Types;
        ASSERT_LT(Types.find("eXIf"), Types.find("IDAT")) << Photo << " : " << Types;

        // Le XMP recompressé, le reste tel quel.
        Octets Compresse = tests::OctetsDe(std::string_view("\x89PNG\r\n\x1A\n", 8));
        for (const tests::MorceauLu& M : Morceaux) {
            Octets Donnees = M.Donnees;
            if (M.Type == "iTXt") {
                // 18 bytes fit the keyword XML:com.adobe.xmp with its NUL, as XmpBrut builds it
                // below, plus 4 bytes for flag, method and the two empty NUL-terminated strings;
                // the XMP text starts at offset 22.
                const std::size_t Texte = 18 + 4;  // mot-clé, drapeaux, deux textes vides
                Donnees = tests::TexteXmpPng(
                    tests::TexteDe(Octets(M.Donnees.begin() + Texte, M.Donnees.end())), true);
            }
            // Each chunk is rebuilt by MorceauPng from its type and data, so the recompressed iTXt
            // gets a length matching its new data.
            const Octets Morceau = MorceauPng(M.Type, Donnees);
            Compresse.insert(Compresse.end(), Morceau.begin(), Morceau.end());
        }
        const string CheminCompresse =
            Dossier.CreerFichier(string(Photo) + ".z.png", tests::TexteDe(Compresse));

        // The original and the recompressed file must both give exiftool's fields, from memory and
        // from the file.
        for (const auto& [Fichier, Contenu] :
             {std::pair{Chemin, Image}, std::pair{CheminCompresse, Compresse}}) {
            const ChampsDates Attendus = tests::ChampsSelonExiftool(Fichier);
            ASSERT_TRUE(Attendus.DateTimeOriginal) << Fichier;
            EXPECT_EQ(catalogue::AnalyserEnTete(Contenu, FormatImage::Png), Attendus) << Fichier;
            const auto Lu = tests::LireParDescripteur(Lecteur, Fichier, FormatImage::Png);
            EXPECT_EQ(Lu.Champs, Attendus) << Fichier;
        }
    }
}

TEST(ConteneurPng, PremiersBlocsSeulsEtFormesDuBlocExif) {
    ChampsDates ExifEtXmp = DateExif("2001:01:01 01:01:01");
    ExifEtXmp.XmpCreateDate = "2002-02-02";
    // An iTXt under the keyword Comment (7 letters, its NUL, then 4 bytes of flag, method and two
    // empty strings) with 100 Kio of text; the eXIf after it must still be found.
    const Octets AutreTexte = MorceauPng(
        "iTXt", tests::Concatener({tests::OctetsDe(std::string_view("Comment\0\0\0\0\0", 12)),
                                   Octets(100 * Kio, 'x')}));
    // Each case is checked through ChampsSousLesDeuxFormes against its expected fields.
    const std::vector<Cas> Table = {
        {"eXIf puis XMP", ImagePng({Exif("2001:01:01 01:01:01"), Xmp("2002-02-02")}), ExifEtXmp},
        {"XMP compressé", ImagePng({Xmp("2002-02-02", true), Exif("2001:01:01 01:01:01")}),
         ExifEtXmp},
        {"deux eXIf : le premier",
         ImagePng({Exif("2001:01:01 01:01:01"), Exif("2009:09:09 09:09:09")}),
         DateExif("2001:01:01 01:01:01")},
        {"deux XMP : le premier",
         ImagePng({Xmp("2002-02-02"), Xmp("2009-09-09"), Exif("2001:01:01 01:01:01")}), ExifEtXmp},
        {"eXIf précédé de Exif\\0\\0",
         ImagePng({MorceauPng(
             "eXIf", tests::Concatener({tests::OctetsDe(std::string_view("Exif\0\0", 6)),
                                        tests::BlocTiff({Ascii(36867, "2001:01:01 01:01:01")})}))}),
         DateExif("2001:01:01 01:01:01")},
        {"eXIf grand-boutiste",
         ImagePng({MorceauPng("eXIf", tests::BlocTiff({Ascii(36867, "2001:01:01 01:01:01")},
                                                      tests::OrdreOctets::GrandBoutiste))}),
         DateExif("2001:01:01 01:01:01")},
        {"après un long iTXt d'un autre mot-clé",
         ImagePng({AutreTexte, Exif("2001:01:01 01:01:01")}), DateExif("2001:01:01 01:01:01")},
    };
    for (const auto& Cas : Table)
        EXPECT_EQ(
            tests::ChampsSousLesDeuxFormes(tests::TexteDe(Cas.Image), FormatImage::Png, Cas.Nom),
            Cas.Attendus)
            << Cas.Nom;
}

// Aucune date, sans plantage ni allocation démesurée.
TEST(ConteneurPng, FormesHostilesSansDate) {
    const string Paquet = tests::PaquetXmp({{"xmp:CreateDate", "2002-02-02"}});
    // Un paquet valide noyé dans 16 Mio d'espaces : se compresse en quelques Kio.
    const Octets Bombe = tests::Compresser(tests::OctetsDe(Paquet + string(16 * Kio * Kio, ' ')));
    // The packet compressed alone; cut in half or replaced by 0xA5 bytes of the same length below,
    // it must give no date.
    const Octets Flux = tests::Compresser(tests::OctetsDe(Paquet));
    // Un profil EXIF valide suivi de 16 Mio de blancs, qu'exiftool lirait.
    const Octets BombeExif = tests::Compresser(tests::OctetsDe(
        tests::TexteProfil("exif", tests::BlocTiff({Ascii(36867, "2001:01:01 01:01:01")})) +
        string(16 * Kio * Kio, ' ')));
    // Langue et mot-clé traduit vides, sauf demande contraire.
    const auto XmpBrut = [](std::uint8_t Drapeau, std::uint8_t Methode, const Octets& Texte,
                            bool AvecNuls = true) {
        return MorceauPng(
            "iTXt", tests::Concatener({tests::OctetsDe(std::string_view("XML:com.adobe.xmp\0", 18)),
                                       Octets{Drapeau, Methode}, AvecNuls ? Octets{0, 0} : Octets{},
                                       Texte}));
    };
    // A valid JPEG with an Exif date, checked as PNG: a date found here would mean the PNG reader
    // accepted a foreign format.
    const Octets Jpeg =
        tests::ImageJpeg({tests::SegmentExif({Ascii(36867, "2001:01:01 01:01:01")})});
    const Octets Signature = tests::OctetsDe(std::string_view("\x89PNG\r\n\x1A\n", 8));
    // A complete one-chunk image; dropping its last 60 bytes cuts into the eXIf chunk.
    const Octets Entiere = ImagePng({Exif("2001:01:01 01:01:01")});
    // Declared lengths here (0xFFFFFFF0, 0x7FFFFFFF) exceed the file, and each compressed case
    // must give no date without a crash.
    const std::vector<Cas> Table = {
        {"vide", {}},
        {"signature seule", Signature},
        {"signature tronquée", Octets(Signature.begin(), Signature.begin() + 5)},
        {"JPEG nommé .png", Jpeg},
        {"eXIf plus long que le fichier",
         ImagePng({tests::MorceauPngBrut(0xFFFFFFF0, "eXIf",
                                         tests::BlocTiff({Ascii(36867, "2001:01:01 01:01:01")}))})},
        {"morceau inconnu de 2 Gio avant eXIf",
         ImagePng({tests::MorceauPngBrut(0x7FFFFFFF, "zzZz", {}), Exif("2001:01:01 01:01:01")})},
        {"eXIf coupé", Octets(Entiere.begin(), Entiere.end() - 60)},
        {"bombe zlib", ImagePng({XmpBrut(1, 0, Bombe)})},
        {"flux zlib tronqué",
         ImagePng({XmpBrut(
             1, 0, Octets(Flux.begin(), Flux.begin() + static_cast<long>(Flux.size() / 2)))})},
        {"flux zlib corrompu", ImagePng({XmpBrut(1, 0, Octets(Flux.size(), 0xA5))})},
        {"méthode de compression inconnue", ImagePng({XmpBrut(1, 1, Flux)})},
        {"drapeau de compression inconnu", ImagePng({XmpBrut(2, 0, tests::OctetsDe(Paquet))})},
        {"iTXt sans ses NUL", ImagePng({XmpBrut(0, 0, tests::OctetsDe("fr-FR" + Paquet), false)})},
        {"bombe zlib dans un profil brut après IDAT",
         ImagePng({}, {MorceauPng("zTXt", tests::Concatener({tests::OctetsDe(std::string_view(
                                                                 "Raw profile type exif\0\0", 23)),
                                                             BombeExif}))})},
        {"mot-clé XMP sans rien après",
         ImagePng(
             {MorceauPng("iTXt", tests::OctetsDe(std::string_view("XML:com.adobe.xmp\0", 18)))})},
    };
    // VerifierSansDate checks each form with FormatImage::Png and expects no date.
    for (const auto& Cas : Table) tests::VerifierSansDate(Cas.Image, FormatImage::Png, Cas.Nom);
}

// Puts the Exif\0\0 marker ahead of a TIFF block, the form exiftool writes under the exif and APP1
// profile names.
Octets AvecExif(const Octets& Tiff) {
    return tests::Concatener({tests::OctetsDe(std::string_view("Exif\0\0", 6)), Tiff});
}

// Le bloc que porte chaque profil brut, et les champs qu'il donne.
struct Profil {
    const char* Nom;
    Octets Bloc;
    ChampsDates Attendus;
};

// Six profiles: the TIFF block under exif and APP1 with the marker and under exif without it, IPTC
// both inside RessourcePhotoshop and bare, and an XMP packet.
std::vector<Profil> Profils() {
    ChampsDates Iptc;
    Iptc.IptcDateCreated = "20030303";
    Iptc.IptcTimeCreated = "030303+0100";
    ChampsDates Xmp;
    Xmp.XmpCreateDate = "2002-02-02";
    const Octets Jeux = tests::BlocIptc({{55, "20030303"}, {60, "030303+0100"}});
    const Octets Tiff = tests::BlocTiff({Ascii(36867, "2001:01:01 01:01:01")});
    return {
        {"exif", AvecExif(Tiff), DateExif("2001:01:01 01:01:01")},
        {"APP1", AvecExif(Tiff), DateExif("2001:01:01 01:01:01")},
        {"exif", Tiff, DateExif("2001:01:01 01:01:01")},
        {"iptc", tests::RessourcePhotoshop(0x0404, Jeux), Iptc},
        {"iptc", Jeux, Iptc},
        {"xmp", tests::OctetsDe(tests::PaquetXmp({{"xmp:CreateDate", "2002-02-02"}})), Xmp},
    };
}

// Chaque image, écrite dans un fichier, donne les champs attendus, à nous comme à exiftool.
void ComparerAExiftool(const std::vector<Cas>& Table) {
    const tests::DossierTemporaire Dossier;
    for (const auto& Cas : Table) {
        const string Chemin = Dossier.CreerFichier("cas.png", tests::TexteDe(Cas.Image));
        EXPECT_EQ(tests::ChampsSelonExiftool(Chemin), Cas.Attendus) << Cas.Nom << " : exiftool";
        EXPECT_EQ(
            tests::ChampsSousLesDeuxFormes(tests::TexteDe(Cas.Image), FormatImage::Png, Cas.Nom),
            Cas.Attendus)
            << Cas.Nom;
    }
}

// Chaque profil, en tEXt ou en zTXt, avant ou après IDAT.
TEST(ConteneurPng, ProfilsBrutsOuQuIlsSoient) {
    // Six profiles times tEXt or zTXt times before or after IDAT make 24 cases, named by profile,
    // so several cases share a name.
    std::vector<Cas> Table;
    for (const Profil& P : Profils())
        for (const bool Compresse : {false, true})
            for (const bool Apres : {false, true}) {
                const Octets Morceau = MorceauPng(
                    Compresse ? "zTXt" : "tEXt",
                    tests::ProfilPng(P.Nom, tests::TexteProfil(P.Nom, P.Bloc), Compresse));
                // The second argument of ImagePng holds the chunks placed after IDAT, as
                // ImagePng({}, {Morceau}) is used throughout this file.
                Table.push_back(
                    {P.Nom, Apres ? ImagePng({}, {Morceau}) : ImagePng({Morceau}), P.Attendus});
            }
    ComparerAExiftool(Table);
}

// Après l'image : eXIf, XMP, derrière un ou plusieurs IDAT, et ce qu'exiftool en fait quand
// les longueurs mentent.
TEST(ConteneurPng, ApresLImageCommeExiftool) {
    ChampsDates ExifEtXmp = DateExif("2001:01:01 01:01:01");
    ExifEtXmp.XmpCreateDate = "2002-02-02";
    const Octets Tiff = tests::BlocTiff({Ascii(36867, "2001:01:01 01:01:01")});
    // IDAT de 8 Kio comme libpng les coupe, au-delà de la première fenêtre lue.
    std::vector<Octets> Idat(8, MorceauPng("IDAT", Octets(8 * Kio, 0x5A)));
    // Eight 8 Kio IDAT chunks, then Suite; the metadata starts past the first 64 Kio of the file.
    const auto Derriere = [&](std::vector<Octets> Suite) {
        std::vector<Octets> Tout = Idat;
        Tout.insert(Tout.end(), Suite.begin(), Suite.end());
        return ImagePng({}, Tout);
    };
    // A 40 Kio tEXt under the keyword Comment, placed between IDAT and the metadata.
    const Octets Commentaire =
        MorceauPng("tEXt", tests::Concatener({tests::OctetsDe(std::string_view("Comment\0", 8)),
                                              Octets(40 * Kio, 'x')}));
    // 10000 empty chunks of an unknown type; the cases below expect the eXIf after them to be
    // found, before or after IDAT.
    const std::vector<Octets> Minuscules(10000, MorceauPng("zzZz", {}));
    // A valid exif profile text, altered below to test what is kept when the text is malformed.
    const string Profil = tests::TexteProfil("exif", AvecExif(Tiff));
    // Wraps any text as an uncompressed exif profile in a tEXt chunk, so malformed profile text
    // can be fed as is.
    const auto Texte = [](const string& T) {
        return MorceauPng("tEXt", tests::ProfilPng("exif", T, false));
    };
    std::vector<Octets> MinusculesPuisExif = Minuscules;
    MinusculesPuisExif.push_back(Exif("2001:01:01 01:01:01"));
    // Cases with empty expected fields are forms where exiftool finds nothing; ComparerAExiftool
    // requires the same from our reader.
    const std::vector<Cas> Table = {
        {"eXIf après IDAT", ImagePng({}, {Exif("2001:01:01 01:01:01")}),
         DateExif("2001:01:01 01:01:01")},
        {"eXIf et XMP après IDAT", ImagePng({}, {Exif("2001:01:01 01:01:01"), Xmp("2002-02-02")}),
         ExifEtXmp},
        {"XMP compressé après IDAT",
         ImagePng({}, {Xmp("2002-02-02", true), Exif("2001:01:01 01:01:01")}), ExifEtXmp},
        {"eXIf avant, un autre après : le premier",
         ImagePng({Exif("2001:01:01 01:01:01")}, {Exif("2009:09:09 09:09:09")}),
         DateExif("2001:01:01 01:01:01")},
        {"eXIf après huit IDAT", Derriere({Exif("2001:01:01 01:01:01"), Xmp("2002-02-02")}),
         ExifEtXmp},
        {"eXIf après huit IDAT et 40 Kio de texte",
         Derriere({Commentaire, Xmp("2002-02-02"), Exif("2001:01:01 01:01:01")}), ExifEtXmp},
        {"eXIf après huit IDAT et 10 000 petits morceaux", Derriere(MinusculesPuisExif),
         DateExif("2001:01:01 01:01:01")},
        {"eXIf après 10 000 petits morceaux avant IDAT", ImagePng(MinusculesPuisExif),
         DateExif("2001:01:01 01:01:01")},
        {"profil au nombre de chiffres impair",
         ImagePng({}, {Texte(Profil.substr(0, Profil.size() - 1) + "7\n")}),
         DateExif("2001:01:01 01:01:01")},
        {"profil à la longueur annoncée fausse",
         ImagePng({}, {Texte(tests::TexteProfil("exif", AvecExif(Tiff), 99999))}),
         DateExif("2001:01:01 01:01:01")},
        {"eXIf plus long que le fichier après IDAT",
         ImagePng({}, {tests::MorceauPngBrut(0xFFFFFFF0, "eXIf", Tiff)}),
         {}},
        {"eXIf plus long que le fichier après huit IDAT",
         Derriere({tests::MorceauPngBrut(0xFFFFFFF0, "eXIf", Tiff)}),
         {}},
        {"IDAT plus long que le fichier, eXIf après",
         ImagePng({}, {tests::MorceauPngBrut(0x7FFFFFF0, "IDAT", {}), Exif("2001:01:01 01:01:01")}),
         {}},
        {"profil sans longueur",
         ImagePng({}, {Texte("\nexif\n\n" + Profil.substr(Profil.find('\n', 6)))}),
         {}},
    };
    // The same helper as for raw profiles: exiftool and our reader must agree on every case.
    ComparerAExiftool(Table);
}

// Un grand IDAT n'est pas lu : ni quand rien ne le suit, ni quand l'eXIf le précède ou le
// suit, d'un bloc ou coupé en 8 Kio. Le XMP lu loin du début survit aux lectures qui le
// suivent.
TEST(ConteneurPng, LImageNEstPasLue) {
    const tests::DossierTemporaire Dossier;
    catalogue::LecteurEnTete Lecteur;
    // 8 Mio of image data, ten times more than the 64 Kio allowed to be read.
    const std::size_t TailleIdat = 8 * Kio * Kio;
    ChampsDates ExifEtXmp = DateExif("2001:01:01 01:01:01");
    ExifEtXmp.XmpCreateDate = "2002-02-02";
    const Octets Commentaire =
        MorceauPng("tEXt", tests::Concatener({tests::OctetsDe(std::string_view("Comment\0", 8)),
                                              Octets(200 * Kio, 'x')}));
    // 8 Mio split into 1024 IDAT chunks of 8 Kio, followed by a compressed XMP and an eXIf.
    std::vector<Octets> IdatPuisExif(TailleIdat / (8 * Kio),
                                     MorceauPng("IDAT", Octets(8 * Kio, 0x5A)));
    IdatPuisExif.push_back(Xmp("2002-02-02", true));
    IdatPuisExif.push_back(Exif("2001:01:01 01:01:01"));
    const std::vector<Cas> Table = {
        {"rien après IDAT", ImagePng({}, {}, TailleIdat), {}},
        {"eXIf et XMP avant IDAT",
         ImagePng({Xmp("2002-02-02", true), Exif("2001:01:01 01:01:01")}, {}, TailleIdat),
         ExifEtXmp},
        {"eXIf après un seul IDAT", ImagePng({}, {Exif("2001:01:01 01:01:01")}, TailleIdat),
         DateExif("2001:01:01 01:01:01")},
        {"eXIf et XMP après des IDAT de 8 Kio", ImagePng({}, IdatPuisExif), ExifEtXmp},
        {"XMP et eXIf loin, chacun après 200 Kio de texte",
         ImagePng({Commentaire, Xmp("2002-02-02"), Commentaire, Exif("2001:01:01 01:01:01")}, {},
                  TailleIdat),
         ExifEtXmp},
    };
    for (const auto& Cas : Table) {
        // Every case rewrites grand.png in the same folder before reading it back.
        const string Chemin = Dossier.CreerFichier("grand.png", tests::TexteDe(Cas.Image));
        const auto Lu = tests::LireParDescripteur(Lecteur, Chemin, FormatImage::Png);
        EXPECT_EQ(Lu.Champs, Cas.Attendus) << Cas.Nom;
        // The read count stays at or below 64 Kio even when the metadata sits after 8 Mio of IDAT,
        // so the image data is skipped, not read.
        EXPECT_LE(Lu.OctetsLus, 64 * Kio) << Cas.Nom;
    }
}

}  // namespace
