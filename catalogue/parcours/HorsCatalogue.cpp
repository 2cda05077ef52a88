/*
 * Recognises entries that are never photographs: thumbnail directories by their exact name, and
 * AppleDouble files by opening only names starting with "._" and comparing their first four bytes
 * with a fixed signature.
 */
#include "catalogue/parcours/HorsCatalogue.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "catalogue/systeme/OuvertureFichier.h"

namespace catalogue {

bool EstDossierDeVignettes(std::string_view Nom) { return Nom == "@eaDir" || Nom == ".@__thumb"; }

bool EstDoubleApple(int Dossier, const EntreeDossier& Fichier) {
    // Other names, or a negative directory descriptor, are rejected without opening anything.
    if (!Fichier.Nom.starts_with("._") || Dossier < 0) return false;
    const FichierOuvert Ouvert = OuvrirPourLire(Dossier, Fichier.Nom.c_str(), Fichier.Type);
    if (!Ouvert.Fichier.Valide()) return false;
    constexpr std::array<std::uint8_t, 4> Signature = {0x00, 0x05, 0x16, 0x07};
    std::array<std::uint8_t, 4> Debut{};
    std::size_t Lus = 0;
    while (Lus < Debut.size()) {
        // pread reads at an explicit offset, so a partial read resumes where it stopped.
        const ssize_t Lu = pread(Ouvert.Fichier.Valeur(), Debut.data() + Lus, Debut.size() - Lus,
                                 static_cast<off_t>(Lus));
        if (Lu < 0 && errno == EINTR) continue;
        // An error, or end of file before four bytes, answers false, so a short "._" file stays an
        // image.
        if (Lu <= 0) return false;
        Lus += static_cast<std::size_t>(Lu);
    }
    return Debut == Signature;
}

}  // namespace catalogue
