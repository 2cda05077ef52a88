#include "outils/EssaisConteneurs.h"

#include <fcntl.h>
#include <unistd.h>

#include <span>
#include <stdexcept>

#include "outils/Processus.h"

namespace tests {

namespace {

void Executer(const std::vector<std::string>& Arguments) {
    const ResultatProcessus R = ExecuterProgramme(Arguments);
    if (R.CodeSortie != 0) throw std::runtime_error(Arguments.front() + " a échoué : " + R.Erreurs);
}

}  // namespace

catalogue::ChampsDates ChampsEnMemoire(const std::string& Contenu, catalogue::FormatImage Format) {
    return catalogue::AnalyserEnTete(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(Contenu.data()),
                                      Contenu.size()),
        Format);
}

LectureFichier LireParDescripteur(catalogue::LecteurEnTete& Lecteur, const std::string& Chemin,
                                  catalogue::FormatImage Format) {
    const int Descripteur = open(Chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (Descripteur < 0) throw std::runtime_error("ouverture de " + Chemin);
    const catalogue::EnTeteImage EnTete = Lecteur.Lire(Descripteur, Format);
    LectureFichier Resultat{catalogue::ChampsComplets(EnTete), !EnTete.PaquetXmp.empty(),
                            Lecteur.OctetsLus()};
    close(Descripteur);
    return Resultat;
}

void ConvertirPhoto(const std::string& Photo, const std::string& Destination) {
    Executer({"convert", Photo, "-strip", "-resize", "10%", Destination});
    Executer(
        {"exiftool", "-q", "-overwrite_original", "-TagsFromFile", Photo, "-all:all", Destination});
}

}  // namespace tests
