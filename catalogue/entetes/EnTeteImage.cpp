#include "catalogue/entetes/EnTeteImage.h"

#include "catalogue/entetes/Xmp.h"

namespace catalogue {

ChampsDates ChampsComplets(const EnTeteImage& EnTete) {
    ChampsDates Champs = EnTete.Champs;
    LirePaquetXmp(EnTete.PaquetXmp, Champs);
    return Champs;
}

}  // namespace catalogue
