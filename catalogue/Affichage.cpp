#include "catalogue/Affichage.h"

namespace catalogue {

std::string NomAffichable(std::string_view Nom) {
    std::string Resultat;
    Resultat.reserve(Nom.size());
    for (const char Octet : Nom) {
        const auto Code = static_cast<unsigned char>(Octet);
        // Un caractère de commande casserait le plan ou piloterait un terminal.
        if (Code < 0x20 || Code == 0x7F)
            Resultat += "\xEF\xBF\xBD";
        else
            Resultat += Octet;
    }
    return Resultat;
}

}  // namespace catalogue
