#include "catalogue/sorties/SortieJson.h"

#include <unicode/utf8.h>

#include <array>
#include <cstdio>

namespace catalogue {

namespace {

constexpr std::string_view Chiffres = "0123456789abcdef";

void AjouterHexadecimal(std::string& Texte, std::string_view Octets) {
    Texte += '"';
    for (const char C : Octets) {
        const auto Octet = static_cast<unsigned char>(C);
        Texte += Chiffres[Octet >> 4];
        Texte += Chiffres[Octet & 0x0F];
    }
    Texte += '"';
}

void AjouterEchappement(std::string& Texte, UChar32 Code) {
    switch (Code) {
        case '"':
            Texte += "\\\"";
            return;
        case '\\':
            Texte += "\\\\";
            return;
        case '\n':
            Texte += "\\n";
            return;
        case '\r':
            Texte += "\\r";
            return;
        case '\t':
            Texte += "\\t";
            return;
        default:
            break;
    }
    std::array<char, 16> Tampon{};
    std::snprintf(Tampon.data(), Tampon.size(), "\\u%04x", static_cast<unsigned>(Code));
    Texte += Tampon.data();
}

// Ce qu'un lecteur ou un terminal pourrait prendre pour une commande : C0, DEL, C1, et les
// séparateurs de ligne et de paragraphe, que JavaScript ne prend pas dans une chaîne.
bool AEchapper(UChar32 Code) {
    return Code < 0x20 || Code == '"' || Code == '\\' || (Code >= 0x7F && Code <= 0x9F) ||
           Code == 0x2028 || Code == 0x2029;
}

// "+01:00", "-09:30".
void AjouterDecalage(std::string& Texte, int Minutes) {
    const int Absolu = Minutes < 0 ? -Minutes : Minutes;
    std::array<char, 16> Tampon{};
    std::snprintf(Tampon.data(), Tampon.size(), "%c%02d:%02d", Minutes < 0 ? '-' : '+', Absolu / 60,
                  Absolu % 60);
    Texte += Tampon.data();
}

// "2019-12-25T09:15:00.000", puis le décalage local quand la source a fixé l'instant.
void AjouterIso(std::string& Texte, const HeureLocale& Locale) {
    const DateHeure& D = Locale.Date;
    std::array<char, 64> Tampon{};
    std::snprintf(Tampon.data(), Tampon.size(), "%04d-%02d-%02dT%02d:%02d:%02d.%03d", D.Annee,
                  D.Mois, D.Jour, D.Heure, D.Minute, D.Seconde, D.Milliseconde);
    Texte += '"';
    Texte += Tampon.data();
    if (Locale.DecalageMinutes) AjouterDecalage(Texte, *Locale.DecalageMinutes);
    Texte += '"';
}

// L'extension du nom en minuscules, sans son point ; vide sans extension.
std::string FormatDuNom(std::string_view Nom) {
    const std::size_t Point = Nom.rfind('.');
    if (Point == std::string_view::npos) return {};
    std::string Extension(Nom.substr(Point + 1));
    for (char& C : Extension)
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    return Extension;
}

}  // namespace

bool EstUtf8Valide(std::string_view Texte) {
    const auto* Octets = reinterpret_cast<const std::uint8_t*>(Texte.data());
    const auto Longueur = static_cast<std::int32_t>(Texte.size());
    for (std::int32_t I = 0; I < Longueur;) {
        UChar32 Code = 0;
        U8_NEXT(Octets, I, Longueur, Code);
        if (Code < 0) return false;
    }
    return true;
}

void AjouterChaineJson(std::string& Texte, std::string_view Valeur) {
    const auto* Octets = reinterpret_cast<const std::uint8_t*>(Valeur.data());
    const auto Longueur = static_cast<std::int32_t>(Valeur.size());
    Texte += '"';
    for (std::int32_t I = 0; I < Longueur;) {
        const std::int32_t Debut = I;
        UChar32 Code = 0;
        U8_NEXT(Octets, I, Longueur, Code);
        if (Code < 0)
            Texte += "\xEF\xBF\xBD";
        else if (AEchapper(Code))
            AjouterEchappement(Texte, Code);
        else
            Texte.append(Valeur.substr(static_cast<std::size_t>(Debut),
                                       static_cast<std::size_t>(I - Debut)));
    }
    Texte += '"';
}

void SortieJson::Debut(const DebutDuParcours& Debut) { Format_ = Debut.Format; }

void SortieJson::Dossier(const DossierCatalogue& Dossier) {
    DebutObjet_ = "{\"dossiers\":[";
    bool TousValides = true;
    for (std::size_t I = 0; I < Dossier.Dossiers.size(); ++I) {
        if (I > 0) DebutObjet_ += ',';
        AjouterChaineJson(DebutObjet_, Dossier.Dossiers[I].Texte);
        TousValides = TousValides && EstUtf8Valide(Dossier.Dossiers[I].Texte);
    }
    DebutObjet_ += ']';
    if (TousValides) return;
    DebutObjet_ += ",\"dossiers_octets\":[";
    for (std::size_t I = 0; I < Dossier.Dossiers.size(); ++I) {
        if (I > 0) DebutObjet_ += ',';
        AjouterHexadecimal(DebutObjet_, Dossier.Dossiers[I].Octets);
    }
    DebutObjet_ += ']';
}

void SortieJson::Image(const ImageCataloguee& Image) {
    Texte_ += DebutObjet_;
    Texte_ += ",\"nom\":";
    AjouterChaineJson(Texte_, Image.Nom.Texte);
    if (!EstUtf8Valide(Image.Nom.Texte)) {
        Texte_ += ",\"nom_octets\":";
        AjouterHexadecimal(Texte_, Image.Nom.Octets);
    }
    const std::optional<HeureLocale> Locale =
        Image.Date ? EnHeureLocale(*Image.Date) : std::nullopt;
    Texte_ += ",\"date\":";
    AjouterChaineJson(Texte_, Locale ? FormerDateCSV(Locale->Date, Format_) : std::string());
    Texte_ += ",\"heure\":";
    AjouterChaineJson(Texte_, Locale ? FormerHeureCSV(Locale->Date, Format_) : std::string());
    Texte_ += ",\"iso\":";
    if (Locale)
        AjouterIso(Texte_, *Locale);
    else
        Texte_ += "null";
    Texte_ += ",\"decalage_source\":";
    if (Locale && Image.Date->Genre == DateTrouvee::Forme::AvecDecalage) {
        Texte_ += '"';
        AjouterDecalage(Texte_, Image.Date->DecalageMinutes);
        Texte_ += '"';
    } else {
        Texte_ += "null";
    }
    Texte_ += ",\"source\":";
    AjouterChaineJson(Texte_, Locale ? TexteDeLOrigine(Image.Date->Origine) : std::string_view());
    Texte_ += ",\"format\":";
    AjouterChaineJson(Texte_, FormatDuNom(Image.Nom.Octets));
    Texte_ += "}\n";
}

}  // namespace catalogue
