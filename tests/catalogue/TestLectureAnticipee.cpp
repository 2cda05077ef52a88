// Lecture anticipée d'un dossier : chaque image reçoit son propre descripteur, dans l'ordre,
// quelle que soit la fenêtre ouverte d'avance ; faute de descripteurs la fenêtre se restreint
// sans rien mêler, et un tube n'est jamais ouvert.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/lecture/LectureAnticipee.h"
#include "catalogue/lecture/ReserveDeFils.h"
#include "catalogue/systeme/Descripteur.h"
#include "outils/DossierTemporaire.h"
#include "outils/Processus.h"

namespace {

// Sans en ouvrir un de plus, ce qui échouerait à la limite : les descripteurs vont aux
// plus petits numéros libres, ceux du test sont sous 1024.
std::size_t DescripteursOuverts() {
    std::size_t Nombre = 0;
    for (int Numero = 0; Numero < 1024; ++Numero)
        if (fcntl(Numero, F_GETFD) != -1) ++Nombre;
    return Nombre;
}

// Dans un enfant : prend chaque image et vérifie que son descripteur lit son propre contenu
// (son nom) ; rend le plus de descripteurs ouverts vus à la fois, ou le défaut trouvé.
std::string PrendreToutes(const std::string& Chemin, const std::vector<std::string>& Noms,
                          std::size_t Ouvertes, rlim_t Marge) {
    if (Marge > 0) {
        const rlim_t Limite = DescripteursOuverts() + Marge;
        const rlimit Nouvelle{Limite, Limite};
        if (setrlimit(RLIMIT_NOFILE, &Nouvelle) != 0) return "setrlimit";
    }
    const catalogue::Descripteur Dossier(open(Chemin.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::vector<catalogue::ImageAOuvrir> Images;
    for (const std::string& Nom : Noms)
        Images.push_back(
            {Nom.c_str(), static_cast<unsigned char>(Nom == "tube.jpg" ? DT_FIFO : DT_REG)});
    const std::atomic<bool> Abandon{false};
    const catalogue::OutilsDeLecture Outils("", nullptr, Abandon);
    const std::size_t Base = DescripteursOuverts();
    std::size_t Plus = 0;
    catalogue::LectureAnticipee Anticipation(Dossier.Valeur(), Images, Ouvertes, Outils);
    for (std::size_t I = 0; I < Noms.size(); ++I) {
        const catalogue::Descripteur Image = std::move(Anticipation.Prendre(I).Fichier);
        Plus = std::max(Plus, DescripteursOuverts() - Base);
        if (Noms[I] == "tube.jpg") {
            if (Image.Valide()) return "tube ouvert";
            continue;
        }
        if (!Image.Valide()) return "pas de descripteur pour " + Noms[I];
        std::string Lu(Noms[I].size(), '\0');
        if (pread(Image.Valeur(), Lu.data(), Lu.size(), 0) != static_cast<ssize_t>(Lu.size()) ||
            Lu != Noms[I])
            return Noms[I] + " a lu " + Lu;
    }
    return std::to_string(Plus);
}

TEST(LectureAnticipee, ChaqueImageSonDescripteurDansLaFenetre) {
    const tests::DossierTemporaire Dossier;
    std::vector<std::string> Noms;
    for (int I = 0; I < 60; ++I) {
        Noms.push_back(std::to_string(1000 + I) + ".jpg");
        if (I == 30) Noms.push_back("tube.jpg");
    }
    for (const std::string& Nom : Noms)
        if (Nom != "tube.jpg") Dossier.CreerFichier("R/" + Nom, Nom);
    const std::string Chemin = Dossier / "R";
    ASSERT_EQ(mkfifo((Dossier / "R/tube.jpg").c_str(), 0600), 0);
    struct Cas {
        std::size_t Ouvertes;
        rlim_t Marge;  // 0 : la limite du test
        std::size_t PlusMin, PlusMax;
    };
    const Cas Table[] = {
        {1, 0, 1, 1},      // à chaud : l'image courante seule
        {8, 0, 8, 8},      // la fenêtre demandée
        {128, 0, 60, 60},  // tout le dossier, le tube excepté
        {128, 6, 1, 6},    // peu de descripteurs : la fenêtre se restreint
    };
    for (const Cas& C : Table) {
        const auto R = tests::ExecuterFonction(
            [&] { return PrendreToutes(Chemin, Noms, C.Ouvertes, C.Marge); });
        ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs << R.Sortie;
        ASSERT_FALSE(R.Sortie.empty());
        ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(R.Sortie[0]))) << R.Sortie;
        const std::size_t Plus = std::stoul(R.Sortie);
        EXPECT_GE(Plus, C.PlusMin) << C.Ouvertes << " ouvertes, marge " << C.Marge;
        EXPECT_LE(Plus, C.PlusMax) << C.Ouvertes << " ouvertes, marge " << C.Marge;
    }
}

}  // namespace
