/*
 * Captures the XMP packet view once a header walk ends, and merges the packet's parsed values into
 * a copy of the EXIF and IPTC fields.
 */
#include "catalogue/entetes/EnTeteImage.h"

#include "catalogue/entetes/SourceOctets.h"
#include "catalogue/entetes/Xmp.h"

namespace catalogue {

void PrendrePaquetXmp(SourceOctets& Source, const std::optional<PlacePaquet>& Place,
                      EnTeteImage& EnTete) {
    // A missing or zero-size place, like a failed read, leaves PaquetXmp empty.
    if (!Place || Place->Taille == 0) return;
    if (const auto Paquet = Source.Obtenir(Place->Debut, Place->Taille)) EnTete.PaquetXmp = *Paquet;
}

ChampsDates ChampsComplets(const EnTeteImage& EnTete) {
    ChampsDates Champs = EnTete.Champs;
    LirePaquetXmp(EnTete.PaquetXmp, Champs);
    return Champs;
}

}  // namespace catalogue
