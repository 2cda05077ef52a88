#include "catalogue/dates/DatesEnTete.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace catalogue {

namespace {

bool EstChiffre(char C) { return C >= '0' && C <= '9'; }

std::string_view SansFinNulNiEspace(std::string_view Texte) {
    while (!Texte.empty() && (Texte.back() == '\0' || Texte.back() == ' ')) Texte.remove_suffix(1);
    return Texte;
}

std::string_view SansBlancs(std::string_view Texte) {
    constexpr std::string_view Blancs = " \t\r\n";
    const auto Debut = Texte.find_first_not_of(Blancs);
    if (Debut == std::string_view::npos) return {};
    return Texte.substr(Debut, Texte.find_last_not_of(Blancs) - Debut + 1);
}

// Nombre écrit en Chiffres chiffres à partir de Position ; faux s'il n'y en a pas autant.
bool LireNombre(std::string_view Texte, std::size_t Position, std::size_t Chiffres, int& Valeur) {
    if (Position > Texte.size() || Chiffres > Texte.size() - Position) return false;
    Valeur = 0;
    for (std::size_t I = Position; I < Position + Chiffres; ++I) {
        if (!EstChiffre(Texte[I])) return false;
        Valeur = Valeur * 10 + (Texte[I] - '0');
    }
    return true;
}

bool EstCaractere(std::string_view Texte, std::size_t Position, char Attendu) {
    return Position < Texte.size() && Texte[Position] == Attendu;
}

// Fraction décimale écrite en chiffres : "68" vaut 680 ms, "068" 68 ms ; au-delà du
// troisième chiffre on tronque, sans arrondir. Rien si ce ne sont pas que des chiffres.
std::optional<int> MillisecondesDeFraction(std::string_view Chiffres) {
    if (Chiffres.empty()) return std::nullopt;
    int Millisecondes = 0;
    for (std::size_t I = 0; I < Chiffres.size(); ++I) {
        if (!EstChiffre(Chiffres[I])) return std::nullopt;
        if (I < 3) Millisecondes = Millisecondes * 10 + (Chiffres[I] - '0');
    }
    for (std::size_t I = Chiffres.size(); I < 3; ++I) Millisecondes *= 10;
    return Millisecondes;
}

// "+HH:MM", "-HH:MM" ou, sans deux-points, "+HHMM" ; en minutes.
std::optional<int> LireDecalage(std::string_view Texte, bool AvecDeuxPoints) {
    if (Texte.size() != (AvecDeuxPoints ? 6u : 5u)) return std::nullopt;
    if (Texte[0] != '+' && Texte[0] != '-') return std::nullopt;
    if (AvecDeuxPoints && Texte[3] != ':') return std::nullopt;
    int Heures = 0, Minutes = 0;
    if (!LireNombre(Texte, 1, 2, Heures) || !LireNombre(Texte, AvecDeuxPoints ? 4 : 3, 2, Minutes))
        return std::nullopt;
    if (Heures > 23 || Minutes > 59) return std::nullopt;
    const int Total = Heures * 60 + Minutes;
    return Texte[0] == '-' ? -Total : Total;
}

std::optional<int> LireDecalageIso(std::string_view Texte) {
    if (auto D = LireDecalage(Texte, true)) return D;
    return LireDecalage(Texte, false);
}

std::optional<DateEnTete> SiValide(const DateHeure& Date, std::optional<int> Decalage) {
    if (!EstDateHeureValide(Date)) return std::nullopt;
    DateEnTete Resultat;
    Resultat.Date = Date;
    Resultat.AvecDecalage = Decalage.has_value();
    Resultat.DecalageMinutes = Decalage.value_or(0);
    return Resultat;
}

// Date "CCYYMMDD", ou "CCYY-MM-DD" que certains logiciels écrivent.
bool LireDateIptc(std::string_view Texte, DateHeure& Date) {
    if (Texte.size() == 8)
        return LireNombre(Texte, 0, 4, Date.Annee) && LireNombre(Texte, 4, 2, Date.Mois) &&
               LireNombre(Texte, 6, 2, Date.Jour);
    return Texte.size() == 10 && EstCaractere(Texte, 4, '-') && EstCaractere(Texte, 7, '-') &&
           LireNombre(Texte, 0, 4, Date.Annee) && LireNombre(Texte, 5, 2, Date.Mois) &&
           LireNombre(Texte, 8, 2, Date.Jour);
}

// Heure "HHMMSS" avec "±HHMM" facultatif, ou la même avec deux-points.
bool LireHeureIptc(std::string_view Texte, DateHeure& Date, std::optional<int>& Decalage) {
    const bool AvecDeuxPoints = EstCaractere(Texte, 2, ':');
    const std::size_t Longueur = AvecDeuxPoints ? 8 : 6;
    if (AvecDeuxPoints && !EstCaractere(Texte, 5, ':')) return false;
    if (!LireNombre(Texte, 0, 2, Date.Heure) ||
        !LireNombre(Texte, AvecDeuxPoints ? 3 : 2, 2, Date.Minute) ||
        !LireNombre(Texte, AvecDeuxPoints ? 6 : 4, 2, Date.Seconde))
        return false;
    if (Texte.size() == Longueur) return true;
    Decalage = LireDecalage(Texte.substr(Longueur), AvecDeuxPoints);
    return Decalage.has_value();
}

// Mois d'un nom anglais abrégé ("Mar"), 1 à 12 ; 0 pour un autre texte.
int MoisAbrege(std::string_view Nom) {
    constexpr std::array<std::string_view, 12> Noms = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (std::size_t I = 0; I < Noms.size(); ++I)
        if (Nom == Noms[I]) return static_cast<int>(I) + 1;
    return 0;
}

// Le mot suivant de Texte, séparé par des espaces ; Texte passe derrière.
std::string_view MotSuivant(std::string_view& Texte) {
    const auto Debut = Texte.find_first_not_of(' ');
    if (Debut == std::string_view::npos) {
        Texte = {};
        return {};
    }
    Texte.remove_prefix(Debut);
    const auto Fin = std::min(Texte.find(' '), Texte.size());
    const std::string_view Mot = Texte.substr(0, Fin);
    Texte.remove_prefix(Fin);
    return Mot;
}

// "Mon Mar 10 15:04:43 2003", le jour sur un ou deux chiffres.
std::optional<DateEnTete> LireDateCtime(std::string_view Texte) {
    const std::string_view JourSemaine = MotSuivant(Texte);
    const std::string_view Mois = MotSuivant(Texte);
    const std::string_view Jour = MotSuivant(Texte);
    const std::string_view Heure = MotSuivant(Texte);
    const std::string_view Annee = MotSuivant(Texte);
    DateHeure Date;
    Date.Mois = MoisAbrege(Mois);
    if (JourSemaine.size() != 3 || Date.Mois == 0 || Jour.empty() || Jour.size() > 2 ||
        !LireNombre(Jour, 0, Jour.size(), Date.Jour) || Heure.size() != 8 ||
        !LireNombre(Heure, 0, 2, Date.Heure) || !EstCaractere(Heure, 2, ':') ||
        !LireNombre(Heure, 3, 2, Date.Minute) || !EstCaractere(Heure, 5, ':') ||
        !LireNombre(Heure, 6, 2, Date.Seconde) || Annee.size() != 4 ||
        !LireNombre(Annee, 0, 4, Date.Annee) || !MotSuivant(Texte).empty())
        return std::nullopt;
    return SiValide(Date, std::nullopt);
}

// Secondes entre le 01/01/1904 et le 01/01/1970.
constexpr std::int64_t Secondes1904A1970 = 2082844800;
// 31/12/9999 23:59:59 UTC, en secondes depuis 1970.
constexpr std::int64_t DerniereSeconde = 253402300799;

}  // namespace

std::optional<DateTrouvee> DateEcrite(const std::optional<DateEnTete>& Lue) {
    if (!Lue) return std::nullopt;
    DateTrouvee Date;
    Date.Genre = Lue->AvecDecalage ? DateTrouvee::Forme::AvecDecalage : DateTrouvee::Forme::Murale;
    Date.Date = Lue->Date;
    Date.DecalageMinutes = Lue->DecalageMinutes;
    return Date;
}

// "YYYY:MM:DD HH:MM:SS", suivi éventuellement de NUL ou d'espaces.
std::optional<DateEnTete> AnalyserDateExif(const std::string& Valeur,
                                           const std::optional<std::string>& SousSecondes,
                                           const std::optional<std::string>& Decalage) {
    const std::string_view Texte = SansFinNulNiEspace(Valeur);
    DateHeure Date;
    if (Texte.size() != 19 || Texte[4] != ':' || Texte[7] != ':' || Texte[10] != ' ' ||
        Texte[13] != ':' || Texte[16] != ':')
        return std::nullopt;
    if (!LireNombre(Texte, 0, 4, Date.Annee) || !LireNombre(Texte, 5, 2, Date.Mois) ||
        !LireNombre(Texte, 8, 2, Date.Jour) || !LireNombre(Texte, 11, 2, Date.Heure) ||
        !LireNombre(Texte, 14, 2, Date.Minute) || !LireNombre(Texte, 17, 2, Date.Seconde))
        return std::nullopt;
    // Des sous-secondes ou un décalage illisibles n'ôtent rien à la date.
    if (SousSecondes)
        Date.Milliseconde =
            MillisecondesDeFraction(SansBlancs(SansFinNulNiEspace(*SousSecondes))).value_or(0);
    std::optional<int> Minutes;
    if (Decalage) Minutes = LireDecalage(SansBlancs(SansFinNulNiEspace(*Decalage)), true);
    return SiValide(Date, Minutes);
}

// Date CCYYMMDD seule (minuit), ou avec l'heure HHMMSS±HHMM ; une heure présente
// mais illisible rend la valeur inutilisable.
std::optional<DateEnTete> AnalyserDateIptc(const std::string& Date,
                                           const std::optional<std::string>& Heure) {
    DateHeure Resultat;
    if (!LireDateIptc(SansBlancs(SansFinNulNiEspace(Date)), Resultat)) return std::nullopt;
    std::optional<int> Decalage;
    const std::string_view TexteHeure = Heure ? SansBlancs(SansFinNulNiEspace(*Heure)) : "";
    if (!TexteHeure.empty() && !LireHeureIptc(TexteHeure, Resultat, Decalage)) return std::nullopt;
    return SiValide(Resultat, Decalage);
}

// ISO 8601 tel que l'écrit XMP : "YYYY-MM-DD" (minuit, heure locale), puis
// "Thh:mm", ":ss", ".s…", et "Z" ou "±hh:mm". Une année ou un mois seuls ne
// désignent pas un jour : ils ne comptent pas.
std::optional<DateEnTete> AnalyserDateXmp(const std::string& Valeur) {
    const std::string_view Texte = SansBlancs(SansFinNulNiEspace(Valeur));
    DateHeure Date;
    if (!LireNombre(Texte, 0, 4, Date.Annee) || !EstCaractere(Texte, 4, '-') ||
        !LireNombre(Texte, 5, 2, Date.Mois) || !EstCaractere(Texte, 7, '-') ||
        !LireNombre(Texte, 8, 2, Date.Jour))
        return std::nullopt;
    if (Texte.size() == 10) return SiValide(Date, std::nullopt);
    if (!(EstCaractere(Texte, 10, 'T') || EstCaractere(Texte, 10, ' ')) ||
        !LireNombre(Texte, 11, 2, Date.Heure) || !EstCaractere(Texte, 13, ':') ||
        !LireNombre(Texte, 14, 2, Date.Minute))
        return std::nullopt;
    std::size_t Position = 16;
    if (EstCaractere(Texte, Position, ':')) {
        if (!LireNombre(Texte, Position + 1, 2, Date.Seconde)) return std::nullopt;
        Position += 3;
        if (EstCaractere(Texte, Position, '.')) {
            const std::size_t Debut = Position + 1;
            Position = Debut;
            while (Position < Texte.size() && EstChiffre(Texte[Position])) ++Position;
            const auto Millisecondes =
                MillisecondesDeFraction(Texte.substr(Debut, Position - Debut));
            if (!Millisecondes) return std::nullopt;
            Date.Milliseconde = *Millisecondes;
        }
    }
    const std::string_view Zone = Texte.substr(Position);
    if (Zone.empty()) return SiValide(Date, std::nullopt);
    if (Zone == "Z") return SiValide(Date, 0);
    const auto Decalage = LireDecalageIso(Zone);
    if (!Decalage) return std::nullopt;
    return SiValide(Date, Decalage);
}

}  // namespace catalogue

namespace catalogue {

// Les mêmes formes que XMP, dont « Z » et une date seule à minuit ; une année seule n'est
// pas un jour.
std::optional<DateEnTete> AnalyserDateQuickTime(const std::string& Valeur) {
    return AnalyserDateXmp(Valeur);
}

namespace {

// Des secondes écrites en décimal, chiffres seuls, de 1 à Max ; 0 veut dire « pas de date ».
std::optional<std::int64_t> SecondesEcrites(const std::string& Valeur, std::int64_t Max) {
    std::uint64_t Secondes = 0;
    const char* Fin = Valeur.data() + Valeur.size();
    const auto [Arret, Erreur] = std::from_chars(Valeur.data(), Fin, Secondes);
    if (Erreur != std::errc() || Arret != Fin || Secondes == 0 ||
        Secondes > static_cast<std::uint64_t>(Max))
        return std::nullopt;
    return static_cast<std::int64_t>(Secondes);
}

}  // namespace

std::optional<std::int64_t> SecondesUnixDeMvhd(const std::string& Valeur) {
    const auto Secondes = SecondesEcrites(Valeur, DerniereSeconde + Secondes1904A1970);
    if (!Secondes) return std::nullopt;
    return *Secondes - Secondes1904A1970;
}

std::optional<std::int64_t> SecondesUnixDeTakeout(const std::string& Valeur) {
    return SecondesEcrites(Valeur, DerniereSeconde);
}

std::optional<DateEnTete> AnalyserDateAvi(const std::string& Valeur) {
    std::string_view Texte = SansBlancs(Valeur);
    while (!Texte.empty() && Texte.back() == '\0') Texte.remove_suffix(1);
    Texte = SansBlancs(Texte);
    const std::string Propre(Texte);
    if (auto Date = LireDateCtime(Texte)) return Date;
    if (auto Date = AnalyserDateExif(Propre, std::nullopt, std::nullopt)) return Date;
    return AnalyserDateXmp(Propre);
}

}  // namespace catalogue
