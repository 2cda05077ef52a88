// Le paquet XMP laissé de côté par le lecteur, puis lu au besoin : arrêtée sur la date
// d'une source XMP, la lecture donne la même date que la lecture entière, et une lecture
// entière ensuite complète les champs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "catalogue/dates/SourcesDeDate.h"
#include "catalogue/entetes/LecteurEnTete.h"
#include "catalogue/entetes/LecteurJpeg.h"
#include "catalogue/entetes/Xmp.h"
#include "catalogue/systeme/Descripteur.h"
#include "outils/AffichageJpeg.h"
#include "outils/FabriqueJpeg.h"
#include "outils/Photos.h"

namespace {

using catalogue::BlocEnTete;
using catalogue::ChampsDates;
using catalogue::SourceDeDate;

// Lecture arrêtée sur Source, puis complétée si elle s'est arrêtée : mêmes date et champs
// que la lecture entière.
void VerifierArretSur(const SourceDeDate& Source, const catalogue::EnTeteImage& EnTete,
                      const ChampsDates& Entiers) {
    // Each source starts from a copy of the header's fields, so the caller's EnTete stays
    // untouched from one source to the next.
    ChampsDates Champs = EnTete.Champs;
    // True when the read stopped on this source's date; false when it ran to the end of the
    // packet.
    const bool Arretee =
        catalogue::LirePaquetXmp(EnTete.PaquetXmp, Champs, catalogue::ArretSurLaSource(Source));
    // Stopped or not, this source already reads the same value as after the full read.
    EXPECT_EQ(Source.Lire(Champs), Source.Lire(Entiers));
    if (Arretee) {
        // After a stop, a second read of the same packet with no stop condition fills the
        // remaining fields and reports no stop.
        EXPECT_TRUE(Source.Lire(Champs).has_value());
        EXPECT_FALSE(catalogue::LirePaquetXmp(EnTete.PaquetXmp, Champs));
    }
    // Either way the fields end equal to the full read's, so a later full read completes a stopped
    // one without loss.
    EXPECT_EQ(Champs, Entiers);
}

TEST(LectureSansXmp, ArreteeSurChaqueSourceXmpPuisCompletee) {
    SAUTER_SANS_PHOTOS();
    catalogue::LecteurEnTete Lecteur;
    int Fichiers = 0;
    int AvecXmp = 0;
    for (const auto& Entree : std::filesystem::recursive_directory_iterator(CLICHARBRE_PHOTOS)) {
        if (!Entree.is_regular_file()) continue;
        const std::string Chemin = Entree.path().string();
        SCOPED_TRACE(Chemin);
        const catalogue::Descripteur Fichier(open(Chemin.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(Fichier.Valide());
        const catalogue::EnTeteImage EnTete = Lecteur.Lire(Fichier.Valeur());
        // The reader leaves the XMP date fields empty; only ChampsComplets or LirePaquetXmp fill
        // them from PaquetXmp.
        EXPECT_FALSE(EnTete.Champs.XmpCreateDate || EnTete.Champs.XmpDateTimeOriginal);
        const ChampsDates Entiers = catalogue::ChampsComplets(EnTete);
        for (const SourceDeDate& Source : catalogue::SourcesDeLEnTete())
            if (Source.Bloc == BlocEnTete::Xmp) VerifierArretSur(Source, EnTete, Entiers);
        ++Fichiers;
        // The bool adds 0 or 1, counting files whose full read finds an XMP date.
        AvecXmp += Entiers.XmpCreateDate || Entiers.XmpDateTimeOriginal;
    }
    // Minimum counts that make sure the photo set really reaches the XMP path.
    EXPECT_GT(Fichiers, 50);
    EXPECT_GT(AvecXmp, 5);
}

// La lecture s'arrête sur la date de la source demandée, quelle qu'elle soit : ni une
// valeur plus loin ni un défaut plus loin ne comptent alors.
TEST(LectureSansXmp, ArretSurLaSourceDemandee) {
    // Opening of a packet that declares the xmp and exif namespaces; each case appends its
    // elements and then either Abime or a proper closing.
    const std::string Debut =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\">";
    // A malformed element placed after the dates: any read that reaches it rejects the whole
    // packet.
    const std::string Abime = "<abîmé></x:xmpmeta>";
    struct Cas {
        const char* Nom;
        std::string Paquet;
        std::size_t Source;  // indice dans la table
        bool Arretee;
        std::optional<std::string> CreateDate;
        std::optional<std::string> DateTimeOriginal;
    };
    const auto CreateDate = [](const char* V) {
        return std::string("<xmp:CreateDate>") + V + "</xmp:CreateDate>";
    };
    const auto DateTimeOriginal = [](const char* V) {
        return std::string("<exif:DateTimeOriginal>") + V + "</exif:DateTimeOriginal>";
    };
    // Indices into SourcesDeDate; the loop asserts that both name XMP sources.
    const std::size_t SurCreateDate = 3, SurDateTimeOriginal = 5;
    // In the third case, "2005" is not a valid value, so there is no stop, the defect is reached
    // and both fields stay empty. In the first case, DateTimeOriginal comes first, so CreateDate
    // is never read.
    const Cas Table[] = {
        {"exif:DateTimeOriginal demandé, défaut après lui",
         Debut + DateTimeOriginal("2005-05-05") + CreateDate("2003-03-03") + Abime,
         SurDateTimeOriginal, true, std::nullopt, "2005-05-05"},
        {"xmp:CreateDate demandé, défaut après lui",
         Debut + DateTimeOriginal("2005-05-05") + CreateDate("2003-03-03") + Abime, SurCreateDate,
         true, "2003-03-03", "2005-05-05"},
        {"valeur invalide : pas d'arrêt, le défaut refuse le paquet",
         Debut + DateTimeOriginal("2005") + CreateDate("2003-03-03") + Abime, SurDateTimeOriginal,
         false, std::nullopt, std::nullopt},
        {"source absente : lu jusqu'au bout",
         Debut + CreateDate("2003-03-03") + "</rdf:Description></rdf:RDF></x:xmpmeta>",
         SurDateTimeOriginal, false, "2003-03-03", std::nullopt},
    };
    for (const Cas& C : Table) {
        ASSERT_EQ(catalogue::SourcesDeDate[C.Source].Bloc, BlocEnTete::Xmp);
        const auto Image = tests::ImageJpeg({tests::SegmentXmp(C.Paquet)});
        // The JPEG reader keeps the XMP packet as text in PaquetXmp; Champs starts empty, so only
        // LirePaquetXmp fills it.
        const auto EnTete = catalogue::LireEnTeteJpeg(Image);
        ChampsDates Champs;
        EXPECT_EQ(catalogue::LirePaquetXmp(
                      EnTete.PaquetXmp, Champs,
                      catalogue::ArretSurLaSource(catalogue::SourcesDeDate[C.Source])),
                  C.Arretee)
            << C.Nom;
        EXPECT_EQ(tests::TexteLisible(Champs.XmpCreateDate), tests::TexteLisible(C.CreateDate))
            << C.Nom;
        EXPECT_EQ(tests::TexteLisible(Champs.XmpDateTimeOriginal),
                  tests::TexteLisible(C.DateTimeOriginal))
            << C.Nom;
    }
}

}  // namespace
