/*
 * Runs exiftool on a file, turns each line of its output into a "Group:Tag" → value map, then
 * picks from that map the date fields our readers fill. ValeursExiftool runs the program and
 * parses its output. ChampsSelonExiftool reads that map and reshapes IPTC and XMP texts back to
 * their file form with the helpers in the anonymous namespace. An exiftool failure throws rather
 * than giving an empty map.
 */
#include "outils/OracleExiftool.h"

#include <stdexcept>
#include <vector>

#include "outils/Processus.h"

namespace tests {

namespace {

// Options for the one-argument ValeursExiftool: naming each tag with its group limits exiftool's
// output to these tags, so only these keys can appear in the map.
const std::vector<std::string> EtiquettesLues = {
    "-ExifIFD:DateTimeOriginal",
    "-ExifIFD:SubSecTimeOriginal",
    "-ExifIFD:OffsetTimeOriginal",
    "-ExifIFD:CreateDate",
    "-ExifIFD:SubSecTimeDigitized",
    "-ExifIFD:OffsetTimeDigitized",
    "-IFD0:DateTimeOriginal",
    "-IPTC:DateCreated",
    "-IPTC:TimeCreated",
    "-XMP-xmp:CreateDate",
    "-XMP-exif:DateTimeOriginal",
};

// An absent key means exiftool printed no line for that tag; the value is returned as a copy.
std::optional<std::string> Valeur(const std::map<std::string, std::string>& Valeurs,
                                  const std::string& Cle) {
    const auto Trouvee = Valeurs.find(Cle);
    if (Trouvee == Valeurs.end()) return std::nullopt;
    return Trouvee->second;
}

// « 2021:04:11 » → « 20210411 ».
std::string SansDeuxPoints(std::string Texte) {
    std::erase(Texte, ':');
    return Texte;
}

// « 15:47:53+02:00 » → « 154753+0200 ».
std::string HeureIptc(const std::string& Texte) { return SansDeuxPoints(Texte); }

// « 2021:04:11 15:47:53.5-05:00 » → « 2021-04-11T15:47:53.5-05:00 » ; une date seule
// « 2021:04:11 » → « 2021-04-11 ».
std::string DateXmp(std::string Texte) {
    // Only the first 10 characters, the AAAA:MM:JJ part, are changed, so the colons of the time
    // and of the offset stay.
    for (std::size_t I = 0; I < Texte.size() && I < 10; ++I)
        if (Texte[I] == ':') Texte[I] = '-';
    // The date part must be followed by a space before it becomes 'T'; a date alone of exactly 10
    // characters skips this.
    if (Texte.size() > 10 && Texte[10] == ' ') Texte[10] = 'T';
    return Texte;
}

}  // namespace

std::map<std::string, std::string> ValeursExiftool(const std::string& Chemin) {
    return ValeursExiftool(Chemin, EtiquettesLues);
}

std::map<std::string, std::string> ValeursExiftool(const std::string& Chemin,
                                                   const std::vector<std::string>& Options) {
    // -a keeps duplicate tags, -G1 puts the specific group in brackets, -s prints tag names
    // instead of descriptions, and -n turns off print conversion, so values stay raw.
    std::vector<std::string> Arguments = {"exiftool", "-a", "-G1", "-s", "-n"};
    Arguments.insert(Arguments.end(), Options.begin(), Options.end());
    Arguments.push_back(Chemin);
    const ResultatProcessus R = ExecuterProgramme(Arguments, {{"LC_ALL", "C.UTF-8"}});
    if (R.CodeSortie != 0)
        throw std::runtime_error("exiftool a échoué sur " + Chemin + " : " + R.Erreurs);
    // Lignes « [Groupe]   Étiquette   : valeur » ; une étiquette absente n'a pas de ligne.
    std::map<std::string, std::string> Valeurs;
    std::size_t Debut = 0;
    // A last line without '\n' gets Fin = size, and Debut = Fin + 1 then ends the loop.
    while (Debut < R.Sortie.size()) {
        std::size_t Fin = R.Sortie.find('\n', Debut);
        if (Fin == std::string::npos) Fin = R.Sortie.size();
        const std::string Ligne = R.Sortie.substr(Debut, Fin - Debut);
        Debut = Fin + 1;
        const std::size_t FinGroupe = Ligne.find(']');
        const std::size_t Separateur = Ligne.find(" : ");
        // Lines that don't start with '[' or lack "]" or " : " are skipped.
        if (Ligne.empty() || Ligne[0] != '[' || FinGroupe == std::string::npos ||
            Separateur == std::string::npos)
            continue;
        const std::string Groupe = Ligne.substr(1, FinGroupe - 1);
        // For "[ExifIFD]   DateTimeOriginal   : 2021:04:11 15:47:53", the group is "ExifIFD", the
        // padded name loses its spaces to give "DateTimeOriginal", and the value starts after " :
        // ".
        std::string Etiquette = Ligne.substr(FinGroupe + 1, Separateur - FinGroupe - 1);
        std::erase(Etiquette, ' ');
        const std::string Texte = Ligne.substr(Separateur + 3);
        if (Groupe.empty()) continue;
        // emplace doesn't overwrite, so when -a prints the same key twice the first value stays.
        Valeurs.emplace(Groupe + ":" + Etiquette, Texte);
    }
    return Valeurs;
}

catalogue::ChampsDates ChampsSelonExiftool(const std::string& Chemin) {
    const auto Valeurs = ValeursExiftool(Chemin);
    catalogue::ChampsDates Champs;
    Champs.DateTimeOriginal = Valeur(Valeurs, "ExifIFD:DateTimeOriginal");
    // The IFD0 date is used only when the Exif IFD gives none.
    if (!Champs.DateTimeOriginal)
        Champs.DateTimeOriginal = Valeur(Valeurs, "IFD0:DateTimeOriginal");
    Champs.SubSecTimeOriginal = Valeur(Valeurs, "ExifIFD:SubSecTimeOriginal");
    Champs.OffsetTimeOriginal = Valeur(Valeurs, "ExifIFD:OffsetTimeOriginal");
    // DateTimeDigitized is filled from the tag exiftool prints as CreateDate.
    Champs.DateTimeDigitized = Valeur(Valeurs, "ExifIFD:CreateDate");
    Champs.SubSecTimeDigitized = Valeur(Valeurs, "ExifIFD:SubSecTimeDigitized");
    Champs.OffsetTimeDigitized = Valeur(Valeurs, "ExifIFD:OffsetTimeDigitized");
    if (const auto Date = Valeur(Valeurs, "IPTC:DateCreated"))
        Champs.IptcDateCreated = SansDeuxPoints(*Date);
    if (const auto Heure = Valeur(Valeurs, "IPTC:TimeCreated"))
        Champs.IptcTimeCreated = HeureIptc(*Heure);
    if (const auto Date = Valeur(Valeurs, "XMP-xmp:CreateDate"))
        Champs.XmpCreateDate = DateXmp(*Date);
    if (const auto Date = Valeur(Valeurs, "XMP-exif:DateTimeOriginal"))
        Champs.XmpDateTimeOriginal = DateXmp(*Date);
    return Champs;
}

}  // namespace tests
