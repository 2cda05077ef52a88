#include "catalogue/annexes/DateDansLeNom.h"

#include <array>
#include <cstddef>

#include "catalogue/dates/DateHeure.h"

namespace catalogue {

namespace {

// Les formes, chacune suivie depuis le début du nom (un texte ajouté devant n'est plus le nom
// que l'appareil a donné) ; la première qui convient donne la date. Dans un motif :
//   %Y année, %m mois, %d jour (quatre, deux et deux chiffres) ;
//   %H heure de 00 à 23, %M minutes, %S secondes (deux chiffres) ;
//   %I heure de 1 à 12 sur un ou deux chiffres (macOS n'écrit pas de zéro devant), avec %p ;
//   %p AM ou PM après une espace ou une espace fine insécable (U+202F, macOS récents) ;
//   %f millisecondes, trois chiffres collés aux secondes ;
//   %' apostrophe droite ou courbe (U+2019) ;
//   %N compteur de quatre chiffres (WhatsApp), qui n'est pas une date ;
//   %! ni AM ni PM ici, même coupés : l'heure lue sur 24 aurait été sur 12 (« 13.59.59 PM ») ;
// tout autre octet tel quel. Un motif sans heure donne un jour seul.
constexpr std::array<std::string_view, 13> Formes = {
    "IMG_%Y%m%d_%H%M%S",                       // appareils, Android
    "VID_%Y%m%d_%H%M%S",                       // appareils, Android
    "PXL_%Y%m%d_%H%M%S%f",                     // Pixel
    "%Y%m%d_%H%M%S",                           // Samsung
    "Screenshot_%Y%m%d-%H%M%S",                // Android
    "Capture d%'écran %Y-%m-%d à %H.%M.%S%!",  // macOS en français
    "Screenshot %Y-%m-%d at %I.%M.%S%p",       // macOS en anglais, 12 heures
    "Screenshot %Y-%m-%d at %H.%M.%S%!",       // macOS en anglais, 24 heures
    "Screen Shot %Y-%m-%d at %I.%M.%S%p",      // macOS d'avant Ventura, 12 heures
    "Screen Shot %Y-%m-%d at %H.%M.%S%!",      // macOS d'avant Ventura, 24 heures
    "PHOTO-%Y-%m-%d-%H-%M-%S",                 // exports WhatsApp d'iOS
    "IMG-%Y%m%d-WA%N",                         // WhatsApp : un jour seul
    "VID-%Y%m%d-WA%N",                         // ses vidéos
};

constexpr std::string_view EspaceFine = "\xE2\x80\xAF";
constexpr std::string_view ApostropheCourbe = "\xE2\x80\x99";

bool EstChiffre(char C) { return C >= '0' && C <= '9'; }

char EnMinuscule(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

struct Lecture {
    DateHeure Date{0, 0, 0, 0, 0, 0, 0};  // un jour seul est à minuit
    bool AvecHeure = false;
    bool AvecMillisecondes = false;
    bool DouzeHeures = false;
    bool ApresMidi = false;
};

// Le nom lu d'un bout à l'autre sans jamais passer sa fin. Les lettres des motifs se lisent
// comme écrites, ou toutes en minuscules : un outil qui met les noms en minuscules
// (img_20200131_235959.jpg) garde leur date ; une casse mêlée (Img_) n'est pas une forme.
class Curseur {
  public:
    Curseur(std::string_view Nom, bool Minuscules) : Nom_(Nom), Minuscules_(Minuscules) {}

    std::string_view Reste() const { return Nom_.substr(Position_); }

    bool Octet(char Attendu) {
        if (Position_ >= Nom_.size()) return false;
        const char Lettre = Minuscules_ ? EnMinuscule(Attendu) : Attendu;
        if (Nom_[Position_] != Lettre) return false;
        ++Position_;
        return true;
    }

    bool Texte(std::string_view Attendu) {
        const std::size_t Depart = Position_;
        for (const char C : Attendu)
            if (!Octet(C)) {
                Position_ = Depart;
                return false;
            }
        return true;
    }

    bool Chiffres(std::size_t Nombre, int& Valeur) {
        if (Nombre > Nom_.size() - Position_) return false;
        int Lu = 0;
        for (std::size_t I = 0; I < Nombre; ++I) {
            const char C = Nom_[Position_ + I];
            if (!EstChiffre(C)) return false;
            Lu = Lu * 10 + (C - '0');
        }
        Position_ += Nombre;
        Valeur = Lu;
        return true;
    }

    // Un ou deux chiffres, autant qu'il y en a.
    bool UnOuDeuxChiffres(int& Valeur) {
        if (!Chiffres(1, Valeur)) return false;
        int Second = 0;
        if (Chiffres(1, Second)) Valeur = Valeur * 10 + Second;
        return true;
    }

  private:
    std::string_view Nom_;
    std::size_t Position_ = 0;
    bool Minuscules_;
};

// AM ou PM avec l'espace qui le précède ; ApresMidi dit lequel.
bool LireMarque(Curseur& Lu, bool& ApresMidi) {
    if (!Lu.Octet(' ') && !Lu.Texte(EspaceFine)) return false;
    if (Lu.Texte("AM")) {
        ApresMidi = false;
        return true;
    }
    ApresMidi = true;
    return Lu.Texte("PM");
}

// Ce qui suit une heure peut-il être un AM ou un PM, en toute casse, entier ou coupé ?
bool PeutEtreUneMarque(std::string_view Reste) {
    if (!Reste.empty() && Reste.size() < EspaceFine.size() && EspaceFine.starts_with(Reste))
        return true;  // l'espace fine coupée
    bool Espace = false;
    for (const std::string_view Separateur : {std::string_view(" "), EspaceFine})
        if (Reste.starts_with(Separateur)) {
            Reste.remove_prefix(Separateur.size());
            Espace = true;
            break;
        }
    if (Reste.empty()) return Espace;
    const char Lettre = EnMinuscule(Reste.front());
    if (Lettre != 'a' && Lettre != 'p') return false;
    return Reste.size() == 1 || EnMinuscule(Reste[1]) == 'm';
}

// Un élément du motif, %X ou un octet.
bool LireElement(Curseur& Lu, char Element, Lecture& Resultat) {
    DateHeure& D = Resultat.Date;
    int Compteur = 0;
    switch (Element) {
        case 'Y':
            return Lu.Chiffres(4, D.Annee);
        case 'm':
            return Lu.Chiffres(2, D.Mois);
        case 'd':
            return Lu.Chiffres(2, D.Jour);
        case 'H':
            Resultat.AvecHeure = true;
            return Lu.Chiffres(2, D.Heure);
        case 'I':
            Resultat.AvecHeure = Resultat.DouzeHeures = true;
            return Lu.UnOuDeuxChiffres(D.Heure);
        case 'M':
            return Lu.Chiffres(2, D.Minute);
        case 'S':
            return Lu.Chiffres(2, D.Seconde);
        case 'f':
            Resultat.AvecMillisecondes = true;
            return Lu.Chiffres(3, D.Milliseconde);
        case 'p':
            return LireMarque(Lu, Resultat.ApresMidi);
        case '\'':
            return Lu.Octet('\'') || Lu.Texte(ApostropheCourbe);
        case 'N':
            return Lu.Chiffres(4, Compteur);
        case '!':
            return !PeutEtreUneMarque(Lu.Reste());
        default:
            return false;  // un motif mal écrit ne reconnaît rien
    }
}

std::optional<Lecture> SuivreForme(std::string_view Motif, std::string_view Nom, bool Minuscules) {
    Curseur Lu(Nom, Minuscules);
    Lecture Resultat;
    for (std::size_t I = 0; I < Motif.size(); ++I) {
        const bool Ok = Motif[I] == '%' && I + 1 < Motif.size()
                            ? LireElement(Lu, Motif[++I], Resultat)
                            : Lu.Octet(Motif[I]);
        if (!Ok) return std::nullopt;
    }
    // Un chiffre de plus ferait de la date une part d'un nombre plus long.
    const std::string_view Reste = Lu.Reste();
    if (!Reste.empty() && EstChiffre(Reste.front())) return std::nullopt;
    return Resultat;
}

// L'heure sur 12 ramenée sur 24 : 12 AM est minuit, 12 PM midi ; 0 ou 13 ne sont pas des
// heures sur 12.
bool RamenerSur24(Lecture& Lu) {
    if (!Lu.DouzeHeures) return true;
    int& Heure = Lu.Date.Heure;
    if (Heure < 1 || Heure > 12) return false;
    Heure = Heure % 12 + (Lu.ApresMidi ? 12 : 0);
    return true;
}

std::string Iso(const Lecture& Lu) {
    std::string Texte;
    AjouterDateIso(Texte, Lu.Date,
                   !Lu.AvecHeure          ? PrecisionIso::Jour
                   : Lu.AvecMillisecondes ? PrecisionIso::Milliseconde
                                          : PrecisionIso::Seconde);
    return Texte;
}

}  // namespace

std::optional<DateDuNom> DateDansLeNom(std::string_view Nom, int AnneeMax) {
    for (const std::string_view Motif : Formes)
        for (const bool Minuscules : {false, true}) {
            auto Lu = SuivreForme(Motif, Nom, Minuscules);
            // Une forme dont les nombres ne font pas une date laisse essayer la suivante.
            if (!Lu || !RamenerSur24(*Lu) || Lu->Date.Annee < 1970 || Lu->Date.Annee > AnneeMax ||
                !EstDateHeureValide(Lu->Date))
                continue;
            return DateDuNom{Iso(*Lu), !Lu->AvecHeure};
        }
    return std::nullopt;
}

}  // namespace catalogue
