/*
 * Builds JPEG XL test files: the 12-byte signature box, an ftyp box, then the caller's boxes
 * unchanged. Metadata can go in a plain box or, through BoiteBrotli, compressed inside a brob box.
 */
#include "outils/FabriqueJxl.h"

#include <brotli/encode.h>

#include <stdexcept>

namespace tests {

Octets SignatureJxl() { return OctetsDe(std::string_view("\0\0\0\x0CJXL \r\n\x87\n", 12)); }

// Each byte after FF 0A is I·7 truncated to 8 bits: 0, 7, 14, and so on.
Octets FluxJxl(std::size_t Taille) {
    Octets Flux{0xFF, 0x0A};
    for (std::size_t I = 0; I < Taille; ++I) Flux.push_back(static_cast<std::uint8_t>(I * 7));
    return Flux;
}

// Four zero bytes of offset come before the TIFF block.
Octets ContenuExifJxl(const Octets& BlocTiff) { return Concatener({Octets{0, 0, 0, 0}, BlocTiff}); }

// The buffer is sized to Brotli's worst case, then shrunk to the size the encoder reports back. A
// failure throws.
Octets CompresserBrotli(const Octets& Donnees) {
    Octets Sortie(BrotliEncoderMaxCompressedSize(Donnees.size()));
    std::size_t Taille = Sortie.size();
    if (BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                              Donnees.size(), Donnees.data(), &Taille,
                              Sortie.data()) != BROTLI_TRUE)
        throw std::runtime_error("compression Brotli impossible");
    Sortie.resize(Taille);
    return Sortie;
}

Octets BoiteBrotli(std::string_view Type, const Octets& Contenu) {
    // brob content is the 4-character type of the wrapped box, followed by its compressed content.
    return Boite("brob", Concatener({OctetsDe(Type), CompresserBrotli(Contenu)}));
}

Octets ImageJxl(const std::vector<Octets>& Boites) {
    Octets Image = Concatener(
        {SignatureJxl(),
         Boite("ftyp", Concatener({OctetsDe("jxl "), Octets{0, 0, 0, 0}, OctetsDe("jxl ")}))});
    for (const Octets& B : Boites) Image.insert(Image.end(), B.begin(), B.end());
    return Image;
}

}  // namespace tests
