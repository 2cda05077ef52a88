#include "catalogue/entetes/ConteneurWebP.h"

#include <vector>

#include "catalogue/entetes/Exif.h"
#include "catalogue/entetes/OctetsVerifies.h"
#include "catalogue/entetes/SourceOctets.h"

namespace catalogue {

// En-tête RIFF : "RIFF", taille du reste (4, petit-boutiste), "WEBP" ; puis morceaux : code
// (4), taille (4, petit-boutiste), données, un octet de bourrage après une taille impaire.
// L'image se saute par sa taille sans être lue : EXIF et XMP la suivent d'ordinaire.
EnTeteImage ParcourirWebP(SourceOctets& Source) {
    EnTeteImage EnTete;
    const auto EnTeteRiff = Source.Obtenir(0, 12);
    if (!EnTeteRiff) return EnTete;
    const OctetsVerifies Riff(*EnTeteRiff, false);
    if (!Riff.Commence(0, "RIFF") || !Riff.Commence(8, "WEBP")) return EnTete;
    // La taille du RIFF n'est pas crue : des outils l'écrivent fausse, et la fin du fichier
    // borne de toute façon le parcours.
    bool ExifVu = false;
    bool XmpVu = false;
    std::size_t Position = 12;
    // Chaque tour avance d'au moins 8 octets présents : la boucle est bornée par le fichier.
    while (!ExifVu || !XmpVu) {
        const auto EnTeteMorceau = Source.Obtenir(Position, 8);
        if (!EnTeteMorceau) break;
        const OctetsVerifies Morceau(*EnTeteMorceau, false);
        const std::size_t Taille = *Morceau.Lire32(4);
        const std::size_t Donnees = Position + 8;
        if (Morceau.Commence(0, "EXIF") && !ExifVu) {
            ExifVu = true;
            const auto Bloc = Source.Obtenir(Donnees, Taille);
            if (!Bloc) break;
            LireBlocExif(*Bloc, EnTete.Champs);
        } else if (Morceau.Commence(0, "XMP ") && !XmpVu) {
            XmpVu = true;
            const auto Paquet = Source.Obtenir(Donnees, Taille);
            if (!Paquet) break;
            // Copié : la vue ne survivrait pas à la lecture suivante.
            std::vector<std::uint8_t>& Copie = Source.Travail();
            Copie.assign(Paquet->begin(), Paquet->end());
            EnTete.PaquetXmp = Copie;
        }
        Position = Donnees + Taille + (Taille & 1);
    }
    return EnTete;
}

}  // namespace catalogue
