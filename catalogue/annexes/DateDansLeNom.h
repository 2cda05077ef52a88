// Une date écrite dans le nom d'un fichier par les appareils, téléphones et systèmes
// courants (IMG_20200131_235959, Screenshot_…, Capture d'écran …, WhatsApp…) : une seule
// table de formes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace catalogue {

struct DateDuNom {
    // "AAAA-MM-JJTHH:MM:SS", suivi de ".mmm" quand le nom écrit des millisecondes ; un jour
    // seul : "AAAA-MM-JJ".
    std::string Iso;
    bool JourSeul = false;
};

// La date de la première forme de la table que le nom (ses octets, UTF-8) écrit : une vraie
// date, de 1970 à AnneeMax, dont les chiffres ne font pas partie d'un nombre plus long ;
// l'heure écrite est l'heure murale du nom. Chaque forme se lit depuis le début du nom, ses
// lettres comme les appareils les écrivent ou toutes en minuscules ; la suite est libre
// (extension, "~2", "(1)", "_HDR"...) pourvu qu'elle ne continue pas le dernier nombre.
std::optional<DateDuNom> DateDansLeNom(std::string_view Nom, int AnneeMax);

}  // namespace catalogue
