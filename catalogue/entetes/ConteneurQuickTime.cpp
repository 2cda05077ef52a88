#include "catalogue/entetes/ConteneurQuickTime.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "catalogue/entetes/BoitesIsobmff.h"
#include "catalogue/entetes/OctetsVerifies.h"
#include "catalogue/entetes/SourceOctets.h"

namespace catalogue {

namespace {

constexpr std::uint32_t Moov = CodeBoite("moov");
constexpr std::uint32_t Mvhd = CodeBoite("mvhd");
constexpr std::uint32_t Meta = CodeBoite("meta");
constexpr std::uint32_t Keys = CodeBoite("keys");
constexpr std::uint32_t Ilst = CodeBoite("ilst");
constexpr std::uint32_t Data = CodeBoite("data");
constexpr std::uint32_t Hdlr = CodeBoite("hdlr");
constexpr std::uint32_t Udta = CodeBoite("udta");
constexpr std::uint32_t Xmp_ = CodeBoite("XMP_");
constexpr std::uint32_t Date = CodeBoite("date");
// ©day : le © en Latin-1.
constexpr std::uint32_t Jour = 0xA9U << 24 | CodeBoite("day");

constexpr std::string_view CleApple = "com.apple.quicktime.creationdate";

// Une valeur de date tient en bien moins ; une plus longue n'en est pas une.
constexpr std::size_t TexteMaximal = 256;
// keys se lit entier, et n'a que quelques clés.
constexpr std::size_t ClesMaximales = std::size_t{64} * 1024;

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

// date, qu'écrivent les téléphones Android : le texte ISO 8601 seul, sans taille ni langue.
std::optional<std::string> LireDate(SourceOctets& Source, const Boite& B) {
    const auto Octets = Contenu(Source, B, TexteMaximal);
    if (!Octets) return std::nullopt;
    return EnTexte(*Octets);
}

// ©day, à défaut celui d'ilst, à défaut date : le même texte de date de l'utilisateur.
void LireUdta(SourceOctets& Source, const Boite& B, ChampsDates& Champs,
              std::optional<PlacePaquet>& Xmp) {
    std::optional<std::string> JourListe, DateAndroid;
    ParcourirBoites(Source, B.Contenu, B.Fin, [&](const Boite& Fille) {
        if (Fille.Type == Date && !DateAndroid) DateAndroid = LireDate(Source, Fille);
        if (Fille.Type == Jour && !Champs.QuickTimeJour)
            Champs.QuickTimeJour = LireJour(Source, Fille);
        if (Fille.Type == Meta && !JourListe) JourListe = JourDeLaListe(Source, Fille);
        if (Fille.Type == Xmp_ && !Xmp) Xmp = PlacePaquet{Fille.Contenu, Fille.Taille()};
        return true;
    });
    if (!Champs.QuickTimeJour) Champs.QuickTimeJour = JourListe;
    if (!Champs.QuickTimeJour) Champs.QuickTimeJour = DateAndroid;
}

void LireMoov(SourceOctets& Source, const Boite& B, ChampsDates& Champs,
              std::optional<PlacePaquet>& Xmp) {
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

}  // namespace

// Boîtes de premier niveau : moov, avant ou après mdat, qui se saute par sa taille, et la
// boîte uuid du XMP. Les chemins suivis sont fixés ici : la profondeur ne dépend pas du
// fichier, et seules les boîtes de dates se lisent, jamais les pistes.
EnTeteImage ParcourirQuickTime(SourceOctets& Source) {
    EnTeteImage EnTete;
    const std::size_t Fin = Source.Taille().value_or(SIZE_MAX);
    std::optional<PlacePaquet> Xmp;
    bool MoovVu = false;
    ParcourirBoites(Source, 0, Fin, [&](const Boite& B) {
        if (B.Type == Moov && !MoovVu) {
            MoovVu = true;
            LireMoov(Source, B, EnTete.Champs, Xmp);
        } else if (!Xmp && EstUuid(Source, B, UuidXmp)) {
            Xmp = PlacePaquet{B.Contenu + UuidXmp.size(), B.Taille() - UuidXmp.size()};
        }
        return !(MoovVu && Xmp);
    });
    PrendrePaquetXmp(Source, Xmp, EnTete);
    return EnTete;
}

}  // namespace catalogue
