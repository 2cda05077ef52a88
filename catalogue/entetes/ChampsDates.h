// Champs de date lus dans un en-tête, bruts : ce que le choix de la date et les oracles
// comparent.
#pragma once

#include <optional>
#include <string>

namespace catalogue {

// Valeurs brutes des étiquettes lues, telles qu'écrites dans le fichier
// (sans NUL final). Servent au choix de la date et à la comparaison avec Exiv2.
struct ChampsDates {
    std::optional<std::string> DateTimeOriginal;     // EXIF 36867
    std::optional<std::string> SubSecTimeOriginal;   // EXIF 37521
    std::optional<std::string> OffsetTimeOriginal;   // EXIF 36881
    std::optional<std::string> DateTimeDigitized;    // EXIF 36868
    std::optional<std::string> SubSecTimeDigitized;  // EXIF 37522
    std::optional<std::string> OffsetTimeDigitized;  // EXIF 36882
    std::optional<std::string> IptcDateCreated;      // IPTC 2:55
    std::optional<std::string> IptcTimeCreated;      // IPTC 2:60
    std::optional<std::string> XmpCreateDate;        // xmp:CreateDate
    std::optional<std::string> XmpDateTimeOriginal;  // exif:DateTimeOriginal
    // Vidéos : la clé d'Apple com.apple.quicktime.creationdate, le texte ©day des données
    // d'utilisateur, creation_time de mvhd (secondes depuis 1904 écrites en décimal), le
    // bloc IDIT d'un AVI.
    std::optional<std::string> QuickTimeDateCreation;
    std::optional<std::string> QuickTimeJour;
    std::optional<std::string> MvhdCreation;
    std::optional<std::string> AviIdit;
    // Trouvés à côté de l'image, jamais dans son en-tête : photoshop:DateCreated d'une annexe
    // XMP (ses autres champs sont ceux d'un paquet), photoTakenTime.timestamp d'un JSON de
    // Google Takeout (secondes depuis 1970 en décimal), et la date que son nom écrit, en ISO
    // 8601 : date et heure, ou jour seul.
    std::optional<std::string> XmpPhotoshopDateCreated;
    std::optional<std::string> TakeoutPhotoTakenTime;
    std::optional<std::string> NomDateHeure;
    std::optional<std::string> NomJour;

    friend bool operator==(const ChampsDates&, const ChampsDates&) = default;
};

}  // namespace catalogue
