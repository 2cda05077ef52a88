#include "catalogue/DateImage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "catalogue/LecteurJpeg.h"

namespace catalogue {

namespace {

class DescripteurFichier {
public:
    explicit DescripteurFichier(int Valeur) : Valeur_(Valeur) {}
    ~DescripteurFichier() {
        if (Valeur_ >= 0) close(Valeur_);
    }
    DescripteurFichier(const DescripteurFichier&) = delete;
    DescripteurFichier& operator=(const DescripteurFichier&) = delete;
    int Valeur() const { return Valeur_; }

private:
    int Valeur_;
};

// Heure locale d'une date d'en-tête : telle quelle sans décalage, sinon ramenée
// à UTC puis convertie par la règle de sa propre date.
std::optional<DateHeure> EnHeureLocale(const DateEnTete& Date) {
    if (!Date.AvecDecalage) return Date.Date;
    const std::int64_t Instant =
        SecondesUnixDepuisUTC(Date.Date) - static_cast<std::int64_t>(Date.DecalageMinutes) * 60;
    return HeureLocaleDeInstant(Instant, Date.Date.Milliseconde);
}

// Seul un fichier ordinaire est ouvert : un tube ou un périphérique bloquerait
// ou changerait d'état à l'ouverture.
bool LireEnTete(const std::string& NomFichier, const struct stat& Etat, DateHeure& Date,
                LecteurEnTeteJpeg& Lecteur) {
    if (!S_ISREG(Etat.st_mode)) return false;
    DescripteurFichier Fichier(
        open(NomFichier.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (Fichier.Valeur() < 0) return false;
    struct stat Ouvert;
    if (fstat(Fichier.Valeur(), &Ouvert) != 0 || !S_ISREG(Ouvert.st_mode)) return false;
    const DatesCandidates Candidates = ChoisirDatesCandidates(Lecteur.Lire(Fichier.Valeur()));
    for (std::size_t I = 0; I < Candidates.Nombre; ++I) {
        if (const auto Locale = EnHeureLocale(Candidates.Dates[I])) {
            Date = *Locale;
            return true;
        }
    }
    return false;
}

bool LireDateModification(const struct stat& Etat, DateHeure& Date) {
    const auto Locale = HeureLocaleDeInstant(static_cast<std::int64_t>(Etat.st_mtim.tv_sec),
                                             static_cast<int>(Etat.st_mtim.tv_nsec / 1000000));
    if (!Locale) return false;
    Date = *Locale;
    return true;
}

}  // namespace

bool LireDatePriseDeVue(const std::string& NomFichier, DateHeure& DatePriseDeVue) {
    DatePriseDeVue = DateHeure{};
    struct stat Etat;
    if (stat(NomFichier.c_str(), &Etat) != 0) return false;
    LecteurEnTeteJpeg Lecteur;
    return LireEnTete(NomFichier, Etat, DatePriseDeVue, Lecteur);
}

bool LireDateImage(const std::string& NomFichier, DateHeure& DateImage,
                   LecteurEnTeteJpeg& Lecteur) {
    DateImage = DateHeure{};
    struct stat Etat;
    if (stat(NomFichier.c_str(), &Etat) != 0) return false;
    if (LireEnTete(NomFichier, Etat, DateImage, Lecteur)) return true;
    DateImage = DateHeure{};
    return LireDateModification(Etat, DateImage);
}

bool LireDateImage(const std::string& NomFichier, DateHeure& DateImage) {
    LecteurEnTeteJpeg Lecteur;
    return LireDateImage(NomFichier, DateImage, Lecteur);
}

}  // namespace catalogue
