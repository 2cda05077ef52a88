#include "catalogue/entetes/ConteneurJxl.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "catalogue/entetes/BoitesIsobmff.h"
#include "catalogue/entetes/Exif.h"
#include "catalogue/entetes/OctetsVerifies.h"
#include "catalogue/entetes/SourceOctets.h"

namespace catalogue {

namespace {

// La première boîte : taille 12, type "JXL ", puis une signature fixe.
constexpr std::string_view SignatureJxl{"\0\0\0\x0CJXL \r\n\x87\n", 12};

// Boîtes parcourues au plus, bien moins que pour ISOBMFF : au-delà, un fichier fait de
// boîtes vides n'occupe plus le fil.
constexpr std::size_t PlafondBoites = 4096;

struct LiberationBrotli {
    void operator()(BrotliDecoderState* Etat) const { BrotliDecoderDestroyInstance(Etat); }
};

// Tout Entree décompressé dans Sortie ; faux pour un flux tronqué, corrompu ou plus grand
// que le plafond. La fenêtre du décodeur, elle, ne passe pas 16 Mio : les grandes fenêtres
// ne sont pas permises.
bool DecompresserBrotli(std::span<const std::uint8_t> Entree, std::vector<std::uint8_t>& Sortie) {
    Sortie.clear();
    const std::unique_ptr<BrotliDecoderState, LiberationBrotli> Etat(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!Etat) return false;
    const std::uint8_t* Suivant = Entree.data();
    std::size_t Restant = Entree.size();
    std::size_t Produit = 0;
    for (;;) {
        if (!AgrandirSortieDecompressee(Sortie, Produit)) return false;
        std::size_t Libre = Sortie.size() - Produit;
        std::uint8_t* Place = Sortie.data() + Produit;
        const BrotliDecoderResult Resultat =
            BrotliDecoderDecompressStream(Etat.get(), &Restant, &Suivant, &Libre, &Place, nullptr);
        Produit = Sortie.size() - Libre;
        if (Resultat == BROTLI_DECODER_RESULT_SUCCESS) {
            Sortie.resize(Produit);
            return true;
        }
        // Plus d'entrée à donner : le flux est tronqué.
        if (Resultat != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return false;
    }
}

constexpr std::uint32_t BoiteExif = CodeBoite("Exif");
constexpr std::uint32_t BoiteXml = CodeBoite("xml ");
constexpr std::uint32_t BoiteBrotli = CodeBoite("brob");

}  // namespace

// Boîtes de premier niveau après la signature ; celles du flux de l'image (jxlc, jxlp) se
// sautent par leur taille sans être lues : EXIF et XMP peuvent les suivre. Une brob porte
// le type de la boîte qu'elle compresse, puis son contenu compressé par Brotli.
EnTeteImage ParcourirJxl(SourceOctets& Source) {
    EnTeteImage EnTete;
    const auto Signature = Source.Obtenir(0, SignatureJxl.size());
    if (!Signature || !OctetsVerifies(*Signature).Commence(0, SignatureJxl)) return EnTete;
    bool ExifVu = false;
    bool XmpVu = false;
    std::size_t Vues = 0;
    ParcourirBoites(
        Source, SignatureJxl.size(), Source.Taille().value_or(SIZE_MAX), [&](const Boite& Lue) {
            if (++Vues > PlafondBoites) return false;
            std::uint32_t Type = Lue.Type;
            const bool Compressee = Type == BoiteBrotli;
            std::size_t Contenu = Lue.Contenu;
            std::size_t Longueur = Lue.Taille();
            if (Compressee) {
                const auto Origine = Source.Obtenir(Contenu, 4);
                if (!Origine || Longueur < 4) return false;
                Type = *OctetsVerifies(*Origine).Lire32(0);
                Contenu += 4;
                Longueur -= 4;
            }
            const bool Cherchee = (Type == BoiteExif && !ExifVu) || (Type == BoiteXml && !XmpVu);
            if (!Cherchee) return true;
            const auto Donnees = Source.Obtenir(Contenu, Longueur);
            if (!Donnees) return false;
            if (Type == BoiteExif) {
                ExifVu = true;
                if (!Compressee) {
                    LireDonneesExif(*Donnees, EnTete.Champs);
                } else if (std::vector<std::uint8_t> Bloc; DecompresserBrotli(*Donnees, Bloc)) {
                    LireDonneesExif(Bloc, EnTete.Champs);
                }
            } else {
                XmpVu = true;
                // Copié ou décompressé : la vue ne survivrait pas à la lecture suivante.
                std::vector<std::uint8_t>& Paquet = Source.Travail();
                if (!Compressee) Paquet.assign(Donnees->begin(), Donnees->end());
                if (!Compressee || DecompresserBrotli(*Donnees, Paquet))
                    EnTete.PaquetXmp = Paquet;
                else
                    Paquet.clear();
            }
            return !(ExifVu && XmpVu);
        });
    return EnTete;
}

}  // namespace catalogue
