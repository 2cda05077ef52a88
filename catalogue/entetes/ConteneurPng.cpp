#include "catalogue/entetes/ConteneurPng.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include "catalogue/entetes/Exif.h"
#include "catalogue/entetes/Iptc.h"
#include "catalogue/entetes/OctetsVerifies.h"
#include "catalogue/entetes/SourceOctets.h"

namespace catalogue {

namespace {

constexpr std::string_view SignaturePng{"\x89PNG\r\n\x1A\n", 8};
constexpr std::string_view MotCleXmp{"XML:com.adobe.xmp\0", 18};

// Fin du fichier lue d'abord quand les métadonnées suivent l'image, doublée tant que la
// suite des morceaux n'y remonte pas jusqu'à un IDAT.
constexpr std::size_t FenetreDeFin = std::size_t{16} * 1024;

// Un IDAT plus long n'est pas couvert par la première fenêtre de fin : c'est d'ordinaire le
// seul, que sa longueur fait sauter d'un coup.
constexpr std::size_t IdatCouvert = std::size_t{256} * 1024;

// Un mot-clé de texte fait au plus 79 octets, suivis d'un NUL.
constexpr std::size_t MotCleMaximal = 80;

// Flux zlib d'inflation, rendu à la sortie de portée.
class Inflation {
  public:
    Inflation() { Pret_ = inflateInit(&Flux_) == Z_OK; }
    ~Inflation() {
        if (Pret_) inflateEnd(&Flux_);
    }
    Inflation(const Inflation&) = delete;
    Inflation& operator=(const Inflation&) = delete;

    // Tout Entree décompressé dans Sortie ; faux pour un flux tronqué, corrompu ou plus
    // grand que le plafond.
    bool Decompresser(std::span<const std::uint8_t> Entree, std::vector<std::uint8_t>& Sortie) {
        if (!Pret_) return false;
        Sortie.clear();
        Flux_.next_in = Entree.data();
        std::size_t Restant = Entree.size();
        std::size_t Produit = 0;
        for (;;) {
            if (!AgrandirSortieDecompressee(Sortie, Produit)) return false;
            const auto EntreeLot = static_cast<uInt>(std::min<std::size_t>(Restant, UINT32_MAX));
            const auto SortieLot =
                static_cast<uInt>(std::min<std::size_t>(Sortie.size() - Produit, UINT32_MAX));
            Flux_.avail_in = EntreeLot;
            Flux_.next_out = Sortie.data() + Produit;
            Flux_.avail_out = SortieLot;
            const int Code = inflate(&Flux_, Z_NO_FLUSH);
            Restant -= EntreeLot - Flux_.avail_in;
            Produit += SortieLot - Flux_.avail_out;
            if (Code == Z_STREAM_END) {
                Sortie.resize(Produit);
                return true;
            }
            // Sans progrès possible (entrée épuisée) ou sur erreur, le flux est inutilisable.
            if (Code != Z_OK && Code != Z_BUF_ERROR) return false;
            if (Restant == 0 && Flux_.avail_out != 0) return false;
        }
    }

  private:
    z_stream Flux_{};
    bool Pret_ = false;
};

// Texte d'un iTXt : mot-clé NUL, drapeau de compression, méthode, langue NUL, mot-clé
// traduit NUL, texte. Copié ou décompressé dans Paquet ; faux quand il ne se lit pas.
bool LireTexteInternational(std::span<const std::uint8_t> Donnees,
                            std::vector<std::uint8_t>& Paquet) {
    const OctetsVerifies Octets(Donnees);
    const auto Compression = Octets.Lire8(MotCleXmp.size());
    const auto Methode = Octets.Lire8(MotCleXmp.size() + 1);
    if (!Compression || !Methode) return false;
    std::span<const std::uint8_t> Reste = Octets.Suite(MotCleXmp.size() + 2);
    for (int Champ = 0; Champ < 2; ++Champ) {
        const auto Nul = std::find(Reste.begin(), Reste.end(), std::uint8_t{0});
        if (Nul == Reste.end()) return false;
        Reste = Reste.subspan(static_cast<std::size_t>(Nul - Reste.begin()) + 1);
    }
    if (*Compression == 0) {
        Paquet.assign(Reste.begin(), Reste.end());
        return true;
    }
    // Seule méthode définie : zlib.
    if (*Compression != 1 || *Methode != 0) return false;
    Inflation Flux;
    return Flux.Decompresser(Reste, Paquet);
}

// Ce que porte un texte selon son mot-clé.
enum class Bloc { Exif, Iptc, Xmp };

struct TexteConnu {
    std::string_view MotCle;  // NUL compris
    Bloc Porte;
    bool Hexadecimal;  // profil écrit par ImageMagick
};

constexpr std::array<TexteConnu, 5> TextesConnus{{
    {MotCleXmp, Bloc::Xmp, false},
    {{"Raw profile type exif\0", 22}, Bloc::Exif, true},
    {{"Raw profile type APP1\0", 22}, Bloc::Exif, true},
    {{"Raw profile type iptc\0", 22}, Bloc::Iptc, true},
    {{"Raw profile type xmp\0", 21}, Bloc::Xmp, true},
}};

int ValeurHexa(std::uint8_t C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    return -1;
}

bool EstBlanc(std::uint8_t C) { return C == ' ' || C == '\n' || C == '\r' || C == '\t'; }

// Profil : "\n", nom, "\n", blancs, longueur en décimal, "\n", chiffres hexadécimaux coupés
// de blancs. La longueur annoncée n'est pas crue : les chiffres la donnent. Un dernier
// chiffre seul compte pour l'octet entier (comme exiftool). Faux sur un autre caractère.
bool DecoderProfil(std::span<const std::uint8_t> Texte, std::vector<std::uint8_t>& Octets) {
    Octets.clear();
    if (Texte.empty() || Texte[0] != '\n') return false;
    const auto FinNom = std::find(Texte.begin() + 1, Texte.end(), std::uint8_t{'\n'});
    auto Curseur = FinNom == Texte.end() ? Texte.end() : FinNom + 1;
    while (Curseur != Texte.end() && EstBlanc(*Curseur)) ++Curseur;
    const auto DebutLongueur = Curseur;
    while (Curseur != Texte.end() && *Curseur >= '0' && *Curseur <= '9') ++Curseur;
    if (Curseur == DebutLongueur || Curseur == Texte.end() || *Curseur != '\n') return false;
    // Au plus un octet pour deux chiffres lus : rien de plus n'est alloué.
    Octets.reserve(static_cast<std::size_t>(Texte.end() - Curseur) / 2 + 1);
    int Haut = -1;
    for (++Curseur; Curseur != Texte.end(); ++Curseur) {
        if (EstBlanc(*Curseur)) continue;
        const int Chiffre = ValeurHexa(*Curseur);
        if (Chiffre < 0) return false;
        if (Haut < 0) {
            Haut = Chiffre;
        } else {
            Octets.push_back(static_cast<std::uint8_t>(Haut << 4 | Chiffre));
            Haut = -1;
        }
    }
    if (Haut >= 0) Octets.push_back(static_cast<std::uint8_t>(Haut << 4));
    return true;
}

// Place de la dernière occurrence de Motif commençant avant Borne ; rien sans elle.
// memrchr cherche sa première lettre : les données compressées la font rarement revenir.
std::optional<std::size_t> DerniereOccurrence(std::span<const std::uint8_t> Octets,
                                              std::string_view Motif, std::size_t Borne) {
    const OctetsVerifies Bloc(Octets);
    Borne = std::min(Borne, Octets.size());
    while (Borne > 0) {
        const void* Trouve = memrchr(Octets.data(), Motif[0], Borne);
        if (Trouve == nullptr) return std::nullopt;
        const auto Place =
            static_cast<std::size_t>(static_cast<const std::uint8_t*>(Trouve) - Octets.data());
        if (Bloc.Commence(Place, Motif)) return Place;
        Borne = Place;
    }
    return std::nullopt;
}

// Les longueurs des morceaux mènent de Debut exactement à Fin.
bool MeneA(const OctetsVerifies& Octets, std::size_t Debut, std::size_t Fin) {
    while (Debut < Fin) {
        const std::size_t Longueur = *Octets.Lire32(Debut);
        if (!EstPlageDans(Fin, Debut + 12, Longueur)) return false;
        Debut += 12 + Longueur;
    }
    return Debut == Fin;
}

// Un « IDAT » lu dans des données compressées ne mène presque jamais à IEND ; quelques
// essais suffisent, et bornent le travail d'une fenêtre hostile.
constexpr int EssaisIdat = 16;

// Dans une fenêtre de la fin du fichier, le début du dernier IDAT dont les longueurs
// mènent, morceau après morceau, jusqu'au dernier IEND. Rien quand la fenêtre ne remonte
// pas jusqu'à lui (l'image ou les métadonnées la débordent).
std::optional<std::size_t> DernierIdat(std::span<const std::uint8_t> Fenetre) {
    const OctetsVerifies Octets(Fenetre);
    constexpr std::string_view FinPng{"\0\0\0\0IEND", 8};
    if (Fenetre.size() < 12) return std::nullopt;
    const std::size_t DerniereFin = Fenetre.size() - 12;
    const auto Fin = Octets.Commence(DerniereFin, FinPng)
                         ? std::optional<std::size_t>(DerniereFin)
                         : DerniereOccurrence(Fenetre, FinPng, DerniereFin + 1);
    if (!Fin) return std::nullopt;
    std::size_t Borne = *Fin;
    for (int Essai = 0; Essai < EssaisIdat; ++Essai) {
        const auto Type = DerniereOccurrence(Fenetre, "IDAT", Borne);
        if (!Type) return std::nullopt;
        if (*Type >= 4 && MeneA(Octets, *Type - 4, *Fin)) return *Type - 4;
        Borne = *Type;
    }
    return std::nullopt;
}

// Un parcours : les blocs déjà lus (le premier de chaque sorte compte) et ce qu'ils donnent.
class Parcours {
  public:
    Parcours(SourceOctets& Source, Lecture Mode) : Source_(Source), Mode_(Mode) {}

    // Morceaux depuis Position jusqu'à IEND ou la fin ; au premier IDAT quand ArretAIdat,
    // la place qui le suit.
    std::optional<std::size_t> Avancer(std::size_t Position, bool ArretAIdat);
    // Les morceaux après l'image, dont le premier suit l'IDAT en Suivant.
    void LireApresLImage(std::size_t Suivant);
    EnTeteImage EnTete;

  private:
    // Plus rien à lire : chaque sorte de bloc vue, ou la date déjà donnée par l'EXIF.
    bool Complet() const {
        return (ExifVu_ && IptcVu_ && XmpVu_) ||
               (Mode_ == Lecture::PourLaDate && ExifVu_ && DateChoisieParExif(EnTete.Champs));
    }
    bool& Vu(Bloc B) { return B == Bloc::Exif ? ExifVu_ : B == Bloc::Iptc ? IptcVu_ : XmpVu_; }
    // Faux quand les données du morceau manquent : le parcours s'arrête.
    bool LireMorceau(std::string_view Type, std::size_t Donnees, std::size_t Longueur);
    bool LireTexte(bool Compresse, std::size_t Donnees, std::size_t Longueur);
    void Recevoir(Bloc B, std::span<const std::uint8_t> Octets);

    SourceOctets& Source_;
    Lecture Mode_;
    std::size_t LongueurIdat_ = 0;  // du premier IDAT
    bool ExifVu_ = false;
    bool IptcVu_ = false;
    bool XmpVu_ = false;
    std::vector<std::uint8_t> Decompresse_;
    std::vector<std::uint8_t> Decode_;
};

std::optional<std::size_t> Parcours::Avancer(std::size_t Position, bool ArretAIdat) {
    // Chaque tour avance d'au moins 12 octets présents : la boucle est bornée par le fichier.
    while (!Complet()) {
        const auto EnTeteMorceau = Source_.Obtenir(Position, 8);
        if (!EnTeteMorceau) return std::nullopt;
        const OctetsVerifies Morceau(*EnTeteMorceau);
        const std::size_t Longueur = *Morceau.Lire32(0);
        const std::size_t Donnees = Position + 8;
        // Copié : la vue ne survit pas à la lecture des données.
        std::array<char, 4> Type{};
        std::copy(EnTeteMorceau->begin() + 4, EnTeteMorceau->end(), Type.begin());
        const std::string_view Nom(Type.data(), Type.size());
        if (Nom == "IEND") return std::nullopt;
        if (!EstPlageDans(SIZE_MAX, Donnees, Longueur) || SIZE_MAX - Donnees - Longueur < 4)
            return std::nullopt;
        const std::size_t Suivant = Donnees + Longueur + 4;
        if (Nom == "IDAT") {
            if (ArretAIdat) {
                LongueurIdat_ = Longueur;
                return Suivant;
            }
        } else if (!LireMorceau(Nom, Donnees, Longueur)) {
            return std::nullopt;
        }
        Position = Suivant;
    }
    return std::nullopt;
}

// Sauter l'image par les longueurs de ses IDAT ferait une lecture par IDAT (libpng les
// coupe tous les 8 Kio, ImageMagick tous les 32 : 400 pread() et 88 µs à chaud pour une photo
// de 11 Mio, contre moins de 5 µs pour lire la fin d'un coup). La suite des morceaux s'y
// retrouve depuis IEND. Quand la fin couvre tout ce qui suit le premier IDAT, elle se lit
// simplement dans l'ordre.
void Parcours::LireApresLImage(std::size_t Suivant) {
    const auto Taille = Source_.Taille();
    if (!Taille) {
        Avancer(Suivant, false);
        return;
    }
    // Un codeur coupe ses IDAT à la même taille, le dernier plus court : la première
    // fenêtre le couvre, avec de quoi loger les métadonnées qui le suivent.
    const std::size_t Idat = LongueurIdat_ <= IdatCouvert ? LongueurIdat_ + 12 : 0;
    for (std::size_t Fenetre = FenetreDeFin + Idat;; Fenetre *= 2) {
        if (Suivant >= *Taille || *Taille - Suivant <= Fenetre) {
            Avancer(Suivant, false);
            return;
        }
        const std::size_t Debut = *Taille - Fenetre;
        const auto Fin = Source_.Obtenir(Debut, Fenetre);
        if (!Fin) return;  // au-delà du budget
        if (const auto Dernier = DernierIdat(*Fin)) {
            Avancer(Debut + *Dernier, false);
            return;
        }
    }
}

bool Parcours::LireMorceau(std::string_view Type, std::size_t Donnees, std::size_t Longueur) {
    if (Type == "eXIf") {
        if (ExifVu_) return true;
        ExifVu_ = true;
        const auto Octets = Source_.Obtenir(Donnees, Longueur);
        if (!Octets) return false;
        LireBlocExif(*Octets, EnTete.Champs);
        return true;
    }
    if (Type == "tEXt" || Type == "zTXt") return LireTexte(Type == "zTXt", Donnees, Longueur);
    if (Type != "iTXt" || XmpVu_) return true;
    // Le mot-clé d'abord : un autre texte, si long soit-il, n'est pas lu.
    const auto MotCle = Source_.Obtenir(Donnees, std::min(Longueur, MotCleXmp.size()));
    if (!MotCle) return false;
    if (!OctetsVerifies(*MotCle).Commence(0, MotCleXmp)) return true;
    XmpVu_ = true;
    const auto Texte = Source_.Obtenir(Donnees, Longueur);
    if (!Texte) return false;
    // Copié : la vue ne survivrait pas à la lecture suivante.
    std::vector<std::uint8_t>& Paquet = Source_.Travail();
    if (LireTexteInternational(*Texte, Paquet))
        EnTete.PaquetXmp = Paquet;
    else
        Paquet.clear();
    return true;
}

// tEXt : mot-clé NUL, texte. zTXt : mot-clé NUL, méthode (0 : zlib), texte compressé.
bool Parcours::LireTexte(bool Compresse, std::size_t Donnees, std::size_t Longueur) {
    const auto Debut = Source_.Obtenir(Donnees, std::min(Longueur, MotCleMaximal));
    if (!Debut) return false;
    const OctetsVerifies MotCle(*Debut);
    const auto Connu =
        std::find_if(TextesConnus.begin(), TextesConnus.end(),
                     [&](const TexteConnu& T) { return MotCle.Commence(0, T.MotCle); });
    if (Connu == TextesConnus.end() || Vu(Connu->Porte)) return true;
    Vu(Connu->Porte) = true;
    const auto Octets = Source_.Obtenir(Donnees, Longueur);
    if (!Octets) return false;
    std::span<const std::uint8_t> Texte = OctetsVerifies(*Octets).Suite(Connu->MotCle.size());
    if (Compresse) {
        if (Texte.empty() || Texte[0] != 0) return true;
        Inflation Flux;
        if (!Flux.Decompresser(Texte.subspan(1), Decompresse_)) return true;
        Texte = Decompresse_;
    }
    if (!Connu->Hexadecimal) {
        Recevoir(Connu->Porte, Texte);
        return true;
    }
    // Un XMP décodé va droit au tampon prêté, qui le garde avec l'en-tête.
    std::vector<std::uint8_t>& Decode = Connu->Porte == Bloc::Xmp ? Source_.Travail() : Decode_;
    if (DecoderProfil(Texte, Decode)) {
        if (Connu->Porte == Bloc::Xmp)
            EnTete.PaquetXmp = Decode;
        else
            Recevoir(Connu->Porte, Decode);
    }
    return true;
}

void Parcours::Recevoir(Bloc B, std::span<const std::uint8_t> Octets) {
    switch (B) {
        case Bloc::Exif:
            LireBlocExif(Octets, EnTete.Champs);
            break;
        case Bloc::Iptc:
            // Jeux IPTC seuls, ou dans des ressources Photoshop (ce qu'écrit ImageMagick).
            if (!Octets.empty() && Octets[0] == 0x1C)
                LireJeuxIptc(Octets, EnTete.Champs);
            else
                LireRessourcesPhotoshop(Octets, EnTete.Champs);
            break;
        case Bloc::Xmp: {
            std::vector<std::uint8_t>& Paquet = Source_.Travail();
            Paquet.assign(Octets.begin(), Octets.end());
            EnTete.PaquetXmp = Paquet;
            break;
        }
    }
}

}  // namespace

// Signature, puis morceaux : longueur (4, grand-boutiste), type (4), données, CRC (4, non
// vérifié). Les métadonnées se lisent avant comme après l'image, qui n'est jamais lue.
EnTeteImage ParcourirPng(SourceOctets& Source, Lecture Mode) {
    const auto Signature = Source.Obtenir(0, SignaturePng.size());
    if (!Signature || !OctetsVerifies(*Signature).Commence(0, SignaturePng)) return {};
    Parcours Morceaux(Source, Mode);
    if (const auto Suivant = Morceaux.Avancer(SignaturePng.size(), true))
        Morceaux.LireApresLImage(*Suivant);
    return Morceaux.EnTete;
}

}  // namespace catalogue
