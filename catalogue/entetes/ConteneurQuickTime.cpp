#include "catalogue/entetes/ConteneurQuickTime.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "catalogue/entetes/OctetsVerifies.h"
#include "catalogue/entetes/SourceOctets.h"

namespace catalogue {

namespace {

constexpr std::uint32_t Code(std::string_view Type) {
    std::uint32_t Valeur = 0;
    for (const char C : Type) Valeur = Valeur << 8 | static_cast<std::uint8_t>(C);
    return Valeur;
}

constexpr std::uint32_t Moov = Code("moov");
constexpr std::uint32_t Mvhd = Code("mvhd");
constexpr std::uint32_t Meta = Code("meta");
constexpr std::uint32_t Keys = Code("keys");
constexpr std::uint32_t Ilst = Code("ilst");
constexpr std::uint32_t Data = Code("data");
constexpr std::uint32_t Hdlr = Code("hdlr");
constexpr std::uint32_t Udta = Code("udta");
constexpr std::uint32_t Xmp_ = Code("XMP_");
constexpr std::uint32_t Date = Code("date");
constexpr std::uint32_t Uuid = Code("uuid");
// ©day : le © en Latin-1.
constexpr std::uint32_t Jour = 0xA9U << 24 | Code("day");

constexpr std::array<std::uint8_t, 16> UuidXmp = {0xbe, 0x7a, 0xcf, 0xcb, 0x97, 0xa9, 0x42, 0xe8,
                                                  0x9c, 0x71, 0x99, 0x94, 0x91, 0xe3, 0xaf, 0xac};
constexpr std::string_view CleApple = "com.apple.quicktime.creationdate";

// Boîtes vues par niveau au plus : un fichier fait de boîtes vides s'arrête là.
constexpr int BoitesParNiveau = 4096;
// Une valeur de date tient en bien moins ; une plus longue n'en est pas une.
constexpr std::size_t TexteMaximal = 256;
// keys se lit entier, et n'a que quelques clés.
constexpr std::size_t ClesMaximales = std::size_t{64} * 1024;

struct Boite {
    std::uint32_t Type = 0;
    std::size_t Contenu = 0;
    std::size_t Fin = 0;
    std::size_t Taille() const { return Fin - Contenu; }
};

// En-tête de la boîte en Position, qui doit finir avant Fin (SIZE_MAX : inconnue). Seuls
// ses 8 ou 16 premiers octets se lisent : mdat se saute sans être lu.
std::optional<Boite> LireBoite(SourceOctets& Source, std::size_t Position, std::size_t Fin) {
    if (!EstPlageDans(Fin, Position, 8)) return std::nullopt;
    const auto EnTete = Source.Obtenir(Position, 8);
    if (!EnTete) return std::nullopt;
    const OctetsVerifies Octets(*EnTete);
    std::uint64_t Taille = *Octets.Lire32(0);
    const std::uint32_t Type = *Octets.Lire32(4);
    std::size_t Longueur = 8;
    if (Taille == 1) {
        if (!EstPlageDans(Fin, Position, 16)) return std::nullopt;
        const auto Grande = Source.Obtenir(Position + 8, 8);
        if (!Grande) return std::nullopt;
        Taille = *OctetsVerifies(*Grande).Lire64(0);
        Longueur = 16;
    } else if (Taille == 0) {
        // Jusqu'à la fin de la parente : il faut la connaître.
        if (Fin == SIZE_MAX) return std::nullopt;
        Taille = Fin - Position;
    }
    if (Taille < Longueur || Taille > Fin - Position) return std::nullopt;
    return Boite{Type, Position + Longueur, Position + static_cast<std::size_t>(Taille)};
}

// Les boîtes filles de [Debut, Fin), tant que Visiter rend vrai.
template <typename Visiteur>
void ParcourirBoites(SourceOctets& Source, std::size_t Debut, std::size_t Fin, Visiteur&& Visiter) {
    std::size_t Position = Debut;
    for (int Vues = 0; Position < Fin && Vues < BoitesParNiveau; ++Vues) {
        const auto Fille = LireBoite(Source, Position, Fin);
        if (!Fille || !Visiter(*Fille)) return;
        Position = Fille->Fin;
    }
}

// Le contenu entier d'une boîte pas plus grande que Maximum.
std::optional<std::span<const std::uint8_t>> Contenu(SourceOctets& Source, const Boite& B,
                                                     std::size_t Maximum) {
    if (B.Taille() > Maximum) return std::nullopt;
    return Source.Obtenir(B.Contenu, B.Taille());
}

std::string EnTexte(std::span<const std::uint8_t> Octets) {
    std::string Texte(reinterpret_cast<const char*>(Octets.data()), Octets.size());
    while (!Texte.empty() && Texte.back() == '\0') Texte.pop_back();
    return Texte;
}

// creation_time : 32 bits en version 0, 64 en version 1, après version et drapeaux.
std::optional<std::string> LireMvhd(SourceOctets& Source, const Boite& B) {
    if (B.Taille() < 8) return std::nullopt;
    const auto Version = Source.Obtenir(B.Contenu, 1);
    if (!Version) return std::nullopt;
    const bool Longue = (*Version)[0] == 1;
    if (Longue && B.Taille() < 12) return std::nullopt;
    const auto Octets = Source.Obtenir(B.Contenu + 4, Longue ? 8 : 4);
    if (!Octets) return std::nullopt;
    const OctetsVerifies Lues(*Octets);
    const std::uint64_t Secondes = Longue ? *Lues.Lire64(0) : *Lues.Lire32(0);
    return std::to_string(Secondes);
}

// Valeur d'une boîte data (type, locale, puis la valeur) ; seules les valeurs texte UTF-8
// (type 1) comptent.
std::optional<std::string> LireData(SourceOctets& Source, const Boite& B) {
    if (B.Type != Data || B.Taille() < 8) return std::nullopt;
    const auto Octets = Contenu(Source, B, 8 + TexteMaximal);
    if (!Octets) return std::nullopt;
    const OctetsVerifies Lues(*Octets);
    if (*Lues.Lire32(0) != 1) return std::nullopt;
    return EnTexte(Lues.Suite(8));
}

// La première boîte data d'une entrée d'ilst.
std::optional<std::string> DataDeLEntree(SourceOctets& Source, const Boite& Entree) {
    std::optional<std::string> Valeur;
    ParcourirBoites(Source, Entree.Contenu, Entree.Fin, [&](const Boite& Fille) {
        if (Fille.Type != Data) return true;
        Valeur = LireData(Source, Fille);
        return false;
    });
    return Valeur;
}

// Le numéro (à partir de 1) de la clé d'Apple dans keys : version et drapeaux, nombre,
// puis chaque clé (taille, espace de noms, nom).
std::optional<std::uint32_t> NumeroDeLaCle(SourceOctets& Source, const Boite& B) {
    const auto Octets = Contenu(Source, B, ClesMaximales);
    if (!Octets) return std::nullopt;
    const OctetsVerifies Cles(*Octets);
    const auto Nombre = Cles.Lire32(4);
    if (!Nombre) return std::nullopt;
    std::size_t Position = 8;
    // Chaque clé prend au moins 8 octets : le nombre annoncé ne fait pas tourner plus.
    for (std::uint32_t I = 1; I <= *Nombre; ++I) {
        const auto Taille = Cles.Lire32(Position);
        if (!Taille || *Taille < 8 || !Cles.Plage(Position, *Taille)) return std::nullopt;
        const auto Nom = Cles.Plage(Position + 8, *Taille - 8);
        if (std::string_view(reinterpret_cast<const char*>(Nom->data()), Nom->size()) == CleApple)
            return I;
        Position += *Taille;
    }
    return std::nullopt;
}

// Une boîte meta : pleine (version et drapeaux) en ISOBMFF, sans eux chez QuickTime, où
// hdlr vient aussitôt.
std::size_t DebutDesFilles(SourceOctets& Source, const Boite& B) {
    const auto Type = B.Taille() >= 8 ? Source.Obtenir(B.Contenu + 4, 4) : std::nullopt;
    if (Type && OctetsVerifies(*Type).Lire32(0) == Hdlr) return B.Contenu;
    return B.Contenu + 4;
}

// moov/meta : keys désigne la clé d'Apple, ilst porte sa valeur sous son numéro.
void LireMetaCles(SourceOctets& Source, const Boite& B, ChampsDates& Champs) {
    std::optional<std::uint32_t> Numero;
    std::optional<Boite> Liste;
    const std::size_t Debut = DebutDesFilles(Source, B);
    if (Debut > B.Fin) return;
    ParcourirBoites(Source, Debut, B.Fin, [&](const Boite& Fille) {
        if (Fille.Type == Keys && !Numero) Numero = NumeroDeLaCle(Source, Fille);
        if (Fille.Type == Ilst && !Liste) Liste = Fille;
        return !(Numero && Liste);
    });
    if (!Numero || !Liste) return;
    ParcourirBoites(Source, Liste->Contenu, Liste->Fin, [&](const Boite& Entree) {
        if (Entree.Type != *Numero) return true;
        Champs.QuickTimeDateCreation = DataDeLEntree(Source, Entree);
        return false;
    });
}

// udta/meta/ilst/©day/data, comme iTunes l'écrit.
std::optional<std::string> JourDeLaListe(SourceOctets& Source, const Boite& B) {
    std::optional<std::string> Valeur;
    const std::size_t Debut = DebutDesFilles(Source, B);
    if (Debut > B.Fin) return Valeur;
    ParcourirBoites(Source, Debut, B.Fin, [&](const Boite& Fille) {
        if (Fille.Type != Ilst) return true;
        ParcourirBoites(Source, Fille.Contenu, Fille.Fin, [&](const Boite& Entree) {
            if (Entree.Type != Jour) return true;
            Valeur = DataDeLEntree(Source, Entree);
            return false;
        });
        return false;
    });
    return Valeur;
}

// ©day des données d'utilisateur : taille du texte et langue sur 2 octets chacune, puis le
// texte ; certains y mettent plutôt une boîte data.
std::optional<std::string> LireJour(SourceOctets& Source, const Boite& B) {
    const auto Octets = Contenu(Source, B, 4 + TexteMaximal);
    if (!Octets) return std::nullopt;
    const OctetsVerifies Lues(*Octets);
    if (Lues.Commence(4, "data")) return DataDeLEntree(Source, B);
    const auto Longueur = Lues.Lire16(0);
    if (!Longueur) return std::nullopt;
    const auto Texte = Lues.Plage(4, *Longueur);
    if (!Texte) return std::nullopt;
    return EnTexte(*Texte);
}

// Place d'un paquet XMP dans la source.
struct Place {
    std::size_t Debut = 0;
    std::size_t Longueur = 0;
};

// date, qu'écrivent les téléphones Android : le texte ISO 8601 seul, sans taille ni langue.
std::optional<std::string> LireDate(SourceOctets& Source, const Boite& B) {
    const auto Octets = Contenu(Source, B, TexteMaximal);
    if (!Octets) return std::nullopt;
    return EnTexte(*Octets);
}

// ©day, à défaut celui d'ilst, à défaut date : le même texte de date de l'utilisateur.
void LireUdta(SourceOctets& Source, const Boite& B, ChampsDates& Champs,
              std::optional<Place>& Xmp) {
    std::optional<std::string> JourListe, DateAndroid;
    ParcourirBoites(Source, B.Contenu, B.Fin, [&](const Boite& Fille) {
        if (Fille.Type == Date && !DateAndroid) DateAndroid = LireDate(Source, Fille);
        if (Fille.Type == Jour && !Champs.QuickTimeJour)
            Champs.QuickTimeJour = LireJour(Source, Fille);
        if (Fille.Type == Meta && !JourListe) JourListe = JourDeLaListe(Source, Fille);
        if (Fille.Type == Xmp_ && !Xmp) Xmp = Place{Fille.Contenu, Fille.Taille()};
        return true;
    });
    if (!Champs.QuickTimeJour) Champs.QuickTimeJour = JourListe;
    if (!Champs.QuickTimeJour) Champs.QuickTimeJour = DateAndroid;
}

void LireMoov(SourceOctets& Source, const Boite& B, ChampsDates& Champs,
              std::optional<Place>& Xmp) {
    bool MvhdVu = false, MetaVue = false, UdtaVue = false;
    ParcourirBoites(Source, B.Contenu, B.Fin, [&](const Boite& Fille) {
        if (Fille.Type == Mvhd && !MvhdVu) {
            MvhdVu = true;
            Champs.MvhdCreation = LireMvhd(Source, Fille);
        } else if (Fille.Type == Meta && !MetaVue) {
            MetaVue = true;
            LireMetaCles(Source, Fille, Champs);
        } else if (Fille.Type == Udta && !UdtaVue) {
            UdtaVue = true;
            LireUdta(Source, Fille, Champs, Xmp);
        }
        return true;
    });
}

bool EstUuidXmp(SourceOctets& Source, const Boite& B) {
    if (B.Type != Uuid || B.Taille() < UuidXmp.size()) return false;
    const auto Octets = Source.Obtenir(B.Contenu, UuidXmp.size());
    if (!Octets) return false;
    for (std::size_t I = 0; I < UuidXmp.size(); ++I)
        if ((*Octets)[I] != UuidXmp[I]) return false;
    return true;
}

}  // namespace

// Boîtes de premier niveau : moov, avant ou après mdat, qui se saute par sa taille, et la
// boîte uuid du XMP. Les chemins suivis sont fixés ici : la profondeur ne dépend pas du
// fichier, et seules les boîtes de dates se lisent, jamais les pistes.
EnTeteImage ParcourirQuickTime(SourceOctets& Source) {
    EnTeteImage EnTete;
    const std::size_t Fin = Source.Taille().value_or(SIZE_MAX);
    std::optional<Place> Xmp;
    bool MoovVu = false;
    ParcourirBoites(Source, 0, Fin, [&](const Boite& B) {
        if (B.Type == Moov && !MoovVu) {
            MoovVu = true;
            LireMoov(Source, B, EnTete.Champs, Xmp);
        } else if (!Xmp && EstUuidXmp(Source, B)) {
            Xmp = Place{B.Contenu + UuidXmp.size(), B.Taille() - UuidXmp.size()};
        }
        return !(MoovVu && Xmp);
    });
    // La vue n'est prise qu'à la fin : une lecture de plus pourrait déplacer les tampons.
    if (Xmp && Xmp->Longueur > 0)
        if (const auto Paquet = Source.Obtenir(Xmp->Debut, Xmp->Longueur))
            EnTete.PaquetXmp = *Paquet;
    return EnTete;
}

}  // namespace catalogue
