#include "catalogue/systeme/SeparateursLocale.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>
#include <optional>

#include "catalogue/systeme/LocaleUtilisateur.h"

namespace catalogue {

namespace {

bool EstLettreDeMotif(char16_t C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }

// Jour, mois et année, quelle qu'en soit la forme ; l'ère, la période du jour ou le jour de la
// semaine ne séparent rien.
constexpr std::u16string_view ChampsDeDate = u"dDMLyYuUr";
constexpr std::u16string_view ChampsDHeure = u"HhkK";
constexpr std::u16string_view ChampsDeMinute = u"m";

// Un champ (une lettre répétée) ou un texte littéral (Champ nul), guillemets déjà retirés.
struct Morceau {
    char16_t Champ = 0;
    icu::UnicodeString Texte;
};

bool EstChampParmi(const std::optional<Morceau>& M, std::u16string_view Lettres) {
    return M && M->Champ != 0 && Lettres.find(M->Champ) != std::u16string_view::npos;
}

// Le morceau qui commence en I, I avancé après lui ; nullopt en fin de motif.
std::optional<Morceau> LireMorceau(std::u16string_view Motif, std::size_t& I) {
    if (I >= Motif.size()) return std::nullopt;
    Morceau M;
    if (EstLettreDeMotif(Motif[I])) {
        M.Champ = Motif[I];
        while (I < Motif.size() && Motif[I] == M.Champ) ++I;
        return M;
    }
    bool EntreGuillemets = false;
    while (I < Motif.size() && (EntreGuillemets || !EstLettreDeMotif(Motif[I]))) {
        if (Motif[I] != u'\'') {
            M.Texte += Motif[I++];
        } else if (I + 1 < Motif.size() && Motif[I + 1] == u'\'') {
            M.Texte += u'\'';  // '' vaut une apostrophe
            I += 2;
        } else {
            EntreGuillemets = !EntreGuillemets;
            ++I;
        }
    }
    return M;
}

// Les marques de sens d'écriture (U+200E, U+200F, U+061C...) que certaines locales glissent
// près du séparateur sont invisibles : elles ne séparent rien.
icu::UnicodeString SansFormatage(const icu::UnicodeString& Texte) {
    icu::UnicodeString Visible;
    for (int32_t I = 0; I < Texte.length(); I = Texte.moveIndex32(I, 1)) {
        const UChar32 C = Texte.char32At(I);
        if (u_charType(C) != U_FORMAT_CHAR) Visible.append(C);
    }
    return Visible;
}

// Le littéral entre le premier champ de Premiers et le champ qui le suit, s'il est de Seconds.
std::optional<icu::UnicodeString> LitteralEntreChamps(std::u16string_view Motif,
                                                      std::u16string_view Premiers,
                                                      std::u16string_view Seconds) {
    std::size_t I = 0;
    std::optional<Morceau> M = LireMorceau(Motif, I);
    while (M && !EstChampParmi(M, Premiers)) M = LireMorceau(Motif, I);
    if (!M) return std::nullopt;
    icu::UnicodeString Texte;
    M = LireMorceau(Motif, I);
    if (M && M->Champ == 0) {
        Texte = M->Texte;
        M = LireMorceau(Motif, I);
    }
    if (!EstChampParmi(M, Seconds)) return std::nullopt;
    return SansFormatage(Texte);
}

// C, POSIX ou rien : les réglages américains, comme le poste sans locale de l'ancien système.
std::string LocaleIcuDepuisNom(const std::string& Nom) {
    const std::string LanguePays = LangueEtPays(Nom);
    return LanguePays.empty() ? "en_US_POSIX" : LanguePays;
}

SeparateurLu SeparateurDeLocale(const icu::Locale& Locale, GenreDeMotif Genre) {
    std::unique_ptr<icu::DateFormat> Format(
        Genre == GenreDeMotif::Date
            ? icu::DateFormat::createDateInstance(icu::DateFormat::kShort, Locale)
            : icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, Locale));
    auto* Simple = dynamic_cast<icu::SimpleDateFormat*>(Format.get());
    if (!Simple) return std::nullopt;
    icu::UnicodeString Motif;
    Simple->toPattern(Motif);
    return SeparateurDuMotif(
        std::u16string_view(reinterpret_cast<const char16_t*>(Motif.getBuffer()),
                            static_cast<std::size_t>(Motif.length())),
        Genre);
}

}  // namespace

std::string NomLocaleHeure() { return NomLocaleUtilisateur("LC_TIME"); }

SeparateurLu SeparateurDuMotif(std::u16string_view Motif, GenreDeMotif Genre) {
    const bool PourDate = Genre == GenreDeMotif::Date;
    const std::optional<icu::UnicodeString> Texte = LitteralEntreChamps(
        Motif, PourDate ? ChampsDeDate : ChampsDHeure, PourDate ? ChampsDeDate : ChampsDeMinute);
    if (!Texte || Texte->countChar32() >= 3) return std::nullopt;
    std::string Separateur;
    Texte->tempSubString(0, Texte->moveIndex32(0, 1)).toUTF8String(Separateur);
    return Separateur;
}

ParametresFormat ParametresDeLocale(const std::string& NomLocale) {
    const icu::Locale Locale(LocaleIcuDepuisNom(NomLocale).c_str());
    ParametresFormat Parametres;
    if (Locale.isBogus() || !IcuConnaitLaLocale(Locale.getName())) return Parametres;
    Parametres.SeparateurDate =
        SeparateurDeLocale(Locale, GenreDeMotif::Date).value_or(Parametres.SeparateurDate);
    Parametres.SeparateurHeure =
        SeparateurDeLocale(Locale, GenreDeMotif::Heure).value_or(Parametres.SeparateurHeure);
    return Parametres;
}

}  // namespace catalogue
