#include "catalogue/systeme/JeuDeCaracteres.h"

#include <langinfo.h>
#include <unicode/ucnv.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "catalogue/Exceptions.h"
#include "catalogue/systeme/LocaleUtilisateur.h"

namespace catalogue {

namespace {

constexpr const char* JeuSansLocale = "windows-1252";

struct LibererLocale {
    void operator()(std::remove_pointer_t<locale_t>* Locale) const { freelocale(Locale); }
};

// Jeu de la locale quand elle est installée sur la machine, sinon vide.
std::string JeuDeLocaleInstallee(const std::string& Nom) {
    const std::unique_ptr<std::remove_pointer_t<locale_t>, LibererLocale> Locale(
        newlocale(LC_CTYPE_MASK, Nom.c_str(), static_cast<locale_t>(nullptr)));
    if (!Locale) return {};
    const char* Jeu = nl_langinfo_l(CODESET, Locale.get());
    return Jeu != nullptr ? Jeu : "";
}

// "fr_FR.ISO-8859-15@euro" donne "ISO-8859-15" ; sans point, rien.
std::string SuffixeDuNom(std::string_view Nom) {
    Nom = Nom.substr(0, Nom.find('@'));
    const auto Point = Nom.find('.');
    if (Point == std::string_view::npos) return {};
    return std::string(Nom.substr(Point + 1));
}

struct FermerConvertisseur {
    void operator()(UConverter* Convertisseur) const { ucnv_close(Convertisseur); }
};
using Convertisseur = std::unique_ptr<UConverter, FermerConvertisseur>;

// Nul quand ICU ne connaît pas le jeu ; un nom vide ouvrirait le jeu par défaut d'ICU.
Convertisseur OuvrirConvertisseur(const std::string& Jeu) {
    if (Jeu.empty()) return nullptr;
    UErrorCode Erreur = U_ZERO_ERROR;
    Convertisseur Resultat(ucnv_open(Jeu.c_str(), &Erreur));
    if (U_FAILURE(Erreur)) return nullptr;
    return Resultat;
}

// Accumule des caractères UTF-16 et les convertit par blocs : la mémoire reste
// celle du texte d'entrée et des octets produits, sans copie UTF-16 entière.
class Encodeur {
  public:
    Encodeur(UConverter& Cible, std::string& Sortie) : Cible_(Cible), Sortie_(Sortie) {}

    void Ajouter(UChar32 Caractere) {
        if (Taille_ + 2 > Tampon_.size()) Convertir(false);
        U16_APPEND_UNSAFE(Tampon_.data(), Taille_, Caractere);
    }

    // Octets recopiés tels quels, après les caractères déjà reçus.
    void AjouterOctets(std::string_view Octets) {
        if (Taille_ > 0) Convertir(false);
        Sortie_.append(Octets);
    }

    void Terminer() { Convertir(true); }

  private:
    void Convertir(bool Fin) {
        const UChar* Source = Tampon_.data();
        const UChar* FinSource = Tampon_.data() + Taille_;
        std::array<char, 16384> Octets;
        for (;;) {
            char* Ecrit = Octets.data();
            UErrorCode Erreur = U_ZERO_ERROR;
            ucnv_fromUnicode(&Cible_, &Ecrit, Octets.data() + Octets.size(), &Source, FinSource,
                             nullptr, static_cast<UBool>(Fin), &Erreur);
            Sortie_.append(Octets.data(), static_cast<std::size_t>(Ecrit - Octets.data()));
            if (Erreur == U_BUFFER_OVERFLOW_ERROR) continue;
            if (U_FAILURE(Erreur))
                throw Exception(std::string("Conversion du texte CSV impossible : ") +
                                u_errorName(Erreur));
            break;
        }
        Taille_ = 0;
    }

    UConverter& Cible_;
    std::string& Sortie_;
    std::array<UChar, 8192> Tampon_;
    std::size_t Taille_ = 0;
};

}  // namespace

std::string ConvertirDepuisUtf8(std::string_view Texte, std::string_view Suite,
                                const std::string& Jeu) {
    const Convertisseur Cible = OuvrirConvertisseur(Jeu);
    if (!Cible) throw EArgumentException("Jeu de caractères inconnu : " + Jeu);
    // Fixé explicitement : certains convertisseurs d'ICU substituent 0x1A par défaut.
    UErrorCode Erreur = U_ZERO_ERROR;
    static constexpr std::array<UChar, 1> Substitut = {u'?'};
    ucnv_setSubstString(Cible.get(), Substitut.data(), 1, &Erreur);
    if (U_FAILURE(Erreur)) throw EArgumentException("Jeu de caractères sans \"?\" : " + Jeu);

    std::string Sortie;
    Sortie.reserve(Texte.size() + Suite.size());
    Encodeur Conversion(*Cible, Sortie);
    const auto* Octets = reinterpret_cast<const std::uint8_t*>(Texte.data());
    std::size_t Position = 0;
    while (Position < Texte.size()) {
        if (Octets[Position] < 0x80) {
            Conversion.Ajouter(Octets[Position++]);
            continue;
        }
        // Fenêtre d'au plus 4 octets : les index d'ICU sont sur 32 bits.
        const auto Longueur =
            static_cast<std::int32_t>(std::min<std::size_t>(Texte.size() - Position, 4));
        const std::uint8_t* Debut = Octets + Position;
        std::int32_t Lus = 0;
        UChar32 Caractere = 0;
        U8_NEXT(Debut, Lus, Longueur, Caractere);
        // Une séquence invalide est un nom de fichier dans un autre jeu (Latin-1 sous C) :
        // ses propres octets le redonnent, "?" le perdrait.
        if (Caractere < 0)
            Conversion.AjouterOctets(Texte.substr(Position, static_cast<std::size_t>(Lus)));
        else
            Conversion.Ajouter(Caractere);
        Position += static_cast<std::size_t>(Lus);
    }
    for (const char C : Suite) Conversion.Ajouter(static_cast<unsigned char>(C));
    Conversion.Terminer();
    return Sortie;
}

bool EstJeuUtf8(std::string_view Jeu) {
    std::string Compact;
    for (const char C : Jeu)
        if (C != '-' && C != '_') Compact += static_cast<char>(C | 0x20);
    return Compact == "utf8";
}

std::string JeuDeCaracteresUtilisateur() {
    const std::string Nom = NomLocaleUtilisateur("LC_CTYPE");
    if (Nom.empty() || Nom == "C" || Nom == "POSIX") return JeuSansLocale;
    std::string Jeu = JeuDeLocaleInstallee(Nom);
    // Locale non installée : le nom seul dit encore le jeu voulu.
    if (Jeu.empty()) Jeu = SuffixeDuNom(Nom);
    if (EstJeuUtf8(Jeu)) return "UTF-8";
    if (!OuvrirConvertisseur(Jeu)) return JeuSansLocale;
    return Jeu;
}

bool EstUtf8Valide(std::string_view Texte) {
    const auto* Octets = reinterpret_cast<const std::uint8_t*>(Texte.data());
    const auto Longueur = static_cast<std::int32_t>(Texte.size());
    for (std::int32_t I = 0; I < Longueur;) {
        // L'ASCII, presque tout d'un nom, sans décodage.
        if (Octets[I] < 0x80) {
            ++I;
            continue;
        }
        UChar32 Code = 0;
        U8_NEXT(Octets, I, Longueur, Code);
        if (Code < 0) return false;
    }
    return true;
}

}  // namespace catalogue
