// L'arborescence lue une fois, gardée en mémoire pour être écrite dans l'ordre du parcours :
// noms triés et leurs textes dans un seul bloc d'octets, quelques entiers par entrée.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/annexes/AnnexesDuDossier.h"
#include "catalogue/entetes/FormatsImage.h"
#include "catalogue/parcours/Descente.h"
#include "catalogue/parcours/LignesDesImages.h"
#include "catalogue/systeme/ListageDossier.h"

namespace catalogue {

struct ConnuesDuDossier;

// Un nom dans un bloc de l'arbre : ses octets finis par un NUL, puis son texte s'il diffère.
// Un nom lu par readdir tient en 255 octets, son texte en moins de 800.
struct NomEnMemoire {
    const char* Debut = nullptr;  // nul : le nom vide de la racine
    std::uint16_t Longueur = 0;
    std::uint16_t LongueurTexte = 0;         // 0 : le texte est le nom
    unsigned char Type = 0;                  // d_type de readdir
    FormatImage Format = FormatImage::Jpeg;  // d'une image : donné par son nom au listage
};

// Une image trouvée en listant son dossier, avec le format que son nom lui donne.
struct ImageListee {
    EntreeDossier Entree;
    FormatImage Format = FormatImage::Jpeg;
};

struct DossierEnMemoire {
    NomEnMemoire Nom;  // vide pour la racine
    std::uint32_t Parent = 0;
    std::uint32_t Niveau = 0;  // 0 pour la racine
    std::uint32_t PremierSousDossier = 0;
    std::uint32_t NombreSousDossiers = 0;
    std::uint64_t PremiereImage = 0;
    std::uint64_t NombreImages = 0;
    // Listé : il est sur la descente de ses sous-dossiers.
    bool Liste = false;
    DossierDeDescente Identite;
    // Ses fichiers qui peuvent être l'annexe d'une image, quand le parcours les cherche ;
    // partagés avec les fils qui lisent ses images.
    std::shared_ptr<const AnnexesDuDossier> Annexes;
    // Ses images que l'index a datées dès le listage (rien : aucune, ou l'index n'était pas lu).
    std::shared_ptr<const ConnuesDuDossier> Connues;
};

class ArbreEnMemoire {
  public:
    // La racine seule, pas encore listée.
    explicit ArbreEnMemoire(std::string Racine);

    // Range le contenu lu d'un dossier : ses images et ses sous-dossiers, déjà triés et
    // munis de leurs textes. Les sous-dossiers prennent des indices qui se suivent.
    void Ranger(std::uint32_t Dossier, const ContenuDossier& Contenu,
                const std::vector<ImageListee>& Images,
                std::shared_ptr<const AnnexesDuDossier> Annexes = nullptr,
                std::shared_ptr<const ConnuesDuDossier> Connues = nullptr);

    const DossierEnMemoire& Dossier(std::uint32_t I) const { return Dossiers_[I]; }
    const NomEnMemoire& Image(std::uint64_t I) const { return Images_[I]; }
    std::uint64_t NombreImages() const { return Images_.size(); }
    std::uint64_t NombreDossiers() const { return Dossiers_.size(); }
    // Plus grand niveau d'un dossier, listé ou non (0 : la racine seule).
    int ProfondeurMax() const { return ProfondeurMax_; }

    const char* Octets(const NomEnMemoire& Nom) const { return Nom.Debut ? Nom.Debut : ""; }
    std::string_view Texte(const NomEnMemoire& Nom) const;
    // Ses octets et son texte, tels que les sorties les reçoivent.
    NomCatalogue Vu(const NomEnMemoire& Nom) const {
        return {std::string_view(Octets(Nom), Nom.Longueur), Texte(Nom)};
    }
    // Un dossier tel que les sorties le voient : son niveau, son nom (Racine pour la racine,
    // dont l'arbre ne garde pas le nom) et, mis dans Dossiers que la vue montre, les noms des
    // dossiers sous la racine jusqu'à lui compris.
    DossierCatalogue VuDuDossier(std::uint32_t Dossier, const NomCatalogue& Racine,
                                 std::vector<NomCatalogue>& Dossiers) const;

    std::string Chemin(std::uint32_t Dossier) const;
    // Dossiers listés de la racine au contenant de ce dossier.
    CheminDeDescente DescenteVers(std::uint32_t Dossier) const;
    // Textes des noms des dossiers sous la racine jusqu'à celui-ci compris.
    std::vector<std::string> NomsDepuisRacine(std::uint32_t Dossier) const;
    // Tous les dossiers, chacun suivi de ses sous-dossiers dans leur ordre, récursivement.
    std::vector<std::uint32_t> OrdreDuParcours() const;

  private:
    NomEnMemoire Garder(const EntreeDossier& Entree);
    // Du premier dossier sous la racine jusqu'au dossier lui-même.
    std::vector<std::uint32_t> Ascendance(std::uint32_t Dossier) const;

    std::string Racine_;
    // Par blocs qui ne bougent plus : un arbre qui grandit ne recopie pas ses noms, et ne
    // touche de mémoire neuve que pour ce qu'il garde.
    static constexpr std::size_t TailleDUnBloc = std::size_t{64} * 1024;
    using BlocDeNoms = std::array<char, TailleDUnBloc>;
    std::vector<std::unique_ptr<BlocDeNoms>> Blocs_;
    std::size_t LibreDansLeBloc_ = 0;
    char* Fin_ = nullptr;  // la première place libre du dernier bloc
    std::vector<DossierEnMemoire> Dossiers_;
    std::deque<NomEnMemoire> Images_;
    int ProfondeurMax_ = 0;
};

}  // namespace catalogue
