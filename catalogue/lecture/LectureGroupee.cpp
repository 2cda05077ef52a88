#include "catalogue/lecture/LectureGroupee.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>

namespace catalogue {

LectureGroupee::LectureGroupee(AnneauES& Anneau, int Dossier, std::span<const ImageAOuvrir> Images,
                               std::span<const std::size_t> Morceaux, TamponsDuGroupe& Tampons)
    : Anneau_(Anneau), Tampons_(Tampons), Images_(Images.size()) {
    if (Tampons.Debuts.size() < Images.size()) Tampons.Debuts.resize(Images.size());
    Tampons.Suites.Vider();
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
        std::vector<std::uint8_t>& Tampon = Tampons.Debuts[I];
        if (Tampon.size() < Morceaux[I]) Tampon.resize(Morceaux[I]);
        Anneau_.Lire(Images_[I].Fichier, std::span(Tampon).first(Morceaux[I]));
        Lues.push_back(I);
    }
    if (Lues.empty()) return;
    const std::vector<int>& Octets = Anneau_.Executer();
    for (std::size_t K = 0; K < Lues.size(); ++K) {
        const std::size_t I = Lues[K];
        if (Octets[K] < 0) continue;
        Images_[I].Octets = std::span<const std::uint8_t>(Tampons.Debuts[I])
                                .first(static_cast<std::size_t>(Octets[K]));
    }
}

void LectureGroupee::Prolonger(std::span<const std::size_t> Indices,
                               std::span<const std::size_t> Jusqua) {
    std::vector<std::size_t> Lues;
    std::vector<std::span<std::uint8_t>> Places;
    for (std::size_t K = 0; K < Indices.size(); ++K) {
        const std::size_t I = Indices[K];
        const std::span<const std::uint8_t> Deja = Images_[I].Octets;
        if (Images_[I].Fichier < 0 || Jusqua[K] <= Deja.size()) continue;
        const std::span<std::uint8_t> Place = Tampons_.Suites.Prendre(Jusqua[K]);
        std::copy(Deja.begin(), Deja.end(), Place.begin());
        Anneau_.Lire(Images_[I].Fichier, Place.subspan(Deja.size()));
        Lues.push_back(I);
        Places.push_back(Place);
    }
    if (Lues.empty()) return;
    const std::vector<int>& Octets = Anneau_.Executer();
    for (std::size_t K = 0; K < Lues.size(); ++K) {
        DebutLu& Image = Images_[Lues[K]];
        const std::size_t Suite = Octets[K] < 0 ? 0 : static_cast<std::size_t>(Octets[K]);
        Image.Octets = std::span<const std::uint8_t>(Places[K]).first(Image.Octets.size() + Suite);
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
