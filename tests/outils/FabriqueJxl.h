// Fabrication en mémoire de fichiers JPEG XL d'essai : signature, ftyp, boîtes choisies, un
// flux d'image factice. Rien n'est validé : de quoi écrire aussi des fichiers hostiles.
#pragma once

#include <string_view>
#include <vector>

#include "outils/FabriqueIsobmff.h"

namespace tests {

// Les 12 octets de la boîte de signature.
Octets SignatureJxl();
// Un flux d'image nu : FF 0A puis Taille octets quelconques.
Octets FluxJxl(std::size_t Taille = 32);
// Contenu d'une boîte Exif : décalage 0, puis le bloc TIFF.
Octets ContenuExifJxl(const Octets& BlocTiff);
// Octets compressés par Brotli.
Octets CompresserBrotli(const Octets& Donnees);
// brob : le type de la boîte d'origine, puis son contenu compressé.
Octets BoiteBrotli(std::string_view Type, const Octets& Contenu);
// Signature, ftyp "jxl ", les boîtes données.
Octets ImageJxl(const std::vector<Octets>& Boites);

}  // namespace tests
