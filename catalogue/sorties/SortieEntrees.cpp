#include "catalogue/sorties/SortieEntrees.h"

namespace catalogue {

void SortieEntrees::Debut(const DebutDuParcours& /*Debut*/) {}

void SortieEntrees::Dossier(const DossierCatalogue& Dossier) {
    for (const NomCatalogue& Nom : Dossier.Dossiers) {
        Texte_ += Nom.Octets;
        Texte_ += '/';
    }
    if (Dossier.Dossiers.empty()) Texte_ += '/';
    Texte_ += '\0';
}

void SortieEntrees::Image(const ImageCataloguee& Image) {
    Texte_ += Image.Nom.Octets;
    Texte_ += '\0';
}

std::optional<std::string> CheminDeLaLigne(std::string_view Entrees, std::size_t Ligne) {
    // Une ligne d'image prend le chemin du dernier dossier avant elle ; un clic par ligne
    // au plus, la lecture depuis le début suffit.
    std::string_view Dossier = "/";
    std::size_t Debut = 0;
    for (std::size_t I = 0;; ++I) {
        const std::size_t Fin = Entrees.find('\0', Debut);
        if (Fin == std::string_view::npos) return std::nullopt;
        const std::string_view Entree = Entrees.substr(Debut, Fin - Debut);
        const bool EstDossier = !Entree.empty() && Entree.back() == '/';
        if (EstDossier) Dossier = Entree;
        if (I == Ligne) {
            const std::string_view Sous = Dossier == "/" ? std::string_view() : Dossier;
            return EstDossier ? std::string(Sous.empty() ? "/" : Sous)
                              : std::string(Sous) + std::string(Entree);
        }
        Debut = Fin + 1;
    }
}

}  // namespace catalogue
