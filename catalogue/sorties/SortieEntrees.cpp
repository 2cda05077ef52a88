/*
 * Writes one NUL-terminated entry per list line: folder paths ending in a slash come from Dossier,
 * and bare image names come from FormeEntrees. CheminDeLaLigne walks that buffer from the start to
 * rebuild the path of a given line.
 */
#include "catalogue/sorties/SortieEntrees.h"

namespace catalogue {

namespace {

class FormeEntrees : public FormeDesImages {
  public:
    void Former(const DossierCatalogue& /*Dossier*/, std::span<const ImageCataloguee> Images,
                std::string& Lignes) const override {
        for (const ImageCataloguee& Image : Images) {
            Lignes += Image.Nom.Octets;
            Lignes += '\0';
        }
    }
    std::size_t OctetsParImage() const override { return 32; }
};

}  // namespace

void SortieEntrees::Debut(const DebutDuParcours& /*Debut*/) {}

void SortieEntrees::Dossier(const DossierCatalogue& Dossier) {
    for (const NomCatalogue& Nom : Dossier.Dossiers) {
        Texte_ += Nom.Octets;
        Texte_ += '/';
    }
    // The root has no names, so its entry is "/" alone; this keeps every folder entry ending in
    // '/'.
    if (Dossier.Dossiers.empty()) Texte_ += '/';
    Texte_ += '\0';
}

std::shared_ptr<const FormeDesImages> SortieEntrees::Forme() const {
    return std::make_shared<const FormeEntrees>();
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
        // An entry ending in '/' is a folder, since image entries are bare names.
        const bool EstDossier = !Entree.empty() && Entree.back() == '/';
        if (EstDossier) Dossier = Entree;
        if (I == Ligne) {
            // The root's "/" is dropped so that an image under the root gets its bare name. With
            // entries "/", "a/", "x.jpg", Ligne 2 gives "a/x.jpg" and Ligne 0 gives "/".
            const std::string_view Sous = Dossier == "/" ? std::string_view() : Dossier;
            return EstDossier ? std::string(Sous.empty() ? "/" : Sous)
                              : std::string(Sous) + std::string(Entree);
        }
        Debut = Fin + 1;
    }
}

}  // namespace catalogue
