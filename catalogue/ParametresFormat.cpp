#include "catalogue/ParametresFormat.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

#include "catalogue/LocaleUtilisateur.h"

namespace catalogue {

namespace {

std::mutex AccesParametres;
ParametresFormat ParametresProcessus;

bool EstLettreDeMotif(char16_t C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }

// C, POSIX ou rien : les réglages américains, comme le poste sans locale de l'ancien système.
std::string LocaleIcuDepuisNom(const std::string& Nom) {
    const std::string LanguePays = LangueEtPays(Nom);
    return LanguePays.empty() ? "en_US_POSIX" : LanguePays;
}

std::string EnUtf8(const std::u16string& Texte) {
    std::string Resultat;
    icu::UnicodeString(Texte.data(), static_cast<int32_t>(Texte.size())).toUTF8String(Resultat);
    return Resultat;
}

// Séparateur du motif court de date ou d'heure d'une locale ; celui par défaut sinon.
std::string SeparateurDeLocale(const icu::Locale& Locale, bool PourDate, const char* ParDefaut) {
    std::unique_ptr<icu::DateFormat> Format(
        PourDate ? icu::DateFormat::createDateInstance(icu::DateFormat::kShort, Locale)
                 : icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, Locale));
    auto* Simple = dynamic_cast<icu::SimpleDateFormat*>(Format.get());
    if (!Simple) return ParDefaut;
    icu::UnicodeString Motif;
    Simple->toPattern(Motif);
    const SeparateurLu Lu = SeparateurDuMotif(
        std::u16string_view(reinterpret_cast<const char16_t*>(Motif.getBuffer()),
                            static_cast<std::size_t>(Motif.length())));
    return Lu.Lisible ? Lu.Texte : ParDefaut;
}

void AjouterDeuxChiffres(std::string& Texte, int Valeur) {
    Texte += static_cast<char>('0' + Valeur / 10 % 10);
    Texte += static_cast<char>('0' + Valeur % 10);
}

}  // namespace

ParametresFormat LireParametresFormat() {
    std::lock_guard Verrou(AccesParametres);
    return ParametresProcessus;
}

void DefinirParametresFormat(const ParametresFormat& Parametres) {
    std::lock_guard Verrou(AccesParametres);
    ParametresProcessus = Parametres;
}

std::string NomLocaleHeure() { return NomLocaleUtilisateur("LC_TIME"); }

SeparateurLu SeparateurDuMotif(std::u16string_view Motif) {
    // Le texte entre les deux premiers champs, guillemets retirés.
    std::size_t I = 0;
    bool EntreGuillemets = false;
    auto AvancerHorsChamp = [&] {
        while (I < Motif.size() && (EntreGuillemets || !EstLettreDeMotif(Motif[I]))) {
            if (Motif[I] == u'\'') EntreGuillemets = !EntreGuillemets;
            ++I;
        }
    };
    AvancerHorsChamp();
    if (I >= Motif.size()) return {};
    const char16_t Champ = Motif[I];
    while (I < Motif.size() && Motif[I] == Champ) ++I;
    std::u16string Texte;
    while (I < Motif.size() && (EntreGuillemets || !EstLettreDeMotif(Motif[I]))) {
        if (Motif[I] == u'\'') {
            // '' vaut une apostrophe.
            if (I + 1 < Motif.size() && Motif[I + 1] == u'\'') {
                Texte += u'\'';
                I += 2;
                continue;
            }
            EntreGuillemets = !EntreGuillemets;
        } else {
            Texte += Motif[I];
        }
        ++I;
    }
    if (I >= Motif.size()) return {};  // un seul champ
    if (Texte.size() >= 3) return {};
    SeparateurLu Lu;
    Lu.Lisible = true;
    if (!Texte.empty()) {
        // Le premier caractère seul, une paire de substitution comprise.
        const std::size_t Longueur = Texte.size() == 2 && (Texte[0] & 0xFC00) == 0xD800 ? 2 : 1;
        Lu.Texte = EnUtf8(Texte.substr(0, Longueur));
    }
    return Lu;
}

ParametresFormat ParametresDeLocale(const std::string& NomLocale) {
    const icu::Locale Locale(LocaleIcuDepuisNom(NomLocale).c_str());
    ParametresFormat Parametres;
    if (Locale.isBogus()) return Parametres;
    Parametres.SeparateurDate = SeparateurDeLocale(Locale, true, "/");
    Parametres.SeparateurHeure = SeparateurDeLocale(Locale, false, ":");
    return Parametres;
}

void RemplirParametresFormat() { DefinirParametresFormat(ParametresDeLocale(NomLocaleHeure())); }

std::string FormerDateCSV(const DateHeure& Date, const ParametresFormat& Parametres) {
    std::string Texte;
    Texte.reserve(16);
    AjouterDeuxChiffres(Texte, Date.Jour);
    Texte += Parametres.SeparateurDate;
    AjouterDeuxChiffres(Texte, Date.Mois);
    Texte += Parametres.SeparateurDate;
    AjouterDeuxChiffres(Texte, Date.Annee / 100);
    AjouterDeuxChiffres(Texte, Date.Annee % 100);
    return Texte;
}

std::string FormerHeureCSV(const DateHeure& Date, const ParametresFormat& Parametres) {
    std::string Texte;
    Texte.reserve(16);
    AjouterDeuxChiffres(Texte, Date.Heure);
    Texte += Parametres.SeparateurHeure;
    AjouterDeuxChiffres(Texte, Date.Minute);
    Texte += Parametres.SeparateurHeure;
    AjouterDeuxChiffres(Texte, Date.Seconde);
    return Texte;
}

}  // namespace catalogue
