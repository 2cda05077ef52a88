#include "catalogue/DateImage.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "catalogue/entetes/DatesEnTete.h"
#include "catalogue/entetes/LecteurJpeg.h"
#include "catalogue/systeme/Descripteur.h"

namespace catalogue {

namespace {

// Heure locale d'une date d'en-tête : telle quelle sans décalage, sinon ramenée
// à UTC puis convertie par la règle de sa propre date.
std::optional<DateHeure> EnHeureLocale(const DateEnTete& Date) {
    if (!Date.AvecDecalage) return Date.Date;
    const std::int64_t Instant =
        SecondesUnixDepuisUTC(Date.Date) - static_cast<std::int64_t>(Date.DecalageMinutes) * 60;
    return HeureLocaleDeInstant(Instant, Date.Date.Milliseconde);
}

bool PremiereDateConvertible(const ChampsDatesJpeg& Champs, DateHeure& Date) {
    const DatesCandidates Candidates = ChoisirDatesCandidates(Champs);
    for (std::size_t I = 0; I < Candidates.Nombre; ++I) {
        if (const auto Locale = EnHeureLocale(Candidates.Dates[I])) {
            Date = *Locale;
            return true;
        }
    }
    return false;
}

// DateTimeOriginal et l'IPTC passent avant toute valeur XMP : quand l'un d'eux donne
// une date, le paquet XMP n'est pas analysé.
bool DateDeEnTete(int Fichier, LecteurEnTeteJpeg& Lecteur, DateHeure& Date) {
    ChampsDatesJpeg Champs = Lecteur.LireSansXmp(Fichier);
    // DateTimeDigitized, qui vient après l'XMP, est mis de côté le temps du premier essai.
    std::optional<std::string> Numerisation = std::move(Champs.DateTimeDigitized);
    Champs.DateTimeDigitized.reset();
    if (PremiereDateConvertible(Champs, Date)) return true;
    Champs.DateTimeDigitized = std::move(Numerisation);
    const bool Arretee = Lecteur.CompleterXmp(Champs, LecteurEnTeteJpeg::Etendue::JusquaCreateDate);
    if (PremiereDateConvertible(Champs, Date)) return true;
    if (!Arretee) return false;
    // Le xmp:CreateDate trouvé ne se convertit pas : le paquet entier, pour la suite.
    Champs.XmpCreateDate.reset();
    Champs.XmpDateTimeOriginal.reset();
    Lecteur.CompleterXmp(Champs);
    return PremiereDateConvertible(Champs, Date);
}

bool DateDeModification(const struct stat& Etat, DateHeure& Date) {
    const auto Locale = HeureLocaleDeInstant(static_cast<std::int64_t>(Etat.st_mtim.tv_sec),
                                             static_cast<int>(Etat.st_mtim.tv_nsec / 1000000));
    if (!Locale) return false;
    Date = *Locale;
    return true;
}

int OuvrirSansBloquer(int Dossier, const char* Nom) {
    return openat(Dossier, Nom, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

enum class Etape { PriseDeVueSeule, AvecDateDuFichier };

// Seul un fichier ordinaire est ouvert : un tube ou un périphérique bloquerait ou
// changerait d'état à l'ouverture. Une entrée que readdir donne pour ordinaire est
// ouverte sans stat préalable (O_NONBLOCK couvre un remplacement entre-temps), ce qui
// réduit une image courante à ouvrir, lire, fermer.
bool LireDate(int Dossier, const char* Nom, unsigned char Type, DateHeure& Date,
              LecteurEnTeteJpeg& Lecteur, Etape Jusqua) {
    Date = DateHeure{};
    struct stat Etat;
    if (Type != DT_REG) {
        if (fstatat(Dossier, Nom, &Etat, 0) != 0) return false;
        if (!S_ISREG(Etat.st_mode))
            return Jusqua == Etape::AvecDateDuFichier && DateDeModification(Etat, Date);
    }
    Descripteur Fichier(OuvrirSansBloquer(Dossier, Nom));
    if (Fichier.Valeur() < 0) {
        if (Jusqua == Etape::PriseDeVueSeule || fstatat(Dossier, Nom, &Etat, 0) != 0) return false;
        return DateDeModification(Etat, Date);
    }
    if (DateDeEnTete(Fichier.Valeur(), Lecteur, Date)) return true;
    Date = DateHeure{};
    if (Jusqua == Etape::PriseDeVueSeule || fstat(Fichier.Valeur(), &Etat) != 0) return false;
    return DateDeModification(Etat, Date);
}

}  // namespace

bool LireDatePriseDeVue(const std::string& NomFichier, DateHeure& DatePriseDeVue) {
    LecteurEnTeteJpeg Lecteur;
    return LireDate(AT_FDCWD, NomFichier.c_str(), DT_UNKNOWN, DatePriseDeVue, Lecteur,
                    Etape::PriseDeVueSeule);
}

bool LireDateImage(const std::string& NomFichier, DateHeure& DateImage,
                   LecteurEnTeteJpeg& Lecteur) {
    return LireDate(AT_FDCWD, NomFichier.c_str(), DT_UNKNOWN, DateImage, Lecteur,
                    Etape::AvecDateDuFichier);
}

bool LireDateImage(const std::string& NomFichier, DateHeure& DateImage) {
    LecteurEnTeteJpeg Lecteur;
    return LireDateImage(NomFichier, DateImage, Lecteur);
}

bool LireDateImageDans(int Dossier, const char* Nom, unsigned char Type, DateHeure& DateImage,
                       LecteurEnTeteJpeg& Lecteur) {
    return LireDate(Dossier, Nom, Type, DateImage, Lecteur, Etape::AvecDateDuFichier);
}

bool LireDateImageOuverte(int Fichier, DateHeure& DateImage, LecteurEnTeteJpeg& Lecteur) {
    DateImage = DateHeure{};
    if (DateDeEnTete(Fichier, Lecteur, DateImage)) return true;
    DateImage = DateHeure{};
    struct stat Etat;
    return fstat(Fichier, &Etat) == 0 && DateDeModification(Etat, DateImage);
}

}  // namespace catalogue
