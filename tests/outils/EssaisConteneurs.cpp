/*
 * Helpers for tests of non-JPEG containers that read the same bytes two ways and compare them:
 * AnalyserEnTete on an in-memory span, and LecteurEnTete::Lire on a file descriptor.
 * ChampsSousLesDeuxFormes records any mismatch as a non-fatal GoogleTest failure under the given
 * name and returns the in-memory fields for the caller's own checks. ConvertirPhoto runs convert
 * and exiftool through ExecuterProgramme and throws when either exits non-zero.
 */
#include "outils/EssaisConteneurs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <span>
#include <stdexcept>
#include <vector>

#include "catalogue/dates/SourcesDeDate.h"
#include "catalogue/entetes/SourceOctets.h"
#include "outils/AffichageDates.h"
#include "outils/AffichageJpeg.h"
#include "outils/DossierTemporaire.h"
#include "outils/FabriqueJpeg.h"
#include "outils/Processus.h"

namespace tests {

namespace {

void Executer(const std::vector<std::string>& Arguments) {
    const ResultatProcessus R = ExecuterProgramme(Arguments);
    if (R.CodeSortie != 0) throw std::runtime_error(Arguments.front() + " a échoué : " + R.Erreurs);
}

// The span views the string's bytes without copying, so it is valid only while Contenu lives.
std::span<const std::uint8_t> Vue(const std::string& Contenu) {
    return {reinterpret_cast<const std::uint8_t*>(Contenu.data()), Contenu.size()};
}

}  // namespace

catalogue::ChampsDates ChampsEnMemoire(const std::string& Contenu, catalogue::FormatImage Format) {
    return catalogue::AnalyserEnTete(Vue(Contenu), Format);
}

catalogue::ChampsDates ChampsSousLesDeuxFormes(const std::string& Contenu,
                                               catalogue::FormatImage Format,
                                               const std::string& Nom) {
    const catalogue::ChampsDates EnMemoire = ChampsEnMemoire(Contenu, Format);
    // A fresh directory per call, deleted on return, so the fixed name "image" never collides.
    const DossierTemporaire Dossier;
    const std::string Chemin = Dossier.CreerFichier("image", Contenu);
    catalogue::LecteurEnTete Lecteur;
    EXPECT_EQ(LireParDescripteur(Lecteur, Chemin, Format).Champs, EnMemoire) << Nom;
    // Each LireEnTete call gets its own work buffer. The date chosen by PremiereDateDesSources
    // must be the same for a Lecture::PourLaDate read and a full read.
    std::vector<std::uint8_t> Travail, TravailDate;
    EXPECT_EQ(
        catalogue::PremiereDateDesSources(catalogue::LireEnTete(Vue(Contenu), Format, TravailDate,
                                                                catalogue::Lecture::PourLaDate)),
        catalogue::PremiereDateDesSources(catalogue::LireEnTete(Vue(Contenu), Format, Travail)))
        << Nom << " : date pour la date seule";
    return EnMemoire;
}

LectureFichier LireParDescripteur(catalogue::LecteurEnTete& Lecteur, const std::string& Chemin,
                                  catalogue::FormatImage Format) {
    const int Descripteur = open(Chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (Descripteur < 0) throw std::runtime_error("ouverture de " + Chemin);
    const catalogue::EnTeteImage EnTete = Lecteur.Lire(Descripteur, Format);
    // AvecXmp comes from a non-empty PaquetXmp. OctetsLus is read from the reader after Lire.
    LectureFichier Resultat{catalogue::ChampsComplets(EnTete), !EnTete.PaquetXmp.empty(),
                            Lecteur.OctetsLus()};
    close(Descripteur);
    return Resultat;
}

void ConvertirPhoto(const std::string& Photo, const std::string& Destination) {
    // Metadata is stripped during the resize, then exiftool copies every tag back from the
    // original; -overwrite_original keeps it from leaving a backup file.
    Executer({"convert", Photo, "-strip", "-resize", "10%", Destination});
    Executer(
        {"exiftool", "-q", "-overwrite_original", "-TagsFromFile", Photo, "-all:all", Destination});
}

catalogue::ChampsDates ChampsAttendus(std::optional<std::string> Exif,
                                      std::optional<std::string> Xmp) {
    // Every other field stays empty, so comparing with the result also checks that nothing else
    // was found.
    catalogue::ChampsDates Champs;
    Champs.DateTimeOriginal = std::move(Exif);
    Champs.XmpCreateDate = std::move(Xmp);
    return Champs;
}

void VerifierSansDate(const std::vector<std::uint8_t>& Image, catalogue::FormatImage Format,
                      const std::string& Nom) {
    EXPECT_EQ(ChampsSousLesDeuxFormes(TexteDe(Image), Format, Nom), catalogue::ChampsDates{})
        << Nom;
    std::vector<std::uint8_t> Travail;
    const auto EnTete = catalogue::LireEnTete(Image, Format, Travail);
    EXPECT_TRUE(EnTete.PaquetXmp.empty()) << Nom;
    // Capacity rather than size is checked, so memory reserved but unused also counts against
    // PlafondDecompression.
    EXPECT_LE(Travail.capacity(), catalogue::PlafondDecompression) << Nom;
}

}  // namespace tests
