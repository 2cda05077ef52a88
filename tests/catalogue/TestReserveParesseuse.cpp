// La réserve ne lance ses fils, et chaque fil son anneau, qu'au travail qui les demande : un
// parcours sans image n'en paie aucun, et un arrêt demandé avant tout travail revient.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "catalogue/Catalogue.h"
#include "catalogue/Exceptions.h"
#include "catalogue/dates/ParametresFormat.h"
#include "catalogue/lecture/ReserveDeFils.h"
#include "outils/DossierTemporaire.h"

namespace {

using catalogue::ChoixDesFils;
using catalogue::ReserveDeFils;
using tests::DossierTemporaire;

std::size_t FilsDuProcessus() {
    std::size_t N = 0;
    for ([[maybe_unused]] const auto& F : std::filesystem::directory_iterator("/proc/self/task"))
        ++N;
    return N;
}

// Un fil attendu (join) peut encore paraître un instant dans /proc, le temps que le noyau
// finisse de le défaire : la liste est relue jusqu'à ce qu'il en parte.
std::size_t FilsRestants(std::size_t Attendus) {
    std::size_t N = FilsDuProcessus();
    for (int Essai = 0; Essai < 2000 && N > Attendus; ++Essai) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        N = FilsDuProcessus();
    }
    return N;
}

// Anneaux ouverts par le processus : leurs descripteurs mènent à « anon_inode:[io_uring] ».
std::size_t AnneauxOuverts() {
    std::size_t N = 0;
    for (const auto& F : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code Erreur;
        const std::filesystem::path Cible = std::filesystem::read_symlink(F.path(), Erreur);
        if (!Erreur && Cible.string().find("io_uring") != std::string::npos) ++N;
    }
    return N;
}

// Un travail qui attend qu'on le libère : le fil qui le tient reste occupé.
class TravailRetenu : public catalogue::Travail {
  public:
    void Liberer() {
        std::lock_guard Verrou(Acces_);
        Libre_ = true;
        Avis_.notify_all();
    }
    bool Commence() const { return Commence_; }

  protected:
    void Faire(catalogue::OutilsDeLecture&) override {
        Commence_ = true;
        std::unique_lock Verrou(Acces_);
        Avis_.wait(Verrou, [this] { return Libre_; });
    }

  private:
    std::mutex Acces_;
    std::condition_variable Avis_;
    bool Libre_ = false;
    std::atomic<bool> Commence_{false};
};

class ReserveParesseuse : public ::testing::Test {
  protected:
    // ThreadSanitizer démarre son propre fil au premier fil créé : il compte dès avant.
    void SetUp() override {
        std::thread([] {}).join();
        // Le fil attendu peut encore paraître : le moins vu sur quelques relevés.
        FilsAvant = FilsDuProcessus();
        for (int Releve = 0; Releve < 10; ++Releve) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            FilsAvant = std::min(FilsAvant, FilsDuProcessus());
        }
    }

    std::size_t FilsAvant = 0;
};

TEST_F(ReserveParesseuse, SansTravailAucunFil) {
    {
        const ReserveDeFils Reserve(ChoixDesFils{8, true, 4}, "", nullptr);
        EXPECT_EQ(Reserve.NombreDeFils(), 8U);
        EXPECT_EQ(FilsDuProcessus(), FilsAvant);
    }
    EXPECT_EQ(FilsDuProcessus(), FilsAvant);
}

// Chaque travail retenu occupe un fil : autant de fils que de travaux, jusqu'aux cœurs de la
// régulation, jamais davantage ; un travail de plus attend son tour.
TEST_F(ReserveParesseuse, AutantDeFilsQueDeTravauxJusquAuxCoeurs) {
    constexpr std::size_t Coeurs = 3;
    std::vector<std::shared_ptr<TravailRetenu>> Travaux;
    {
        ReserveDeFils Reserve(ChoixDesFils{8, false, Coeurs}, "", nullptr);
        for (std::size_t N = 1; N <= Coeurs + 1; ++N) {
            Travaux.push_back(std::make_shared<TravailRetenu>());
            Reserve.Soumettre(Travaux.back());
            const std::size_t Occupes = std::min(N, Coeurs);
            // Un fil lancé prend son travail un peu après.
            for (int Essai = 0; Essai < 5000; ++Essai) {
                const auto Commences = std::count_if(Travaux.begin(), Travaux.end(),
                                                     [](const auto& T) { return T->Commence(); });
                if (static_cast<std::size_t>(Commences) >= Occupes) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            EXPECT_EQ(FilsDuProcessus(), FilsAvant + Occupes) << N << " travaux";
        }
        EXPECT_FALSE(Travaux.back()->Commence());
        for (const auto& T : Travaux) T->Liberer();
        for (const auto& T : Travaux)
            while (!T->Fini()) Reserve.Attendre(*T, ReserveDeFils::Patience);
        EXPECT_LE(FilsDuProcessus(), FilsAvant + Coeurs);
    }
    EXPECT_EQ(FilsRestants(FilsAvant), FilsAvant);
}

struct CasSansImage {
    const char* Nom;
    std::vector<const char*> Dossiers;
    std::size_t Listes;  // dossiers listés, la racine comprise
};

const std::array<CasSansImage, 2> CasSansImages = {{
    {"vide", {}, 1},
    {"sans_image", {"a", "b/c"}, 4},
}};

class ParcoursSansImage : public ReserveParesseuse,
                          public ::testing::WithParamInterface<CasSansImage> {
  protected:
    void SetUp() override {
        ReserveParesseuse::SetUp();
        catalogue::DefinirParametresFormat({"/", ":"});
    }
};

// Seul le listage travaille : pas plus de fils que de dossiers listés à la fois, et aucun
// anneau, qui ne sert qu'aux images.
TEST_P(ParcoursSansImage, NiFilDeLectureNiAnneau) {
    DossierTemporaire Temp;
    Temp.CreerDossier("R");
    for (const char* Dossier : GetParam().Dossiers) Temp.CreerDossier(std::string("R/") + Dossier);
    Temp.CreerFichier("R/notes.txt", "rien");
    std::size_t PlusDeFils = 0;
    std::size_t PlusDAnneaux = 0;
    catalogue::SuiviCatalogue Suivi;
    Suivi.SurProgression = [&](const catalogue::Progression&) {
        PlusDeFils = std::max(PlusDeFils, FilsDuProcessus());
        PlusDAnneaux = std::max(PlusDAnneaux, AnneauxOuverts());
    };
    catalogue::OptionsCatalogue Options;
    Options.FilsDeLecture = 8;
    catalogue::ListerImagesJpeg(Temp / "R", Options, &Suivi);
    EXPECT_LE(PlusDeFils, FilsAvant + GetParam().Listes);
    EXPECT_EQ(PlusDAnneaux, 0U);
    EXPECT_EQ(FilsRestants(FilsAvant), FilsAvant);
}

INSTANTIATE_TEST_SUITE_P(Arbres, ParcoursSansImage, ::testing::ValuesIn(CasSansImages),
                         [](const auto& Info) { return std::string(Info.param.Nom); });

// L'arrêt déjà demandé : le parcours revient sans avoir rien laissé derrière lui.
TEST_F(ReserveParesseuse, ArretDemandeAvantLePremierTravailRevient) {
    DossierTemporaire Temp;
    Temp.CreerFichier("R/a.jpg", "pas une image");
    const std::atomic<bool> Arret{true};
    catalogue::SuiviCatalogue Suivi;
    Suivi.ArretDemande = &Arret;
    for (const std::size_t Fils : {std::size_t{1}, std::size_t{8}}) {
        catalogue::OptionsCatalogue Options;
        Options.FilsDeLecture = Fils;
        EXPECT_THROW(catalogue::ListerImagesJpeg(Temp / "R", Options, &Suivi),
                     catalogue::EArretDemande)
            << Fils << " fils";
        EXPECT_EQ(FilsRestants(FilsAvant), FilsAvant) << Fils << " fils";
    }
}

}  // namespace
