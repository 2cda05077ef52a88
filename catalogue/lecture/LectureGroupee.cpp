#include "catalogue/lecture/LectureGroupee.h"

#include <dirent.h>
#include <fcntl.h>

namespace catalogue {

LectureGroupee::LectureGroupee(AnneauES& Anneau, int Dossier, std::span<const ImageAOuvrir> Images,
                               std::span<const std::size_t> Morceaux,
                               std::vector<std::vector<std::uint8_t>>& Tampons)
    : Anneau_(Anneau), Tampons_(Tampons), Images_(Images.size()) {
    if (Tampons.size() < Images.size()) Tampons.resize(Images.size());
    // Seules les entrées listées ordinaires, ouvertes comme OuvrirPourLire le fait ; les
    // autres passent par le chemin ordinaire.
    std::vector<std::size_t> Ouvertes;
    for (std::size_t I = 0; I < Images.size(); ++I) {
        if (Images[I].Type != DT_REG) continue;
        Anneau_.Ouvrir(Dossier, Images[I].Nom, DrapeauxOuvertureOrdinaire);
        Ouvertes.push_back(I);
    }
    if (Ouvertes.empty()) return;
    const std::vector<int>& Descripteurs = Anneau_.Executer();
    // Rien n'est lu avant que fstat ait vu un fichier ordinaire : un tube ou un périphérique
    // mis à la place de l'entrée est fermé aussitôt, puis repris par le chemin ordinaire. Un
    // fstat par image plutôt qu'un statx groupé dans l'anneau, que le noyau confie toujours à
    // ses fils : 64 images ouvertes, 0,17 µs de plus par image contre 1,9 µs.
    std::vector<std::size_t> Lues;
    for (std::size_t K = 0; K < Ouvertes.size(); ++K) {
        if (Descripteurs[K] < 0) continue;  // refusée, disparue, plus de descripteurs...
        FichierOuvert Ouvert = GarderSiOrdinaire(Descripteur(Descripteurs[K]));
        if (!Ouvert.Fichier.Valide()) continue;
        const std::size_t I = Ouvertes[K];
        Images_[I].Etat = *Ouvert.Etat;
        Images_[I].Fichier = Ouvert.Fichier.Liberer();
        std::vector<std::uint8_t>& Tampon = Tampons[I];
        if (Tampon.size() < Morceaux[I]) Tampon.resize(Morceaux[I]);
        Anneau_.Lire(Images_[I].Fichier, std::span(Tampon).first(Morceaux[I]));
        Lues.push_back(I);
    }
    if (Lues.empty()) return;
    const std::vector<int>& Octets = Anneau_.Executer();
    for (std::size_t K = 0; K < Lues.size(); ++K) {
        const std::size_t I = Lues[K];
        if (Octets[K] < 0) continue;
        Images_[I].Octets =
            std::span<const std::uint8_t>(Tampons[I]).first(static_cast<std::size_t>(Octets[K]));
    }
}

void LectureGroupee::Prolonger(std::span<const std::size_t> Indices,
                               std::span<const std::size_t> Jusqua) {
    std::vector<std::size_t> Lues;
    for (std::size_t K = 0; K < Indices.size(); ++K) {
        const std::size_t I = Indices[K];
        const std::size_t Deja = Images_[I].Octets.size();
        if (Images_[I].Fichier < 0 || Jusqua[K] <= Deja) continue;
        std::vector<std::uint8_t>& Tampon = Tampons_[I];
        if (Tampon.size() < Jusqua[K]) Tampon.resize(Jusqua[K]);
        Anneau_.Lire(Images_[I].Fichier, std::span(Tampon).subspan(Deja, Jusqua[K] - Deja));
        Lues.push_back(I);
    }
    if (Lues.empty()) return;
    const std::vector<int>& Octets = Anneau_.Executer();
    for (std::size_t K = 0; K < Lues.size(); ++K) {
        DebutLu& Image = Images_[Lues[K]];
        const std::size_t Suite = Octets[K] < 0 ? 0 : static_cast<std::size_t>(Octets[K]);
        Image.Octets =
            std::span<const std::uint8_t>(Tampons_[Lues[K]]).first(Image.Octets.size() + Suite);
    }
}

LectureGroupee::~LectureGroupee() {
    std::size_t Fermetures = 0;
    for (const DebutLu& Image : Images_) {
        if (Image.Fichier < 0) continue;
        Anneau_.Fermer(Image.Fichier);
        ++Fermetures;
    }
    if (Fermetures == 0) return;
    try {
        Anneau_.Executer();
    } catch (...) {
        // Le noyau a refusé l'anneau : ces descripteurs restent ouverts jusqu'à la fin du
        // processus, ce qui ne change aucun résultat.
    }
}

}  // namespace catalogue
