#include "catalogue/entetes/ConteneurPng.h"

#include <zlib.h>

#include <algorithm>
#include <string_view>

#include "catalogue/entetes/Exif.h"
#include "catalogue/entetes/OctetsVerifies.h"
#include "catalogue/entetes/SourceOctets.h"

namespace catalogue {

namespace {

constexpr std::string_view SignaturePng{"\x89PNG\r\n\x1A\n", 8};
constexpr std::string_view MotCleXmp{"XML:com.adobe.xmp\0", 18};

// Un paquet XMP décompressé ne dépasse pas ce plafond : une bombe de compression ne fait
// pas allouer plus.
constexpr std::size_t PlafondXmpDecompresse = std::size_t{1024} * 1024;

// Flux zlib d'inflation, rendu à la sortie de portée.
class Inflation {
  public:
    Inflation() { Pret_ = inflateInit(&Flux_) == Z_OK; }
    ~Inflation() {
        if (Pret_) inflateEnd(&Flux_);
    }
    Inflation(const Inflation&) = delete;
    Inflation& operator=(const Inflation&) = delete;

    // Tout Entree décompressé dans Sortie ; faux pour un flux tronqué, corrompu ou plus
    // grand que le plafond.
    bool Decompresser(std::span<const std::uint8_t> Entree, std::vector<std::uint8_t>& Sortie) {
        if (!Pret_) return false;
        Sortie.clear();
        Flux_.next_in = Entree.data();
        std::size_t Restant = Entree.size();
        std::size_t Produit = 0;
        for (;;) {
            // La sortie grandit par doublement : un petit paquet n'alloue que sa taille.
            if (Produit == Sortie.size()) {
                if (Sortie.size() >= PlafondXmpDecompresse) return false;
                Sortie.resize(std::min(PlafondXmpDecompresse,
                                       std::max<std::size_t>(4096, 2 * Sortie.size())));
            }
            const auto EntreeLot = static_cast<uInt>(std::min<std::size_t>(Restant, UINT32_MAX));
            const auto SortieLot =
                static_cast<uInt>(std::min<std::size_t>(Sortie.size() - Produit, UINT32_MAX));
            Flux_.avail_in = EntreeLot;
            Flux_.next_out = Sortie.data() + Produit;
            Flux_.avail_out = SortieLot;
            const int Code = inflate(&Flux_, Z_NO_FLUSH);
            Restant -= EntreeLot - Flux_.avail_in;
            Produit += SortieLot - Flux_.avail_out;
            if (Code == Z_STREAM_END) {
                Sortie.resize(Produit);
                return true;
            }
            // Sans progrès possible (entrée épuisée) ou sur erreur, le flux est inutilisable.
            if (Code != Z_OK && Code != Z_BUF_ERROR) return false;
            if (Restant == 0 && Flux_.avail_out != 0) return false;
        }
    }

  private:
    z_stream Flux_{};
    bool Pret_ = false;
};

// Texte d'un iTXt : mot-clé NUL, drapeau de compression, méthode, langue NUL, mot-clé
// traduit NUL, texte. Copié ou décompressé dans Paquet ; faux quand il ne se lit pas.
bool LireTexteInternational(std::span<const std::uint8_t> Donnees,
                            std::vector<std::uint8_t>& Paquet) {
    const OctetsVerifies Octets(Donnees);
    const auto Compression = Octets.Lire8(MotCleXmp.size());
    const auto Methode = Octets.Lire8(MotCleXmp.size() + 1);
    if (!Compression || !Methode) return false;
    std::span<const std::uint8_t> Reste = Octets.Suite(MotCleXmp.size() + 2);
    for (int Champ = 0; Champ < 2; ++Champ) {
        const auto Nul = std::find(Reste.begin(), Reste.end(), std::uint8_t{0});
        if (Nul == Reste.end()) return false;
        Reste = Reste.subspan(static_cast<std::size_t>(Nul - Reste.begin()) + 1);
    }
    if (*Compression == 0) {
        Paquet.assign(Reste.begin(), Reste.end());
        return true;
    }
    // Seule méthode définie : zlib.
    if (*Compression != 1 || *Methode != 0) return false;
    Inflation Flux;
    return Flux.Decompresser(Reste, Paquet);
}

}  // namespace

// Signature, puis morceaux : longueur (4, grand-boutiste), type (4), données, CRC (4, non
// vérifié). Les métadonnées qui suivent IDAT ne sont pas lues : y aller ferait lire
// l'image entière.
EnTeteImage ParcourirPng(SourceOctets& Source) {
    EnTeteImage EnTete;
    const auto Signature = Source.Obtenir(0, SignaturePng.size());
    if (!Signature || !OctetsVerifies(*Signature).Commence(0, SignaturePng)) return EnTete;
    bool ExifVu = false;
    bool XmpVu = false;
    std::size_t Position = SignaturePng.size();
    // Chaque tour avance d'au moins 12 octets présents : la boucle est bornée par le fichier.
    while (!ExifVu || !XmpVu) {
        const auto EnTeteMorceau = Source.Obtenir(Position, 8);
        if (!EnTeteMorceau) break;
        const OctetsVerifies Morceau(*EnTeteMorceau);
        const std::size_t Longueur = *Morceau.Lire32(0);
        const std::size_t Donnees = Position + 8;
        if (Morceau.Commence(4, "IDAT") || Morceau.Commence(4, "IEND")) break;
        if (Morceau.Commence(4, "eXIf") && !ExifVu) {
            ExifVu = true;
            const auto Bloc = Source.Obtenir(Donnees, Longueur);
            if (!Bloc) break;
            LireBlocExif(*Bloc, EnTete.Champs);
        } else if (Morceau.Commence(4, "iTXt") && !XmpVu) {
            // Le mot-clé d'abord : un autre texte, si long soit-il, n'est pas lu.
            const auto MotCle = Source.Obtenir(Donnees, std::min(Longueur, MotCleXmp.size()));
            if (!MotCle) break;
            if (OctetsVerifies(*MotCle).Commence(0, MotCleXmp)) {
                XmpVu = true;
                const auto Texte = Source.Obtenir(Donnees, Longueur);
                if (!Texte) break;
                // Copié : la vue ne survivrait pas à la lecture suivante.
                std::vector<std::uint8_t>& Paquet = Source.Travail();
                if (LireTexteInternational(*Texte, Paquet))
                    EnTete.PaquetXmp = Paquet;
                else
                    Paquet.clear();
            }
        }
        if (!EstPlageDans(SIZE_MAX, Donnees, Longueur) || SIZE_MAX - Donnees - Longueur < 4) break;
        Position = Donnees + Longueur + 4;
    }
    return EnTete;
}

}  // namespace catalogue
