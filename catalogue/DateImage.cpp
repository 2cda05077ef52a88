#include "catalogue/DateImage.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "catalogue/entetes/LecteurEnTete.h"
#include "catalogue/entetes/SourcesDeDate.h"
#include "catalogue/systeme/Descripteur.h"

namespace catalogue {

namespace {

enum class Etape { PriseDeVueSeule, AvecDateDuFichier };

std::optional<DateHeure> DateDeModification(const struct stat& Etat) {
    return HeureLocaleDeInstant(static_cast<std::int64_t>(Etat.st_mtim.tv_sec),
                                static_cast<int>(Etat.st_mtim.tv_nsec / 1000000));
}

// Date d'un en-tête lu, sinon, si demandé, celle de la modification du fichier.
std::optional<DateHeure> DateDeLEnTete(EnTeteImage EnTete, int Fichier, Etape Jusqua) {
    if (auto Date = PremiereDateDesSources(std::move(EnTete))) return Date;
    struct stat Etat;
    if (Jusqua == Etape::PriseDeVueSeule || fstat(Fichier, &Etat) != 0) return std::nullopt;
    return DateDeModification(Etat);
}

// Date d'un fichier ordinaire ouvert à l'instant : celle de son en-tête, sinon, si demandé,
// celle de sa modification.
std::optional<DateHeure> DateDuFichierOuvert(int Fichier, FormatImage Format,
                                             LecteurEnTete& Lecteur, Etape Jusqua,
                                             std::span<const std::uint8_t> DejaLus = {}) {
    return DateDeLEnTete(Lecteur.LireDuDebut(Fichier, Format, Lecture::PourLaDate, DejaLus),
                         Fichier, Jusqua);
}

// Seul un fichier ordinaire est ouvert : un tube ou un périphérique bloquerait ou
// changerait d'état à l'ouverture. Une entrée que readdir donne pour ordinaire est
// ouverte sans stat préalable (O_NONBLOCK couvre un remplacement entre-temps), ce qui
// réduit une image courante à ouvrir, lire, fermer.
std::optional<DateHeure> LireDate(int Dossier, const char* Nom, unsigned char Type,
                                  FormatImage Format, LecteurEnTete& Lecteur, Etape Jusqua) {
    struct stat Etat;
    if (Type != DT_REG) {
        if (fstatat(Dossier, Nom, &Etat, 0) != 0) return std::nullopt;
        if (!S_ISREG(Etat.st_mode)) {
            if (Jusqua == Etape::PriseDeVueSeule) return std::nullopt;
            return DateDeModification(Etat);
        }
    }
    const Descripteur Fichier(OuvrirImage(Dossier, Nom));
    if (!Fichier.Valide()) {
        if (Jusqua == Etape::PriseDeVueSeule || fstatat(Dossier, Nom, &Etat, 0) != 0)
            return std::nullopt;
        return DateDeModification(Etat);
    }
    return DateDuFichierOuvert(Fichier.Valeur(), Format, Lecteur, Jusqua);
}

FormatImage FormatDuNom(const std::string& NomFichier) {
    return FormatSelonNom(NomFichier, true).value_or(FormatImage::Jpeg);
}

}  // namespace

int OuvrirImage(int Dossier, const char* Nom) {
    return openat(Dossier, Nom, DrapeauxOuvertureImage);
}

std::optional<DateHeure> LireDatePriseDeVue(const std::string& NomFichier) {
    LecteurEnTete Lecteur;
    return LireDate(AT_FDCWD, NomFichier.c_str(), DT_UNKNOWN, FormatDuNom(NomFichier), Lecteur,
                    Etape::PriseDeVueSeule);
}

std::optional<DateHeure> LireDateImage(const std::string& NomFichier) {
    LecteurEnTete Lecteur;
    return LireDate(AT_FDCWD, NomFichier.c_str(), DT_UNKNOWN, FormatDuNom(NomFichier), Lecteur,
                    Etape::AvecDateDuFichier);
}

std::optional<DateHeure> LireDateImageDans(int Dossier, const char* Nom, unsigned char Type,
                                           FormatImage Format, LecteurEnTete& Lecteur) {
    return LireDate(Dossier, Nom, Type, Format, Lecteur, Etape::AvecDateDuFichier);
}

std::optional<DateHeure> LireDateImageOuverte(int Fichier, FormatImage Format,
                                              LecteurEnTete& Lecteur,
                                              std::span<const std::uint8_t> DejaLus) {
    return DateDuFichierOuvert(Fichier, Format, Lecteur, Etape::AvecDateDuFichier, DejaLus);
}

DateSurLeDebut LireDateSurLeDebut(int Fichier, FormatImage Format, LecteurEnTete& Lecteur,
                                  std::span<const std::uint8_t> DejaLus) {
    EnTeteImage EnTete = Lecteur.LireDuDebut(Fichier, Format, Lecture::PourLaDate, DejaLus, true);
    if (Lecteur.Manquant() > 0) return {std::nullopt, Lecteur.Manquant()};
    return {DateDeLEnTete(std::move(EnTete), Fichier, Etape::AvecDateDuFichier), 0};
}

}  // namespace catalogue
