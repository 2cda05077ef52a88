#include "catalogue/annexes/Takeout.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "catalogue/systeme/JeuDeCaracteres.h"

namespace catalogue {

namespace {

// Takeout ne garde que ces caractères de ce qui précède ".json".
constexpr std::size_t LongueurGardee = 46;
constexpr std::string_view Supplement = ".supplemental-metadata";
constexpr std::string_view FinJson = ".json";

std::string Joindre(std::string_view A, std::string_view B, std::string_view C = {}) {
    std::string Resultat;
    Resultat.reserve(A.size() + B.size() + C.size());
    Resultat.append(A).append(B).append(C);
    return Resultat;
}

// Les LongueurGardee premiers points de code ; en octets quand le texte n'est pas de l'UTF-8,
// faute de caractères à compter.
std::string_view Couper(std::string_view Texte) {
    if (!EstUtf8Valide(Texte)) return Texte.substr(0, LongueurGardee);
    std::size_t Caracteres = 0;
    for (std::size_t I = 0; I < Texte.size(); ++I) {
        const bool DebutDeCaractere = (static_cast<std::uint8_t>(Texte[I]) & 0xC0U) != 0x80U;
        if (!DebutDeCaractere) continue;
        if (Caracteres == LongueurGardee) return Texte.substr(0, I);
        ++Caracteres;
    }
    return Texte;
}

// NOM, le nom sans sa dernière extension ; rien sans extension (un point en tête, comme
// celui d'un fichier caché, n'en ouvre pas).
std::optional<std::string_view> SansExtension(std::string_view Nom) {
    const std::size_t Point = Nom.rfind('.');
    if (Point == std::string_view::npos || Point == 0) return std::nullopt;
    return Nom.substr(0, Point);
}

void Ajouter(std::vector<std::string>& Noms, std::string Nom,
             const std::vector<std::string>& Exclus = {}) {
    if (std::find(Noms.begin(), Noms.end(), Nom) != Noms.end()) return;
    if (std::find(Exclus.begin(), Exclus.end(), Nom) != Exclus.end()) return;
    Noms.push_back(std::move(Nom));
}

// Les noms d'un JSON qui n'est pas celui d'un doublon, entiers puis coupés.
std::vector<std::string> FormesOrdinaires(std::string_view Nom) {
    const std::optional<std::string_view> Base = SansExtension(Nom);
    std::vector<std::string> Noms;
    Ajouter(Noms, Joindre(Nom, Supplement, FinJson));
    Ajouter(Noms, Joindre(Nom, FinJson));
    if (Base) Ajouter(Noms, Joindre(*Base, FinJson));
    Ajouter(Noms, Joindre(Couper(Joindre(Nom, Supplement)), FinJson));
    Ajouter(Noms, Joindre(Couper(Nom), FinJson));
    if (Base) Ajouter(Noms, Joindre(Couper(*Base), FinJson));
    return Noms;
}

// NOM(N).EXT : le nom de l'original NOM.EXT et le compteur "(N)".
struct Doublon {
    std::string Original;
    std::string_view Compteur;
};

std::optional<Doublon> LireDoublon(std::string_view Nom) {
    const std::string_view Tige = SansExtension(Nom).value_or(Nom);
    const std::string_view Extension = Nom.substr(Tige.size());
    if (Tige.empty() || Tige.back() != ')') return std::nullopt;
    const std::size_t Ouvrante = Tige.rfind('(');
    // Un original au nom vide n'existe pas : "(1).jpg" est un nom ordinaire.
    if (Ouvrante == std::string_view::npos || Ouvrante == 0) return std::nullopt;
    const std::string_view Chiffres = Tige.substr(Ouvrante + 1, Tige.size() - Ouvrante - 2);
    if (Chiffres.empty() ||
        !std::all_of(Chiffres.begin(), Chiffres.end(), [](char C) { return C >= '0' && C <= '9'; }))
        return std::nullopt;
    return Doublon{Joindre(Tige.substr(0, Ouvrante), Extension), Tige.substr(Ouvrante)};
}

// Ce qui arrête la lecture d'un JSON bien avant la pile ou la mémoire.
constexpr int ProfondeurMax = 64;
constexpr std::size_t ChiffresMax = 19;

bool EstHorodatage(std::string_view Texte) {
    return !Texte.empty() && Texte.size() <= ChiffresMax &&
           std::all_of(Texte.begin(), Texte.end(), [](char C) { return C >= '0' && C <= '9'; });
}

// Suit photoTakenTime.timestamp sous la racine, évènement par évènement, sans arbre. Chaque
// fonction rend faux pour arrêter la lecture dès que la réponse ne peut plus être que rien.
class LecteurHorodatage {
  public:
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = nlohmann::json::string_t;
    using binary_t = nlohmann::json::binary_t;

    bool null() { return Scalaire(); }
    bool boolean(bool /*Valeur*/) { return Scalaire(); }
    bool number_integer(number_integer_t /*Valeur*/) { return Scalaire(); }
    bool number_unsigned(number_unsigned_t /*Valeur*/) { return Scalaire(); }
    bool number_float(number_float_t /*Valeur*/, const string_t& /*Texte*/) { return Scalaire(); }
    bool binary(binary_t& /*Valeur*/) { return false; }  // aucun dans un JSON texte

    bool string(string_t& Valeur) {
        if (Attendu == Attente::Horodatage) {
            Attendu = Attente::Rien;
            if (!EstHorodatage(Valeur)) return false;
            Trouve = Valeur;
            return true;
        }
        return Scalaire();
    }

    bool start_object(std::size_t /*Elements*/) {
        if (Attendu == Attente::Horodatage) return false;
        if (Attendu == Attente::PriseDeVue) DansPriseDeVue = true;
        Attendu = Attente::Rien;
        return Entrer();
    }

    bool start_array(std::size_t /*Elements*/) {
        if (Profondeur == 0 || Attendu != Attente::Rien) return false;
        return Entrer();
    }

    bool end_object() {
        --Profondeur;
        if (Profondeur == 1) DansPriseDeVue = false;
        return true;
    }

    bool end_array() {
        --Profondeur;
        return true;
    }

    bool key(string_t& Cle) {
        // Une clé en double rend la valeur ambiguë : aucune n'est prise.
        if (Profondeur == 1 && Cle == "photoTakenTime") {
            if (VuPriseDeVue) return false;
            VuPriseDeVue = true;
            Attendu = Attente::PriseDeVue;
        } else if (Profondeur == 2 && DansPriseDeVue && Cle == "timestamp") {
            if (VuHorodatage) return false;
            VuHorodatage = true;
            Attendu = Attente::Horodatage;
        }
        return true;
    }

    bool parse_error(std::size_t /*Position*/, const std::string& /*Jeton*/,
                     const nlohmann::detail::exception& /*Erreur*/) {
        return false;
    }

    const std::optional<std::string>& Horodatage() const { return Trouve; }

  private:
    enum class Attente { Rien, PriseDeVue, Horodatage };

    // Une racine qui n'est pas un objet, ou une valeur qui n'a pas la forme attendue.
    bool Scalaire() {
        const bool Accepte = Profondeur > 0 && Attendu == Attente::Rien;
        Attendu = Attente::Rien;
        return Accepte;
    }

    bool Entrer() { return ++Profondeur <= ProfondeurMax; }

    int Profondeur = 0;
    Attente Attendu = Attente::Rien;
    bool DansPriseDeVue = false;
    bool VuPriseDeVue = false;
    bool VuHorodatage = false;
    std::optional<std::string> Trouve;
};

}  // namespace

std::vector<std::string> NomsDuJsonTakeout(std::string_view NomImage) {
    if (NomImage.empty()) return {};
    const std::optional<Doublon> Double = LireDoublon(NomImage);
    if (!Double) return FormesOrdinaires(NomImage);
    // Ceux du doublon d'abord ; aucun de ceux de l'original, qui décrit une autre image.
    const std::vector<std::string> DeLOriginal = FormesOrdinaires(Double->Original);
    const std::string_view Compteur = Double->Compteur;
    std::vector<std::string> Noms;
    const std::string AvecSupplement = Joindre(Double->Original, Supplement);
    Ajouter(Noms, Joindre(AvecSupplement, Compteur, FinJson), DeLOriginal);
    Ajouter(Noms, Joindre(Double->Original, Compteur, FinJson), DeLOriginal);
    Ajouter(Noms, Joindre(Couper(AvecSupplement), Compteur, FinJson), DeLOriginal);
    Ajouter(Noms, Joindre(Couper(Double->Original), Compteur, FinJson), DeLOriginal);
    for (std::string& Nom : FormesOrdinaires(NomImage)) Ajouter(Noms, std::move(Nom), DeLOriginal);
    return Noms;
}

std::optional<std::string> HorodatageTakeout(std::string_view Json) {
    if (Json.empty() || Json.size() > TailleMaxTakeout) return std::nullopt;
    LecteurHorodatage Lecteur;
    if (!nlohmann::json::sax_parse(Json.data(), Json.data() + Json.size(), &Lecteur))
        return std::nullopt;
    return Lecteur.Horodatage();
}

}  // namespace catalogue
