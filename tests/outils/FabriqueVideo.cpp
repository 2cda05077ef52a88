/*
 * Builds QuickTime/MP4 boxes and AVI RIFF lists that carry creation dates and XMP, using the box
 * and RIFF builders. Each function returns one box or one file body, and the caller nests them,
 * for example Moov({Mvhd(0, t), Udta({JourUdta(s)})}).
 */
#include "outils/FabriqueVideo.h"

#include "outils/FabriquePngWebP.h"

namespace tests {

namespace {

// Both helpers cast to the field width, so only the low bits of a larger value are kept.
Octets Grand16(std::uint32_t Valeur) {
    return Entier16(static_cast<std::uint16_t>(Valeur), OrdreOctets::GrandBoutiste);
}
Octets Grand32(std::uint64_t Valeur) {
    return Entier32(static_cast<std::uint32_t>(Valeur), OrdreOctets::GrandBoutiste);
}

Octets Suite(const std::vector<Octets>& Morceaux) {
    Octets Resultat;
    for (const Octets& M : Morceaux) Resultat.insert(Resultat.end(), M.begin(), M.end());
    return Resultat;
}

// Boîte data d'une valeur texte UTF-8 (type 1, locale 0).
Octets DataTexte(std::string_view Texte) {
    return Boite("data", Concatener({Grand32(1), Grand32(0), OctetsDe(Texte)}));
}

Octets Hdlr(std::string_view Gestionnaire) {
    return BoitePleine("hdlr", 0, Concatener({Grand32(0), OctetsDe(Gestionnaire), Octets(13, 0)}));
}

}  // namespace

Octets Moov(const std::vector<Octets>& Filles) { return Boite("moov", Suite(Filles)); }

// Version 1 writes 64-bit creation and modification times. Version 0 writes Creation truncated to
// 32 bits. Both write a time scale of 600 and a duration of 0.
Octets Mvhd(std::uint8_t Version, std::uint64_t Creation) {
    // creation, modification, échelle, durée ; puis le reste de l'en-tête, à zéro.
    const Octets Temps =
        Version == 1
            ? Concatener({Entier64(Creation), Entier64(Creation), Grand32(600), Entier64(0)})
            : Concatener({Grand32(Creation), Grand32(Creation), Grand32(600), Grand32(0)});
    return BoitePleine("mvhd", Version, Concatener({Temps, Octets(80, 0)}));
}

Octets MetaApple(std::string_view Date) {
    const std::string_view Cle = "com.apple.quicktime.creationdate";
    const std::string_view Autre = "com.apple.quicktime.make";
    // Deux clés : la date en deuxième, son entrée d'ilst sous le numéro 2.
    const Octets Keys = BoitePleine(
        "keys", 0,
        Concatener({Grand32(2), Grand32(8 + Autre.size()), OctetsDe("mdta"), OctetsDe(Autre),
                    Grand32(8 + Cle.size()), OctetsDe("mdta"), OctetsDe(Cle)}));
    // 29 = 8 for the entry size and index, 8 for the data box header, 8 for type and locale, and 5
    // for "Apple".
    const Octets Entree1 = Concatener({Grand32(8 + 8 + 8 + 5), Grand32(1), DataTexte("Apple")});
    const Octets Entree2 = Concatener({Grand32(8 + 16 + Date.size()), Grand32(2), DataTexte(Date)});
    return Boite("meta",
                 Concatener({Hdlr("mdta"), Keys, Boite("ilst", Concatener({Entree1, Entree2}))}));
}

Octets Udta(const std::vector<Octets>& Filles) { return Boite("udta", Suite(Filles)); }

// The text follows a 16-bit length and a second 16-bit field, with no terminator.
Octets JourUdta(std::string_view Texte) {
    return Boite(
        "\xA9"
        "day",
        Concatener(
            {Grand16(static_cast<std::uint32_t>(Texte.size())), Grand16(0x55C4), OctetsDe(Texte)}));
}

Octets MetaJourIlst(std::string_view Texte) {
    // Unlike MetaApple's plain meta box, this meta is a full box with version and flags.
    return BoitePleine("meta", 0,
                       Concatener({Hdlr("mdir"), Boite("ilst", Boite("\xA9"
                                                                     "day",
                                                                     DataTexte(Texte)))}));
}

Octets UuidXmp(std::string_view Paquet) {
    const Octets Identifiant = {0xbe, 0x7a, 0xcf, 0xcb, 0x97, 0xa9, 0x42, 0xe8,
                                0x9c, 0x71, 0x99, 0x94, 0x91, 0xe3, 0xaf, 0xac};
    // The packet follows the 16-byte identifier with no length or terminator.
    return Boite("uuid", Concatener({Identifiant, OctetsDe(Paquet)}));
}

Octets XmpUdta(std::string_view Paquet) { return Boite("XMP_", OctetsDe(Paquet)); }

Octets BlocAvi(std::string_view Code, const Octets& Donnees) { return MorceauRiff(Code, Donnees); }

Octets ListeAvi(std::string_view Type, const std::vector<Octets>& Blocs) {
    return MorceauRiff("LIST", Concatener({OctetsDe(Type), Suite(Blocs)}));
}

Octets Avi(const std::vector<Octets>& Blocs) {
    const Octets Corps = Concatener({OctetsDe("AVI "), Suite(Blocs)});
    // The RIFF size counts "AVI " and the blocks, in little-endian order. Blocks are padded only
    // by MorceauRiff.
    return Concatener(
        {OctetsDe("RIFF"),
         Entier32(static_cast<std::uint32_t>(Corps.size()), OrdreOctets::PetitBoutiste), Corps});
}

}  // namespace tests
