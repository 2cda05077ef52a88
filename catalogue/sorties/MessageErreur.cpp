#include "catalogue/sorties/MessageErreur.h"

namespace catalogue {

std::string AppliquerRegleDuPoint(std::string Message) {
    // En UTF-8 le dernier octet d'un caractère non ASCII vaut au moins 0x80 :
    // comparer l'octet revient à comparer le caractère.
    if (!Message.empty() && static_cast<unsigned char>(Message.back()) > '.') Message += '.';
    return Message;
}

}  // namespace catalogue
