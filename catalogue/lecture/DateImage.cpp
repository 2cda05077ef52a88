/*
 * Finds an image's date from its header, falling back to the file's modification time, through a
 * chain of helpers. LireDate opens the entry, and DateApresOuverture either reads the open file or
 * falls back to a stat. DateDuFichierOuvert reads the header from its start, and DateDeLEnTete
 * keeps the first source date or, if allowed, the modification date. Etape decides whether that
 * fallback is allowed. The name-only entry points turn the result into local time, while the
 * others return the date as its source wrote it.
 */
#include "catalogue/lecture/DateImage.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "catalogue/dates/SourcesDeDate.h"
#include "catalogue/entetes/LecteurEnTete.h"

namespace catalogue {

namespace {

// PriseDeVueSeule accepts only dates from the header; AvecDateDuFichier also accepts the
// modification time.
enum class Etape { PriseDeVueSeule, AvecDateDuFichier };

// Date d'un en-tête lu, sinon, si demandé, celle de la modification du fichier.
std::optional<DateTrouvee> DateDeLEnTete(EnTeteImage EnTete, const EtatFichier& Etat,
                                         Etape Jusqua) {
    // A header date wins whenever there is one, even when Jusqua allows the file date.
    if (auto Date = PremiereDateDesSources(std::move(EnTete))) return Date;
    if (Jusqua == Etape::PriseDeVueSeule) return std::nullopt;
    return DateDeModification(Etat);
}

// Date d'un fichier ordinaire ouvert à l'instant : celle de son en-tête, sinon, si demandé,
// celle de sa modification. Sa taille vient du fstat de l'ouverture.
std::optional<DateTrouvee> DateDuFichierOuvert(int Fichier, const EtatFichier& Etat,
                                               FormatImage Format, FormatsRetenus Retenus,
                                               LecteurEnTete& Lecteur, Etape Jusqua,
                                               std::span<const std::uint8_t> DejaLus = {}) {
    // Passes false where LireDateSurLeDebut passes true, and uses the result whatever
    // Lecteur.Manquant() says.
    return DateDeLEnTete(Lecteur.LireDuDebut(Fichier, Format, Lecture::PourLaDate, Retenus, DejaLus,
                                             false, static_cast<std::size_t>(Etat.Taille)),
                         Etat, Jusqua);
}

// Une entrée qui n'est pas lue (ni ordinaire, ni ouverte) est datée par ce qu'elle désignait
// à l'ouverture, sinon par ce qu'elle désigne à présent.
std::optional<DateTrouvee> DateDuNonLu(int Dossier, const char* Nom, const FichierOuvert& Ouvert,
                                       Etape Jusqua) {
    // Without reading, only the file date is available, so a header-only request ends here with
    // nothing.
    if (Jusqua == Etape::PriseDeVueSeule) return std::nullopt;
    // The state captured at open describes what the name designated then; the fresh fstatat below
    // follows symbolic links (flag 0) and may see a different entry.
    if (Ouvert.Etat) return DateDeModification(*Ouvert.Etat);
    struct stat Etat;
    // An entry that vanished or cannot be examined yields no date, not an error.
    if (fstatat(Dossier, Nom, &Etat, 0) != 0) return std::nullopt;
    return DateDeModification(EtatDe(Etat));
}

std::optional<DateTrouvee> DateApresOuverture(const FichierOuvert& Ouvert, int Dossier,
                                              const char* Nom, FormatImage Format,
                                              FormatsRetenus Retenus, LecteurEnTete& Lecteur,
                                              Etape Jusqua) {
    // A valid descriptor dereferences Etat unchecked, so OuvrirPourLire must set Etat whenever it
    // returns a descriptor.
    if (!Ouvert.Fichier.Valide()) return DateDuNonLu(Dossier, Nom, Ouvert, Jusqua);
    return DateDuFichierOuvert(Ouvert.Fichier.Valeur(), *Ouvert.Etat, Format, Retenus, Lecteur,
                               Jusqua);
}

std::optional<DateTrouvee> LireDate(int Dossier, const char* Nom, unsigned char Type,
                                    FormatImage Format, FormatsRetenus Retenus,
                                    LecteurEnTete& Lecteur, Etape Jusqua) {
    return DateApresOuverture(OuvrirPourLire(Dossier, Nom, Type), Dossier, Nom, Format, Retenus,
                              Lecteur, Jusqua);
}

std::optional<DateHeure> EnHeureLocaleSeule(const std::optional<DateTrouvee>& Date) {
    // No date and a date with no local-time equivalent both fold into the same empty result.
    if (!Date) return std::nullopt;
    const auto Locale = EnHeureLocale(*Date);
    if (!Locale) return std::nullopt;
    return Locale->Date;
}

FormatImage FormatDuNom(const std::string& NomFichier) {
    return FormatSelonNom(NomFichier, true).value_or(FormatImage::Jpeg);
}

// Un fichier désigné par son seul nom se lit comme dans un parcours qui retient tout.
constexpr FormatsRetenus Toutes{true, true};

}  // namespace

std::optional<DateTrouvee> DateDeModification(const EtatFichier& Etat) {
    // Nanoseconds become milliseconds by truncation: tv_nsec 999999999 gives 999, never a carry
    // into the next second.
    DateTrouvee Date = DateDInstant(static_cast<std::int64_t>(Etat.Modification.tv_sec),
                                    static_cast<int>(Etat.Modification.tv_nsec / 1000000),
                                    OrigineDate::DateDuFichier);
    // A date EnHeureLocale cannot convert is dropped, so every date returned here converts to
    // local time.
    if (!EnHeureLocale(Date)) return std::nullopt;
    return Date;
}

std::optional<DateHeure> LireDatePriseDeVue(const std::string& NomFichier) {
    // Each call builds its own reader, so these name-only functions share no buffer between calls.
    LecteurEnTete Lecteur;
    // AT_FDCWD resolves the name against the working directory; DT_UNKNOWN leaves OuvrirPourLire
    // to find the entry's type.
    return EnHeureLocaleSeule(LireDate(AT_FDCWD, NomFichier.c_str(), DT_UNKNOWN,
                                       FormatDuNom(NomFichier), Toutes, Lecteur,
                                       Etape::PriseDeVueSeule));
}

std::optional<DateHeure> LireDateImage(const std::string& NomFichier) {
    LecteurEnTete Lecteur;
    // Same path as LireDatePriseDeVue, except the modification date fills in when the header has
    // none.
    return EnHeureLocaleSeule(LireDate(AT_FDCWD, NomFichier.c_str(), DT_UNKNOWN,
                                       FormatDuNom(NomFichier), Toutes, Lecteur,
                                       Etape::AvecDateDuFichier));
}

std::optional<DateTrouvee> LireDateImageDans(int Dossier, const char* Nom, unsigned char Type,
                                             FormatImage Format, FormatsRetenus Retenus,
                                             LecteurEnTete& Lecteur) {
    return LireDate(Dossier, Nom, Type, Format, Retenus, Lecteur, Etape::AvecDateDuFichier);
}

std::optional<DateTrouvee> LireDateImageApresOuverture(const FichierOuvert& Ouvert, int Dossier,
                                                       const char* Nom, unsigned char Type,
                                                       FormatImage Format, FormatsRetenus Retenus,
                                                       LecteurEnTete& Lecteur) {
    // Only when the open gave neither descriptor nor state is the whole open retried; a state
    // without a descriptor still goes to DateDuNonLu through DateApresOuverture.
    if (!Ouvert.Fichier.Valide() && !Ouvert.Etat)
        return LireDateImageDans(Dossier, Nom, Type, Format, Retenus, Lecteur);
    return DateApresOuverture(Ouvert, Dossier, Nom, Format, Retenus, Lecteur,
                              Etape::AvecDateDuFichier);
}

std::optional<DateTrouvee> LireDateImageOuverte(int Fichier, FormatImage Format,
                                                FormatsRetenus Retenus, LecteurEnTete& Lecteur,
                                                std::span<const std::uint8_t> DejaLus,
                                                std::optional<EtatFichier> Etat) {
    // The fstat is done only when the caller gave none; a failed fstat means no date.
    if (!Etat) Etat = EtatDe(Fichier);
    if (!Etat) return std::nullopt;
    // A file that is not ordinary is never read: its modification time is its date.
    if (!Etat->Ordinaire()) return DateDeModification(*Etat);
    return DateDuFichierOuvert(Fichier, *Etat, Format, Retenus, Lecteur, Etape::AvecDateDuFichier,
                               DejaLus);
}

DateSurLeDebut LireDateSurLeDebut(int Fichier, FormatImage Format, FormatsRetenus Retenus,
                                  LecteurEnTete& Lecteur, std::span<const std::uint8_t> DejaLus,
                                  std::optional<EtatFichier> Etat) {
    if (!Etat) Etat = EtatDe(Fichier);
    if (!Etat) return {};
    // Manquant 0 tells the caller that nothing more needs reading.
    if (!Etat->Ordinaire()) return {DateDeModification(*Etat), 0};
    EnTeteImage EnTete = Lecteur.LireDuDebut(Fichier, Format, Lecture::PourLaDate, Retenus, DejaLus,
                                             true, static_cast<std::size_t>(Etat->Taille));
    // When bytes are missing, the partial header is discarded instead of falling back to the
    // modification date. The caller reads up to Manquant and then calls LireDateImageOuverte.
    if (Lecteur.Manquant() > 0) return {std::nullopt, Lecteur.Manquant()};
    return {DateDeLEnTete(std::move(EnTete), *Etat, Etape::AvecDateDuFichier), 0};
}

}  // namespace catalogue
