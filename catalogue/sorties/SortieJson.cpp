/*
 * Writes JSON Lines. For each folder, FormeJson builds the start of the object, with the folder
 * names, once. It then appends one object per image with name, date, time, ISO form, source
 * offset, source and extension. AjouterChaineJson escapes every text field, and a name or folder
 * name that is not valid UTF-8 also gets its raw bytes in hex beside it.
 */
#include "catalogue/sorties/SortieJson.h"

#include <unicode/utf8.h>

#include <array>
#include <cstdio>

#include "catalogue/systeme/JeuDeCaracteres.h"

namespace catalogue {

namespace {

constexpr std::string_view Chiffres = "0123456789abcdef";

// Writes two lowercase hex digits per byte, high nibble first, inside quotes: bytes 0xC3 0x28 give
// "c328".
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
    // The sign is taken before the absolute value, so -570 minutes gives "-09:30"; % 100 keeps the
    // hours to two digits.
    const int Absolu = Minutes < 0 ? -Minutes : Minutes;
    Texte += Minutes < 0 ? '-' : '+';
    AjouterChiffres(Texte, Absolu / 60 % 100, 2);
    Texte += ':';
    AjouterChiffres(Texte, Absolu % 60, 2);
}

// "2019-12-25T09:15:00.000", puis le décalage local quand la source a fixé l'instant.
void AjouterIso(std::string& Texte, const HeureLocale& Locale) {
    Texte += '"';
    AjouterDateIso(Texte, Locale.Date, PrecisionIso::Milliseconde);
    if (Locale.DecalageMinutes) AjouterDecalage(Texte, *Locale.DecalageMinutes);
    Texte += '"';
}

// L'extension du nom en minuscules, sans son point, en chaîne JSON ; vide sans extension.
void AjouterFormatDuNom(std::string& Texte, std::string_view Nom) {
    // rfind takes the last dot: "a.tar.GZ" gives "gz", "IMG" gives an empty string, and ".jpg"
    // gives "jpg".
    const std::size_t Point = Nom.rfind('.');
    const std::string_view Extension =
        Point == std::string_view::npos ? std::string_view() : Nom.substr(Point + 1);
    std::array<char, 16> Minuscules{};
    // An extension longer than the 16-byte buffer is written as it is, without lowering.
    if (Extension.size() > Minuscules.size()) {
        AjouterChaineJson(Texte, Extension);
        return;
    }
    for (std::size_t I = 0; I < Extension.size(); ++I) {
        const char C = Extension[I];
        // Only ASCII A to Z are lowered; all other bytes, including UTF-8 bytes, are kept.
        Minuscules[I] = C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
    }
    AjouterChaineJson(Texte, std::string_view(Minuscules.data(), Extension.size()));
}

}  // namespace

void AjouterChaineJson(std::string& Texte, std::string_view Valeur) {
    const auto* Octets = reinterpret_cast<const std::uint8_t*>(Valeur.data());
    const auto Longueur = static_cast<std::int32_t>(Valeur.size());
    Texte += '"';
    for (std::int32_t I = 0; I < Longueur;) {
        // Les suites d'ASCII sans rien à échapper, le plus souvent le nom entier, d'un coup.
        const std::int32_t Debut = I;
        while (I < Longueur && Octets[I] >= 0x20 && Octets[I] < 0x7F && Octets[I] != '"' &&
               Octets[I] != '\\')
            ++I;
        if (I > Debut) {
            Texte.append(Valeur.substr(static_cast<std::size_t>(Debut),
                                       static_cast<std::size_t>(I - Debut)));
            continue;
        }
        UChar32 Code = 0;
        // U8_NEXT sets Code negative for an ill-formed sequence, which becomes U+FFFD. A valid
        // code point that needs no escape, such as é, is copied as its original bytes from Debut
        // to I.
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

namespace {

// Le début de l'objet des images d'un dossier : "dossiers" (et leurs octets).
std::string DebutObjetDu(const DossierCatalogue& Dossier) {
    // Names are always written as JSON strings. The dossiers_octets array is added only when at
    // least one name is not valid UTF-8, and it then lists every name in hex.
    std::string Debut = "{\"dossiers\":[";
    bool TousValides = true;
    for (std::size_t I = 0; I < Dossier.Dossiers.size(); ++I) {
        if (I > 0) Debut += ',';
        AjouterChaineJson(Debut, Dossier.Dossiers[I].Texte);
        TousValides = TousValides && EstUtf8Valide(Dossier.Dossiers[I].Texte);
    }
    Debut += ']';
    if (TousValides) return Debut;
    Debut += ",\"dossiers_octets\":[";
    for (std::size_t I = 0; I < Dossier.Dossiers.size(); ++I) {
        if (I > 0) Debut += ',';
        AjouterHexadecimal(Debut, Dossier.Dossiers[I].Octets);
    }
    Debut += ']';
    return Debut;
}

void AjouterObjet(std::string& Texte, std::string_view DebutObjet, const ImageCataloguee& Image,
                  const ParametresFormat& Format) {
    Texte += DebutObjet;
    Texte += ",\"nom\":";
    AjouterChaineJson(Texte, Image.Nom.Texte);
    if (!EstUtf8Valide(Image.Nom.Texte)) {
        Texte += ",\"nom_octets\":";
        AjouterHexadecimal(Texte, Image.Nom.Octets);
    }
    const std::optional<HeureLocale> Locale =
        Image.Date ? EnHeureLocale(*Image.Date) : std::nullopt;
    Texte += ",\"date\":";
    AjouterChaineJson(Texte, Locale ? FormerDateCSV(Locale->Date, Format) : std::string());
    Texte += ",\"heure\":";
    AjouterChaineJson(Texte, Locale ? FormerHeureCSV(Locale->Date, Format) : std::string());
    Texte += ",\"iso\":";
    if (Locale)
        AjouterIso(Texte, *Locale);
    else
        Texte += "null";
    Texte += ",\"decalage_source\":";
    // decalage_source is the offset given by the source itself, written only for dates of the
    // AvecDecalage kind that have a local time.
    if (Locale && Image.Date->Genre == DateTrouvee::Forme::AvecDecalage) {
        Texte += '"';
        AjouterDecalage(Texte, Image.Date->DecalageMinutes);
        Texte += '"';
    } else {
        Texte += "null";
    }
    Texte += ",\"source\":";
    AjouterChaineJson(Texte, Locale ? TexteDeLOrigine(Image.Date->Origine) : std::string_view());
    Texte += ",\"format\":";
    // The extension is taken from the raw bytes of the name.
    AjouterFormatDuNom(Texte, Image.Nom.Octets);
    Texte += "}\n";
}

class FormeJson : public FormeDesImages {
  public:
    explicit FormeJson(const DebutDuParcours& Debut) : Format_(Debut.Format) {}

    void Former(const DossierCatalogue& Dossier, std::span<const ImageCataloguee> Images,
                std::string& Lignes) const override {
        // The folder part is built once and copied into each image's object.
        const std::string DebutObjet = DebutObjetDu(Dossier);
        for (const ImageCataloguee& Image : Images)
            AjouterObjet(Lignes, DebutObjet, Image, Format_);
    }

    std::size_t OctetsParImage() const override { return 192; }

  private:
    const ParametresFormat Format_;
};

}  // namespace

void SortieJson::Debut(const DebutDuParcours& Debut) {
    Forme_ = std::make_shared<const FormeJson>(Debut);
}

}  // namespace catalogue
