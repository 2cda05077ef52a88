// Affichage lisible, dans les messages de GoogleTest, des champs et dates lus d'un en-tête JPEG.
#pragma once

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>

#include "catalogue/dates/DatesEnTete.h"
#include "catalogue/entetes/LecteurJpeg.h"
#include "outils/AffichageDates.h"

namespace tests {

// Texte entre guillemets, octets non imprimables en \xHH ; "-" quand il manque.
inline std::string TexteLisible(const std::optional<std::string>& Valeur) {
    // An absent value prints as a bare dash, while an empty string prints as two quotes, so the
    // two cases stay distinguishable.
    if (!Valeur) return "-";
    std::string Resultat = "\"";
    for (const char C : *Valeur) {
        const auto Octet = static_cast<unsigned char>(C);
        // Only printable ASCII is copied as is. Backslash and double quote are escaped too, so a
        // tab becomes \x09 and a quote becomes \x22.
        if (Octet >= 0x20 && Octet < 0x7F && C != '\\' && C != '"') {
            Resultat += C;
        } else {
            char Code[8];
            // "\xHH" is four characters plus the terminator, which fits in 8.
            std::snprintf(Code, sizeof Code, "\\x%02X", Octet);
            Resultat += Code;
        }
    }
    return Resultat + "\"";
}

}  // namespace tests

namespace catalogue {

// Prints every field under a short label in a fixed order, so a failed equality shows which source
// differs.
inline void PrintTo(const ChampsDates& C, std::ostream* Flux) {
    using tests::TexteLisible;
    *Flux << "{DTO " << TexteLisible(C.DateTimeOriginal) << " SubO "
          << TexteLisible(C.SubSecTimeOriginal) << " OffO " << TexteLisible(C.OffsetTimeOriginal)
          << " DTD " << TexteLisible(C.DateTimeDigitized) << " SubD "
          << TexteLisible(C.SubSecTimeDigitized) << " OffD " << TexteLisible(C.OffsetTimeDigitized)
          << " IptcD " << TexteLisible(C.IptcDateCreated) << " IptcT "
          << TexteLisible(C.IptcTimeCreated) << " XmpCD " << TexteLisible(C.XmpCreateDate)
          << " XmpDTO " << TexteLisible(C.XmpDateTimeOriginal) << " Apple "
          << TexteLisible(C.QuickTimeDateCreation) << " Jour " << TexteLisible(C.QuickTimeJour)
          << " Mvhd " << TexteLisible(C.MvhdCreation) << " Idit " << TexteLisible(C.AviIdit) << "}";
}

inline void PrintTo(const DateEnTete& D, std::ostream* Flux) {
    PrintTo(D.Date, Flux);
    // The offset is shown only when AvecDecalage is set, so a wall-clock date prints as the bare
    // DateHeure.
    if (D.AvecDecalage) *Flux << " décalage " << D.DecalageMinutes << " min";
}

}  // namespace catalogue
