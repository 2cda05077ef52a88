#include "catalogue/Affichage.h"

namespace catalogue {

void AjouterNomAffichable(std::string& Texte, std::string_view Nom) {
    for (const char Octet : Nom) {
        const auto Code = static_cast<unsigned char>(Octet);
        // Un caractère de commande casserait le plan ou piloterait un terminal.
        if (Code < 0x20 || Code == 0x7F)
            Texte += "\xEF\xBF\xBD";
        else
            Texte += Octet;
    }
}

std::string NomAffichable(std::string_view Nom) {
    std::string Resultat;
    Resultat.reserve(Nom.size());
    AjouterNomAffichable(Resultat, Nom);
    return Resultat;
}

}  // namespace catalogue
