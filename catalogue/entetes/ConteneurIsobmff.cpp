#include "catalogue/entetes/ConteneurIsobmff.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "catalogue/entetes/BoitesIsobmff.h"
#include "catalogue/entetes/Exif.h"
#include "catalogue/entetes/OctetsVerifies.h"
#include "catalogue/entetes/SourceOctets.h"

namespace catalogue {

namespace {

constexpr std::uint32_t Ftyp = CodeBoite("ftyp");
constexpr std::uint32_t Meta = CodeBoite("meta");
constexpr std::uint32_t Iinf = CodeBoite("iinf");
constexpr std::uint32_t Infe = CodeBoite("infe");
constexpr std::uint32_t Iloc = CodeBoite("iloc");
constexpr std::uint32_t Idat = CodeBoite("idat");
constexpr std::uint32_t Moov = CodeBoite("moov");
constexpr std::uint32_t Cmt2 = CodeBoite("CMT2");
constexpr std::uint32_t ElementExif = CodeBoite("Exif");
constexpr std::uint32_t ElementMime = CodeBoite("mime");

// Boîte de Canon où un CR3 range ses blocs TIFF.
constexpr IdentifiantUuid UuidCanon = {0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0,
                                       0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};

constexpr std::string_view TypeXmp = "application/rdf+xml";

// Deux éléments plus proches que cela se lisent d'une seule lecture.
constexpr std::size_t EcartVoisins = std::size_t{4} * 1024;

// Morceau d'un élément dans la source.
struct Etendue {
    std::size_t Debut = 0;
    std::size_t Longueur = 0;
};
using Etendues = std::vector<Etendue>;

// Entiers de 0, 1, 2, 4 ou 8 octets lus à la suite ; le premier échec est définitif.
class Curseur {
  public:
    explicit Curseur(std::span<const std::uint8_t> Octets) : Octets_(Octets) {}

    std::optional<std::uint64_t> Lire(std::size_t Taille) {
        if (!Valide_) return std::nullopt;
        std::optional<std::uint64_t> Valeur;
        switch (Taille) {
            case 0:
                Valeur = 0;
                break;
            case 1:
                Valeur = Octets_.Lire8(Position_);
                break;
            case 2:
                Valeur = Octets_.Lire16(Position_);
                break;
            case 4:
                Valeur = Octets_.Lire32(Position_);
                break;
            case 8:
                Valeur = Octets_.Lire64(Position_);
                break;
            default:
                break;
        }
        if (!Valeur) {
            Valide_ = false;
            return std::nullopt;
        }
        Position_ += Taille;
        return Valeur;
    }
    // Saute Nombre × Taille octets sans les lire.
    bool Sauter(std::uint64_t Nombre, std::size_t Taille) {
        const std::size_t Reste = Octets_.Taille() - Position_;
        if (Valide_ && (Taille == 0 || Nombre <= Reste / Taille))
            Position_ += static_cast<std::size_t>(Nombre) * Taille;
        else
            Valide_ = false;
        return Valide_;
    }

  private:
    OctetsVerifies Octets_;
    std::size_t Position_ = 0;
    bool Valide_ = true;
};

struct ElementsCherches {
    std::optional<std::uint32_t> Exif;
    std::optional<std::uint32_t> Xmp;
};

// Texte terminé par NUL (ou par la fin de la boîte) en Position, qui passe derrière.
std::string_view LireChaine(std::span<const std::uint8_t> Octets, std::size_t& Position) {
    const std::size_t Debut = std::min(Position, Octets.size());
    std::size_t Fin = Debut;
    while (Fin < Octets.size() && Octets[Fin] != 0) ++Fin;
    Position = Fin + 1;
    return {reinterpret_cast<const char*>(Octets.data()) + Debut, Fin - Debut};
}

// Une entrée infe des versions 2 et 3, les seules qui portent le type de l'élément.
void LireInfe(std::span<const std::uint8_t> Contenu, ElementsCherches& Cherches) {
    Curseur Lecture(Contenu);
    const auto VersionDrapeaux = Lecture.Lire(4);
    if (!VersionDrapeaux) return;
    const std::uint64_t Version = *VersionDrapeaux >> 24;
    if (Version != 2 && Version != 3) return;
    const auto Id = Lecture.Lire(Version == 2 ? 2 : 4);
    const bool Protection = Lecture.Lire(2).has_value();
    const auto Type = Lecture.Lire(4);
    if (!Id || !Protection || !Type) return;
    const auto Element = static_cast<std::uint32_t>(*Id);
    if (*Type == ElementExif && !Cherches.Exif) {
        Cherches.Exif = Element;
    } else if (*Type == ElementMime && !Cherches.Xmp) {
        std::size_t Position = 12 + (Version == 2 ? 0 : 2);
        LireChaine(Contenu, Position);  // nom de l'élément
        if (Position <= Contenu.size() && LireChaine(Contenu, Position) == TypeXmp)
            Cherches.Xmp = Element;
    }
}

ElementsCherches LireIinf(SourceOctets& Source, const Boite& B) {
    ElementsCherches Cherches;
    const auto EnTete = Source.Obtenir(B.Contenu, 1);
    if (!EnTete) return Cherches;
    // Version, drapeaux, nombre d'entrées : on compte plutôt les boîtes présentes.
    const std::size_t Entrees = B.Contenu + 4 + ((*EnTete)[0] == 0 ? 2 : 4);
    if (Entrees > B.Fin) return Cherches;
    ParcourirBoites(Source, Entrees, B.Fin, [&](const Boite& Fille) {
        if (Fille.Type == Infe)
            if (const auto Contenu = Source.Obtenir(Fille.Contenu, Fille.Taille()))
                LireInfe(*Contenu, Cherches);
        return !(Cherches.Exif && Cherches.Xmp);
    });
    return Cherches;
}

struct PlacesElements {
    Etendues Exif;
    Etendues Xmp;
};

bool EstTailleChamp(std::uint64_t Taille) { return Taille == 0 || Taille == 4 || Taille == 8; }

// Place dans la source d'une étendue ; rien pour ce qui n'est pas dans ce fichier.
std::optional<Etendue> PlaceEtendue(std::uint64_t Methode, std::uint64_t Base,
                                    std::uint64_t Decalage, std::uint64_t Longueur,
                                    const std::optional<Boite>& Donnees) {
    // Longueur 0 : « tout le fichier », jamais une métadonnée.
    if (Longueur == 0 || Decalage > UINT64_MAX - Base) return std::nullopt;
    const std::uint64_t Debut = Base + Decalage;
    if (Methode == 0) {
        if (Debut > SIZE_MAX || Longueur > SIZE_MAX - Debut) return std::nullopt;
        return Etendue{static_cast<std::size_t>(Debut), static_cast<std::size_t>(Longueur)};
    }
    // Méthode 1 : dans la boîte idat de la même meta.
    if (Methode != 1 || !Donnees || Debut > Donnees->Taille() ||
        Longueur > Donnees->Taille() - Debut)
        return std::nullopt;
    return Etendue{Donnees->Contenu + static_cast<std::size_t>(Debut),
                   static_cast<std::size_t>(Longueur)};
}

// Les étendues des éléments cherchés, versions 0 à 2 de iloc.
PlacesElements LireIloc(std::span<const std::uint8_t> Contenu, const ElementsCherches& Cherches,
                        const std::optional<Boite>& Donnees) {
    PlacesElements Places;
    Curseur Lecture(Contenu);
    const auto VersionDrapeaux = Lecture.Lire(4);
    const auto Tailles = Lecture.Lire(1);
    const auto TaillesBase = Lecture.Lire(1);
    if (!VersionDrapeaux || !Tailles || !TaillesBase) return Places;
    const std::uint64_t Version = *VersionDrapeaux >> 24;
    if (Version > 2) return Places;
    const std::uint64_t TailleDecalage = *Tailles >> 4, TailleLongueur = *Tailles & 0xF;
    const std::uint64_t TailleBase = *TaillesBase >> 4;
    const std::uint64_t TailleIndex = Version >= 1 ? *TaillesBase & 0xF : 0;
    if (!EstTailleChamp(TailleDecalage) || !EstTailleChamp(TailleLongueur) ||
        !EstTailleChamp(TailleBase) || !EstTailleChamp(TailleIndex))
        return Places;
    const auto TailleEtendue =
        static_cast<std::size_t>(TailleIndex + TailleDecalage + TailleLongueur);
    const std::size_t TailleId = Version < 2 ? 2 : 4;
    const auto Nombre = Lecture.Lire(TailleId);
    bool ExifVu = !Cherches.Exif, XmpVu = !Cherches.Xmp;
    // Chaque élément prend au moins 6 octets : un nombre annoncé démesuré s'arrête vite.
    for (std::uint64_t I = 0; Nombre && I < *Nombre && !(ExifVu && XmpVu); ++I) {
        const auto Id = Lecture.Lire(TailleId);
        const auto Methode = Version >= 1 ? Lecture.Lire(2) : std::optional<std::uint64_t>{0};
        const auto Reference = Lecture.Lire(2);
        const auto Base = Lecture.Lire(static_cast<std::size_t>(TailleBase));
        const auto NombreEtendues = Lecture.Lire(2);
        if (!Id || !Methode || !Reference || !Base || !NombreEtendues) break;
        Etendues* Cible = nullptr;
        if (!ExifVu && *Id == *Cherches.Exif) {
            Cible = &Places.Exif;
            ExifVu = true;
        } else if (!XmpVu && *Id == *Cherches.Xmp) {
            Cible = &Places.Xmp;
            XmpVu = true;
        }
        if (!Cible) {
            if (!Lecture.Sauter(*NombreEtendues, TailleEtendue)) break;
            continue;
        }
        // Seules les données de ce fichier (référence 0) se lisent.
        bool Lisible = *Reference == 0 && TailleLongueur != 0;
        if (!Lisible && !Lecture.Sauter(*NombreEtendues, TailleEtendue)) break;
        for (std::uint64_t E = 0; Lisible && E < *NombreEtendues; ++E) {
            const bool Index = Lecture.Lire(static_cast<std::size_t>(TailleIndex)).has_value();
            const auto Decalage = Lecture.Lire(static_cast<std::size_t>(TailleDecalage));
            const auto Longueur = Lecture.Lire(static_cast<std::size_t>(TailleLongueur));
            const auto Place =
                Index && Decalage && Longueur
                    ? PlaceEtendue(*Methode & 0xF, *Base, *Decalage, *Longueur, Donnees)
                    : std::nullopt;
            if (Place)
                Cible->push_back(*Place);
            else
                Lisible = false;
        }
        if (!Lisible) Cible->clear();
    }
    return Places;
}

// Les octets d'un élément : une vue pour une étendue, une copie dans Travail pour plusieurs.
std::optional<std::span<const std::uint8_t>> LireElement(SourceOctets& Source,
                                                         const Etendues& Morceaux) {
    if (Morceaux.empty()) return std::nullopt;
    if (Morceaux.size() == 1) return Source.Obtenir(Morceaux[0].Debut, Morceaux[0].Longueur);
    std::size_t Total = 0;
    for (const Etendue& E : Morceaux) {
        if (E.Longueur > BudgetLecture - Total) return std::nullopt;
        Total += E.Longueur;
    }
    std::vector<std::uint8_t>& Travail = Source.Travail();
    Travail.clear();
    for (const Etendue& E : Morceaux) {
        const auto Octets = Source.Obtenir(E.Debut, E.Longueur);
        if (!Octets) return std::nullopt;
        Travail.insert(Travail.end(), Octets->begin(), Octets->end());
    }
    return std::span<const std::uint8_t>(Travail);
}

// Exif et XMP voisins, hors du début déjà lu : une seule lecture pour les deux.
void LireEnsemble(SourceOctets& Source, const PlacesElements& Places) {
    if (Places.Exif.empty() || Places.Xmp.empty()) return;
    std::size_t Debut = SIZE_MAX, Fin = 0, Total = 0;
    for (const Etendues* Morceaux : {&Places.Exif, &Places.Xmp})
        for (const Etendue& E : *Morceaux) {
            Debut = std::min(Debut, E.Debut);
            Fin = std::max(Fin, E.Debut + E.Longueur);
            Total += std::min(E.Longueur, BudgetLecture);
        }
    if (Fin - Debut <= Total + EcartVoisins) Source.Obtenir(Debut, Fin - Debut);
}

// Boîte meta d'une image HEIF : l'élément Exif est lu, la place du XMP rendue.
Etendues LireMeta(SourceOctets& Source, const Boite& B, ChampsDates& Champs) {
    // Boîte pleine : version et drapeaux avant les filles.
    if (B.Taille() < 4) return {};
    std::optional<Boite> Infos, Places, Donnees;
    ParcourirBoites(Source, B.Contenu + 4, B.Fin, [&](const Boite& Fille) {
        if (Fille.Type == Iinf && !Infos) Infos = Fille;
        if (Fille.Type == Iloc && !Places) Places = Fille;
        if (Fille.Type == Idat && !Donnees) Donnees = Fille;
        return true;
    });
    if (!Infos || !Places) return {};
    const ElementsCherches Cherches = LireIinf(Source, *Infos);
    if (!Cherches.Exif && !Cherches.Xmp) return {};
    const auto Table = Source.Obtenir(Places->Contenu, Places->Taille());
    if (!Table) return {};
    PlacesElements Elements = LireIloc(*Table, Cherches, Donnees);
    LireEnsemble(Source, Elements);
    if (const auto Exif = LireElement(Source, Elements.Exif)) LireDonneesExif(*Exif, Champs);
    return std::move(Elements.Xmp);
}

// moov d'un CR3 : CMT2, dans la boîte de Canon, est un bloc TIFF dont le premier IFD est
// l'IFD Exif.
void LireMoov(SourceOctets& Source, const Boite& B, ChampsDates& Champs) {
    ParcourirBoites(Source, B.Contenu, B.Fin, [&](const Boite& Fille) {
        if (!EstUuid(Source, Fille, UuidCanon)) return true;
        ParcourirBoites(Source, Fille.Contenu + UuidCanon.size(), Fille.Fin,
                        [&](const Boite& Canon) {
                            if (Canon.Type != Cmt2) return true;
                            if (const auto Tiff = Source.Obtenir(Canon.Contenu, Canon.Taille()))
                                LireBlocIfdExif(*Tiff, Champs);
                            return false;
                        });
        return false;
    });
}

}  // namespace

// Boîtes de premier niveau après ftyp : meta (HEIF, AVIF), ou moov et la boîte uuid du XMP
// (CR3). Seules les boîtes et les éléments de métadonnées sont lus, jamais l'image : la
// profondeur est celle de ces chemins, fixée ici, quoi que le fichier imbrique.
EnTeteImage ParcourirIsobmff(SourceOctets& Source) {
    EnTeteImage EnTete;
    const std::size_t Fin = Source.Taille().value_or(SIZE_MAX);
    const auto Premiere = LireBoite(Source, 0, Fin);
    if (!Premiere || Premiere->Type != Ftyp) return EnTete;
    Etendues Xmp;
    bool MetaVue = false, MoovVu = false, XmpVu = false;
    ParcourirBoites(Source, Premiere->Fin, Fin, [&](const Boite& B) {
        if (B.Type == Meta && !MetaVue) {
            MetaVue = true;
            Xmp = LireMeta(Source, B, EnTete.Champs);
            XmpVu = !Xmp.empty();
        } else if (B.Type == Moov && !MoovVu) {
            MoovVu = true;
            LireMoov(Source, B, EnTete.Champs);
        } else if (!XmpVu && EstUuid(Source, B, UuidXmp)) {
            XmpVu = true;
            Xmp = {{B.Contenu + UuidXmp.size(), B.Taille() - UuidXmp.size()}};
        }
        // Tout ce qu'une image HEIF décrit est dans meta.
        return !MetaVue && !(MoovVu && XmpVu);
    });
    // La vue n'est prise qu'à la fin : une lecture de plus pourrait déplacer les tampons.
    if (const auto Paquet = LireElement(Source, Xmp)) EnTete.PaquetXmp = *Paquet;
    return EnTete;
}

}  // namespace catalogue
