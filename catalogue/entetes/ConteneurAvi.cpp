#include "catalogue/entetes/ConteneurAvi.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "catalogue/entetes/OctetsVerifies.h"
#include "catalogue/entetes/SourceOctets.h"

namespace catalogue {

namespace {

// Listes dans les listes suivies au plus : hdrl, ses strl, et une de plus.
constexpr int ProfondeurMaximale = 3;
// Blocs vus par liste au plus.
constexpr int BlocsParListe = 4096;
// Un IDIT tient en quelques dizaines d'octets.
constexpr std::size_t TexteMaximal = 256;

struct Lus {
    ChampsDates& Champs;
    std::optional<PlacePaquet> Xmp;
};

// Blocs de [Debut, Fin) : code (4), taille (4, petit-boutiste), données, un octet de
// bourrage après une taille impaire. Les données de movi, l'image, se sautent sans être lues.
void ParcourirBlocs(SourceOctets& Source, std::size_t Debut, std::size_t Fin, int Profondeur,
                    Lus& Resultat) {
    std::size_t Position = Debut;
    for (int Vus = 0; Vus < BlocsParListe && EstPlageDans(Fin, Position, 8); ++Vus) {
        const auto EnTete = Source.Obtenir(Position, 8);
        if (!EnTete) return;
        const OctetsVerifies Bloc(*EnTete, false);
        const std::size_t Taille = *Bloc.Lire32(4);
        const std::size_t Donnees = Position + 8;
        if (!EstPlageDans(Fin, Donnees, Taille)) return;
        if (Bloc.Commence(0, "IDIT") && !Resultat.Champs.AviIdit && Taille <= TexteMaximal) {
            if (const auto Texte = Source.Obtenir(Donnees, Taille)) {
                std::string Valeur(reinterpret_cast<const char*>(Texte->data()), Texte->size());
                while (!Valeur.empty() && Valeur.back() == '\0') Valeur.pop_back();
                Resultat.Champs.AviIdit = std::move(Valeur);
            }
        } else if (Bloc.Commence(0, "_PMX") && !Resultat.Xmp) {
            Resultat.Xmp = PlacePaquet{Donnees, Taille};
        } else if (Bloc.Commence(0, "LIST") && Taille >= 4 && Profondeur < ProfondeurMaximale) {
            const auto Type = Source.Obtenir(Donnees, 4);
            if (!Type) return;
            if (!OctetsVerifies(*Type).Commence(0, "movi"))
                ParcourirBlocs(Source, Donnees + 4, Donnees + Taille, Profondeur + 1, Resultat);
        }
        if (Resultat.Champs.AviIdit && Resultat.Xmp) return;
        Position = Donnees + Taille + (Taille & 1);
    }
}

}  // namespace

// En-tête RIFF : "RIFF", taille (4, petit-boutiste), "AVI " ; IDIT est d'ordinaire dans la
// liste hdrl, le XMP dans un bloc _PMX après les images. La taille du RIFF n'est pas crue :
// la fin du fichier borne le parcours.
EnTeteImage ParcourirAvi(SourceOctets& Source) {
    EnTeteImage EnTete;
    const auto EnTeteRiff = Source.Obtenir(0, 12);
    if (!EnTeteRiff) return EnTete;
    const OctetsVerifies Riff(*EnTeteRiff, false);
    if (!Riff.Commence(0, "RIFF") || !Riff.Commence(8, "AVI ")) return EnTete;
    Lus Resultat{EnTete.Champs, std::nullopt};
    ParcourirBlocs(Source, 12, Source.Taille().value_or(SIZE_MAX), 0, Resultat);
    PrendrePaquetXmp(Source, Resultat.Xmp, EnTete);
    return EnTete;
}

}  // namespace catalogue
