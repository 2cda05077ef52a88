// Le lecteur d'en-tête face à Exiv2 sur de vraies photographies : chaque valeur brute
// lue doit être celle qu'Exiv2 lit. Affiche quels fichiers portent quels champs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exiv2/exiv2.hpp>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "catalogue/entetes/LecteurEnTete.h"
#include "catalogue/entetes/LecteurJpeg.h"
#include "outils/AffichageJpeg.h"
#include "outils/DossierTemporaire.h"

namespace {

namespace fs = std::filesystem;
using catalogue::ChampsDates;
using std::optional;
using std::string;

using Champ = optional<string> ChampsDates::*;
struct Designation {
    const char* Nom;
    Champ Membre;
};
const Designation Designations[] = {
    {"DateTimeOriginal", &ChampsDates::DateTimeOriginal},
    {"SubSecTimeOriginal", &ChampsDates::SubSecTimeOriginal},
    {"OffsetTimeOriginal", &ChampsDates::OffsetTimeOriginal},
    {"DateTimeDigitized", &ChampsDates::DateTimeDigitized},
    {"SubSecTimeDigitized", &ChampsDates::SubSecTimeDigitized},
    {"OffsetTimeDigitized", &ChampsDates::OffsetTimeDigitized},
    {"Iptc.DateCreated", &ChampsDates::IptcDateCreated},
    {"Iptc.TimeCreated", &ChampsDates::IptcTimeCreated},
    {"xmp:CreateDate", &ChampsDates::XmpCreateDate},
    {"exif:DateTimeOriginal", &ChampsDates::XmpDateTimeOriginal},
};

string SansFinNul(string Texte) {
    while (!Texte.empty() && Texte.back() == '\0') Texte.pop_back();
    return Texte;
}

string SansFinNulNiEspace(string Texte) {
    while (!Texte.empty() && (Texte.back() == '\0' || Texte.back() == ' ')) Texte.pop_back();
    return Texte;
}

string SansCaractere(string Texte, char Ote) {
    Texte.erase(std::remove(Texte.begin(), Texte.end(), Ote), Texte.end());
    return Texte;
}

// Ce qu'Exiv2 lit, ramené à la forme brute du lecteur.
struct LectureExiv2 {
    bool Reussie = false;
    bool Jpeg = false;
    string Erreur;
    // Paquet XMP trouvé mais refusé par la boîte à outils XMP d'Exiv2.
    bool XmpRefuse = false;
    string PaquetXmp;
    ChampsDates Champs;
};

// Octets de la valeur EXIF tels qu'ils sont dans le fichier, sans NUL final. Une valeur
// d'un autre type que texte ou non défini n'est pas lue par le lecteur : rien.
optional<string> ValeurExif(const Exiv2::ExifData& Exif, const char* Cle) {
    const auto It = Exif.findKey(Exiv2::ExifKey(Cle));
    if (It == Exif.end()) return std::nullopt;
    if (It->typeId() != Exiv2::asciiString && It->typeId() != Exiv2::undefined) return std::nullopt;
    string Octets(static_cast<std::size_t>(It->size()), '\0');
    It->copy(reinterpret_cast<Exiv2::byte*>(Octets.data()), Exiv2::littleEndian);
    return SansFinNul(Octets);
}

// Exiv2 décode la date IPTC (CCYYMMDD) et l'heure (HHMMSS±HHMM) : elles sont réécrites
// sous cette forme ; une valeur qu'il n'a pas pu décoder reste un texte brut.
optional<string> ValeurIptc(const Exiv2::IptcData& Iptc, const char* Cle) {
    const auto It = Iptc.findKey(Exiv2::IptcKey(Cle));
    if (It == Iptc.end()) return std::nullopt;
    char Texte[32];
    if (It->typeId() == Exiv2::date) {
        const auto& D = dynamic_cast<const Exiv2::DateValue&>(It->value()).getDate();
        std::snprintf(Texte, sizeof Texte, "%04d%02d%02d", D.year, D.month, D.day);
        return Texte;
    }
    if (It->typeId() == Exiv2::time) {
        const auto& T = dynamic_cast<const Exiv2::TimeValue&>(It->value()).getTime();
        std::snprintf(Texte, sizeof Texte, "%02d%02d%02d%c%02d%02d", T.hour, T.minute, T.second,
                      T.tzHour < 0 || T.tzMinute < 0 ? '-' : '+', std::abs(T.tzHour),
                      std::abs(T.tzMinute));
        return Texte;
    }
    return It->toString();
}

optional<string> ValeurXmp(const Exiv2::XmpData& Xmp, const char* Cle) {
    const auto It = Xmp.findKey(Exiv2::XmpKey(Cle));
    if (It == Xmp.end()) return std::nullopt;
    return It->toString();
}

LectureExiv2 LireAvecExiv2(const string& Chemin) {
    LectureExiv2 L;
    try {
        auto Image = Exiv2::ImageFactory::open(Chemin);
        L.Jpeg = Image->imageType() == Exiv2::ImageType::jpeg;
        Image->readMetadata();
        const auto& Exif = Image->exifData();
        const auto& Iptc = Image->iptcData();
        const auto& Xmp = Image->xmpData();
        auto& C = L.Champs;
        C.DateTimeOriginal = ValeurExif(Exif, "Exif.Photo.DateTimeOriginal");
        C.SubSecTimeOriginal = ValeurExif(Exif, "Exif.Photo.SubSecTimeOriginal");
        C.OffsetTimeOriginal = ValeurExif(Exif, "Exif.Photo.OffsetTimeOriginal");
        C.DateTimeDigitized = ValeurExif(Exif, "Exif.Photo.DateTimeDigitized");
        C.SubSecTimeDigitized = ValeurExif(Exif, "Exif.Photo.SubSecTimeDigitized");
        C.OffsetTimeDigitized = ValeurExif(Exif, "Exif.Photo.OffsetTimeDigitized");
        C.IptcDateCreated = ValeurIptc(Iptc, "Iptc.Application2.DateCreated");
        C.IptcTimeCreated = ValeurIptc(Iptc, "Iptc.Application2.TimeCreated");
        C.XmpCreateDate = ValeurXmp(Xmp, "Xmp.xmp.CreateDate");
        C.XmpDateTimeOriginal = ValeurXmp(Xmp, "Xmp.exif.DateTimeOriginal");
        L.PaquetXmp = Image->xmpPacket();
        L.XmpRefuse = Xmp.empty() && !L.PaquetXmp.empty();
        L.Reussie = true;
    } catch (const Exiv2::AnyError& Erreur) {
        L.Erreur = Erreur.what();
    } catch (const std::exception& Erreur) {
        L.Erreur = Erreur.what();
    }
    return L;
}

// Forme du lecteur ramenée à celle d'Exiv2 pour l'IPTC : sans tirets ni deux-points,
// une heure sans décalage lue comme +0000.
ChampsDates CommeExiv2(ChampsDates C, const ChampsDates& Exiv2Lu) {
    if (C.IptcDateCreated && Exiv2Lu.IptcDateCreated &&
        Exiv2Lu.IptcDateCreated->find('-') == string::npos)
        C.IptcDateCreated = SansCaractere(SansFinNulNiEspace(*C.IptcDateCreated), '-');
    if (C.IptcTimeCreated && Exiv2Lu.IptcTimeCreated &&
        Exiv2Lu.IptcTimeCreated->find(':') == string::npos) {
        C.IptcTimeCreated = SansCaractere(SansFinNulNiEspace(*C.IptcTimeCreated), ':');
        if (C.IptcTimeCreated->size() == 6) *C.IptcTimeCreated += "+0000";
    }
    return C;
}

// Valeur écrite comme texte d'un élément ou comme attribut.
bool EstValeurDuPaquet(const string& Paquet, const string& Valeur) {
    for (const string& Forme : {">" + Valeur + "<", "=\"" + Valeur + "\"", "='" + Valeur + "'"})
        if (Paquet.find(Forme) != string::npos) return true;
    return false;
}

std::vector<string> Photographies() {
    std::vector<string> Chemins;
    std::error_code Erreur;
    for (fs::recursive_directory_iterator It(CLICHARBRE_PHOTOS, Erreur), Fin; !Erreur && It != Fin;
         It.increment(Erreur)) {
        const string Extension = It->path().extension().string();
        if (It->is_regular_file() &&
            (Extension == ".jpg" || Extension == ".jpeg" || Extension == ".JPG"))
            Chemins.push_back(It->path().string());
    }
    std::sort(Chemins.begin(), Chemins.end());
    return Chemins;
}

ChampsDates LireParDescripteur(catalogue::LecteurEnTete& Lecteur, const string& Chemin) {
    const int Descripteur = open(Chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (Descripteur < 0) throw std::runtime_error("ouverture de " + Chemin);
    const auto Champs = catalogue::ChampsComplets(Lecteur.Lire(Descripteur));
    close(Descripteur);
    return Champs;
}

TEST(OracleExiv2, ChaqueValeurBruteEstCelleQuExiv2Lit) {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
    const auto Chemins = Photographies();
    if (Chemins.empty()) GTEST_SKIP() << "aucune photographie sous " << CLICHARBRE_PHOTOS;

    catalogue::LecteurEnTete Lecteur;
    std::map<string, int> Couverture;
    for (const string& Chemin : Chemins) {
        const string Nom = fs::relative(Chemin, CLICHARBRE_PHOTOS).string();
        SCOPED_TRACE(Nom);
        const auto Lu = LireParDescripteur(Lecteur, Chemin);
        // Même lecture par la forme mémoire sur le fichier entier.
        const string Contenu = tests::LireFichier(Chemin);
        EXPECT_EQ(catalogue::AnalyserEnTeteJpeg(std::span(
                      reinterpret_cast<const std::uint8_t*>(Contenu.data()), Contenu.size())),
                  Lu);

        string Ligne;
        for (const Designation& D : Designations)
            if (Lu.*D.Membre) {
                Ligne += string(" ") + D.Nom;
                ++Couverture[D.Nom];
            }
        const auto Oracle = LireAvecExiv2(Chemin);
        if (!Oracle.Reussie) {
            // Exiv2 échoue sur ce fichier : il suffit que le lecteur l'ait traversé.
            std::printf("%-45s Exiv2 échoue (%s) ; lecteur :%s\n", Nom.c_str(),
                        Oracle.Erreur.c_str(), Ligne.empty() ? " rien" : Ligne.c_str());
            continue;
        }
        std::printf("%-45s%s\n", Nom.c_str(), Ligne.empty() ? " rien" : Ligne.c_str());
        if (!Oracle.Jpeg) {
            // Pas un JPEG pour Exiv2 : le lecteur n'y prend rien.
            EXPECT_EQ(Lu, ChampsDates{});
            continue;
        }
        auto Normalise = CommeExiv2(Lu, Oracle.Champs);
        if (Oracle.XmpRefuse) {
            // La boîte à outils XMP refuse tout le paquet pour une faute RDF (une propriété
            // en double, par exemple) ; le lecteur, qui ne valide pas le RDF, garde les
            // valeurs d'un XML bien formé : chacune doit alors figurer telle quelle dans le paquet.
            std::printf(
                "%-45s   paquet XMP refusé par Exiv2, valeurs XMP vérifiées dans le texte\n", "");
            for (const Champ Membre :
                 {&ChampsDates::XmpCreateDate, &ChampsDates::XmpDateTimeOriginal}) {
                if (Normalise.*Membre) {
                    EXPECT_TRUE(EstValeurDuPaquet(Oracle.PaquetXmp, *(Normalise.*Membre)))
                        << tests::TexteLisible(Normalise.*Membre);
                }
                Normalise.*Membre = std::nullopt;
            }
        }
        for (const Designation& D : Designations)
            EXPECT_EQ(tests::TexteLisible(Normalise.*D.Membre),
                      tests::TexteLisible(Oracle.Champs.*D.Membre))
                << D.Nom;
    }
    std::printf("%zu fichiers ; portent :", Chemins.size());
    for (const Designation& D : Designations) std::printf(" %s %d,", D.Nom, Couverture[D.Nom]);
    std::printf("\n");
    Exiv2::XmpParser::terminate();
}

}  // namespace
