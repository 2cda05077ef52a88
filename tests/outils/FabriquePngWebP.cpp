/*
 * Builds PNG and WebP test files chunk by chunk and reads the chunk list back from written files.
 * Writers use the lengths they are given, or lengths computed from the data. PNG chunks get a zlib
 * CRC32, and RIFF chunks get a little-endian size plus a pad byte after odd data. MorceauxPng and
 * MorceauxWebP walk the same layouts: they skip the fixed header, read each length, and stop at
 * the first chunk that would run past the end. A truncated file therefore gives a shorter list,
 * not an error.
 */
#include "outils/FabriquePngWebP.h"

#include <zlib.h>

#include <stdexcept>

namespace tests {

namespace {

void Ajouter(Octets& Destination, const Octets& Source) {
    Destination.insert(Destination.end(), Source.begin(), Source.end());
}

// Reads four bytes at P, in order for big-endian and reversed for little-endian. The caller must
// already have checked that P + 4 fits.
std::uint32_t Lire32(const Octets& O, std::size_t P, OrdreOctets Ordre) {
    std::uint32_t V = 0;
    for (std::size_t I = 0; I < 4; ++I) {
        const std::size_t J = Ordre == OrdreOctets::GrandBoutiste ? I : 3 - I;
        V = (V << 8) | O[P + J];
    }
    return V;
}

}  // namespace

Octets MorceauPngBrut(std::uint32_t LongueurAnnoncee, std::string_view Type,
                      const Octets& Donnees) {
    Octets Resultat = Entier32(LongueurAnnoncee, OrdreOctets::GrandBoutiste);
    Octets TypeEtDonnees = OctetsDe(Type);
    Ajouter(TypeEtDonnees, Donnees);
    Ajouter(Resultat, TypeEtDonnees);
    // The CRC covers only the type and the real data, never the length field. A false
    // LongueurAnnoncee therefore still comes with a CRC that matches the bytes written.
    const uLong Crc = crc32(0, TypeEtDonnees.data(), static_cast<uInt>(TypeEtDonnees.size()));
    Ajouter(Resultat, Entier32(static_cast<std::uint32_t>(Crc), OrdreOctets::GrandBoutiste));
    return Resultat;
}

Octets MorceauPng(std::string_view Type, const Octets& Donnees) {
    return MorceauPngBrut(static_cast<std::uint32_t>(Donnees.size()), Type, Donnees);
}

Octets Compresser(const Octets& Donnees) {
    // The buffer is sized by compressBound, then shrunk to the length compress2 reports. Any
    // result other than Z_OK throws.
    uLongf Taille = compressBound(static_cast<uLong>(Donnees.size()));
    Octets Resultat(Taille);
    if (compress2(Resultat.data(), &Taille, Donnees.data(), static_cast<uLong>(Donnees.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("compression zlib");
    Resultat.resize(Taille);
    return Resultat;
}

Octets TexteXmpPng(std::string_view Paquet, bool Compresse) {
    // Mot-clé NUL, drapeau, méthode, langue vide NUL, mot-clé traduit vide NUL.
    Octets Resultat = OctetsDe(std::string_view("XML:com.adobe.xmp\0", 18));
    Ajouter(Resultat, Octets{static_cast<std::uint8_t>(Compresse ? 1 : 0), 0, 0, 0});
    // Only the packet is compressed; the keyword and the header bytes stay plain.
    Ajouter(Resultat, Compresse ? Compresser(OctetsDe(Paquet)) : OctetsDe(Paquet));
    return Resultat;
}

std::string TexteProfil(std::string_view Nom, const Octets& Bloc, std::int64_t LongueurAnnoncee) {
    // A negative LongueurAnnoncee writes the real size. Any other value is written as given, so
    // the declared length can disagree with the hex digits.
    const std::int64_t Longueur =
        LongueurAnnoncee < 0 ? static_cast<std::int64_t>(Bloc.size()) : LongueurAnnoncee;
    std::string Texte = "\n" + std::string(Nom) + "\n" + std::to_string(Longueur);
    constexpr std::string_view Chiffres = "0123456789abcdef";
    for (std::size_t I = 0; I < Bloc.size(); ++I) {
        // A newline comes before every 36th byte, giving 72 hex digits per line. For 40 bytes,
        // that is one line of 72 digits and one of 8.
        if (I % 36 == 0) Texte += '\n';
        Texte += Chiffres[Bloc[I] >> 4];
        Texte += Chiffres[Bloc[I] & 0xF];
    }
    return Texte + "\n";
}

Octets ProfilPng(std::string_view Nom, std::string_view Texte, bool Compresse) {
    Octets Resultat = OctetsDe("Raw profile type " + std::string(Nom));
    Resultat.push_back(0);
    // With compression the data is zTXt-shaped: keyword, NUL, method 0, zlib data. Without it, the
    // text follows the NUL directly.
    if (Compresse) Resultat.push_back(0);  // méthode : zlib
    Ajouter(Resultat, Compresse ? Compresser(OctetsDe(Texte)) : OctetsDe(Texte));
    return Resultat;
}

Octets ImagePng(const std::vector<Octets>& Avant, const std::vector<Octets>& Apres,
                std::size_t TailleIdat) {
    Octets Resultat = OctetsDe(std::string_view("\x89PNG\r\n\x1A\n", 8));
    // 1×1, 8 bits, niveaux de gris.
    Ajouter(Resultat, MorceauPng("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0}));
    for (const Octets& M : Avant) Ajouter(Resultat, M);
    Ajouter(Resultat, MorceauPng("IDAT", Octets(TailleIdat, 0x5A)));
    for (const Octets& M : Apres) Ajouter(Resultat, M);
    Ajouter(Resultat, MorceauPng("IEND", {}));
    return Resultat;
}

Octets MorceauRiff(std::string_view Code, const Octets& Donnees) {
    Octets Resultat = OctetsDe(Code);
    Ajouter(Resultat,
            Entier32(static_cast<std::uint32_t>(Donnees.size()), OrdreOctets::PetitBoutiste));
    Ajouter(Resultat, Donnees);
    if (Donnees.size() % 2 != 0) Resultat.push_back(0);
    return Resultat;
}

// The RIFF size counts "WEBP" and the chunks, not the first 8 bytes. A negative TailleAnnoncee
// writes the real size.
Octets ImageWebP(const std::vector<Octets>& Morceaux, std::int64_t TailleAnnoncee) {
    Octets Corps = OctetsDe("WEBP");
    for (const Octets& M : Morceaux) Ajouter(Corps, M);
    Octets Resultat = OctetsDe("RIFF");
    const auto Taille = TailleAnnoncee < 0 ? static_cast<std::uint32_t>(Corps.size())
                                           : static_cast<std::uint32_t>(TailleAnnoncee);
    Ajouter(Resultat, Entier32(Taille, OrdreOctets::PetitBoutiste));
    Ajouter(Resultat, Corps);
    return Resultat;
}

Octets ImageVp8(std::size_t Taille) { return MorceauRiff("VP8 ", Octets(Taille, 0x9D)); }

std::vector<MorceauLu> MorceauxPng(const Octets& Fichier) {
    std::vector<MorceauLu> Resultat;
    // Starts at 8, just past the PNG signature.
    std::size_t P = 8;
    while (P + 12 <= Fichier.size()) {
        const std::uint32_t Longueur = Lire32(Fichier, P, OrdreOctets::GrandBoutiste);
        // Each chunk takes 12 bytes plus its data. Comparing against size - P - 12 avoids the
        // overflow that P + 12 + Longueur could cause with a huge length.
        if (Longueur > Fichier.size() - P - 12) break;
        const auto Debut = Fichier.begin() + static_cast<std::ptrdiff_t>(P + 8);
        Resultat.push_back(
            {std::string(Fichier.begin() + static_cast<std::ptrdiff_t>(P + 4), Debut),
             Octets(Debut, Debut + Longueur)});
        P += 12 + std::size_t{Longueur};
    }
    return Resultat;
}

std::vector<MorceauLu> MorceauxWebP(const Octets& Fichier) {
    std::vector<MorceauLu> Resultat;
    // Starts at 12, past "RIFF", the size field and "WEBP".
    std::size_t P = 12;
    while (P + 8 <= Fichier.size()) {
        const std::uint32_t Taille = Lire32(Fichier, P + 4, OrdreOctets::PetitBoutiste);
        if (Taille > Fichier.size() - P - 8) break;
        const auto Debut = Fichier.begin() + static_cast<std::ptrdiff_t>(P + 8);
        Resultat.push_back(
            {std::string(Fichier.begin() + static_cast<std::ptrdiff_t>(P), Debut - 4),
             Octets(Debut, Debut + Taille)});
        // Adds one pad byte after an odd size, the same padding that MorceauRiff writes.
        P += 8 + std::size_t{Taille} + (Taille & 1);
    }
    return Resultat;
}

std::string Types(const std::vector<MorceauLu>& Morceaux) {
    std::string Resultat;
    // An empty list gives an empty string, and no space precedes the first type.
    for (const MorceauLu& M : Morceaux) Resultat += (Resultat.empty() ? "" : " ") + M.Type;
    return Resultat;
}

}  // namespace tests
