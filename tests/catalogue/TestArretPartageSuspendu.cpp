// Un partage dont le serveur ne répond plus (une lecture, une ouverture ou un listage sans
// réponse) : l'arrêt demandé revient quand même, le fil bloqué est laissé à son retour.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "catalogue/Catalogue.h"
#include "catalogue/Exceptions.h"
#include "catalogue/dates/ParametresFormat.h"
#include "outils/DossierTemporaire.h"
#include "outils/FabriqueJpeg.h"
#include "outils/PartageSuspendu.h"

namespace {

using tests::PartageSuspendu;
using Requete = tests::PartageSuspendu::Requete;

// One parameter of the suite: the kind of request the stalled share withholds and the path it
// withholds it for. Nom also names the instance and prefixes each failure message.
struct CasSuspendu {
    const char* Nom;
    Requete Sorte;
    const char* Chemin;
};

const CasSuspendu Cas[] = {
    {"lecture", Requete::Lecture, "/sous/b.jpg"},
    {"ouverture", Requete::Ouverture, "/sous/b.jpg"},
    {"listage", Requete::Listage, "/sous"},
};

class ArretPartageSuspendu : public ::testing::TestWithParam<CasSuspendu> {
  protected:
    void SetUp() override {
        std::string Raison;
        // Skips rather than fails when PartageSuspendu::Possible reports that the stalled share
        // cannot be set up here, with its reason as the message.
        if (!PartageSuspendu::Possible(Raison)) GTEST_SKIP() << Raison;
        catalogue::DefinirParametresFormat({"/", ":"});
        const std::string Image = tests::TexteDe(
            tests::ImageJpeg({tests::SegmentExif({tests::Ascii(36867, "2021:05:06 07:08:09")})}));
        // Every file gets the same JPEG, so the withheld /sous/b.jpg and the /sous listing named
        // in Cas both exist below the mount point.
        Temp.CreerFichier("source/a.jpg", Image);
        for (const char* Nom : {"sous/b.jpg", "sous/c.jpg", "sous/plus/d.jpg", "z/e.jpg"})
            Temp.CreerFichier(std::string("source/") + Nom, Image);
        Temp.CreerDossier("montage");
    }

    tests::DossierTemporaire Temp;  // détruit après le démontage
};

TEST_P(ArretPartageSuspendu, ArretDemandeRevientMalgreLaRequeteSansReponse) {
    const CasSuspendu& C = GetParam();
    PartageSuspendu Partage(Temp / "source", Temp / "montage", C.Sorte, C.Chemin);
    // Each case runs twice on the same mount: once with FilsDeLecture at 0, once at 4.
    for (const std::size_t Fils : {std::size_t{0}, std::size_t{4}}) {
        std::atomic<bool> Arret{false};
        catalogue::SuiviCatalogue Suivi;
        Suivi.ArretDemande = &Arret;
        catalogue::OptionsCatalogue Options;
        Options.FilsDeLecture = Fils;
        std::atomic<bool> Arrete{false};
        std::promise<void> Fin;
        std::thread Parcours([&] {
            try {
                catalogue::ListerImagesJpeg(Temp / "montage", Options, &Suivi);
            } catch (const catalogue::EArretDemande&) {
                Arrete = true;
            } catch (...) {
            }
            Fin.set_value();
        });
        // Le parcours est bien suspendu : rien ne revient de lui-même.
        std::future<void> Retour = Fin.get_future();
        // This 2-second wait has to time out. That proves the walk is held by the withheld request
        // before the stop flag is raised.
        EXPECT_EQ(Retour.wait_for(std::chrono::seconds(2)), std::future_status::timeout)
            << C.Nom << ", " << Fils << " fils : la requête n'a pas été suspendue";
        // Raising Arret is the only thing that should release the walk. The 10-second bound then
        // measures the stop path alone.
        Arret = true;
        const bool Revenu = Retour.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        EXPECT_TRUE(Revenu) << C.Nom << ", " << Fils << " fils : l'arrêt n'est pas revenu";
        // Sinon, le serveur tombé rend la main au parcours, pour finir l'essai.
        if (!Revenu) Partage.Relacher();
        Parcours.join();
        EXPECT_TRUE(Arrete) << C.Nom << ", " << Fils << " fils";
        // After a failed stop the share has been released, so running the second thread count
        // would test nothing.
        if (!Revenu) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Requetes, ArretPartageSuspendu, ::testing::ValuesIn(Cas),
                         [](const auto& Info) { return std::string(Info.param.Nom); });

}  // namespace
