// Politique des fils : les cœurs comptés sont ceux que le processus peut occuper (affinité,
// quota du cgroup), et un parcours n'en lance pas plus qu'elle n'en permet.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "catalogue/Catalogue.h"
#include "catalogue/lecture/PolitiqueDesFils.h"
#include "outils/DossierTemporaire.h"
#include "outils/FabriqueJpeg.h"
#include "outils/Processus.h"

namespace {

using catalogue::CoeursDuQuota;
using catalogue::PolitiqueDesFils;
using tests::DossierTemporaire;

// One table row: the cpu.max files to create under a fake cgroup root, keyed by directory relative
// to it, the text standing in for /proc/self/cgroup, and the expected core count, where nullopt
// means no quota is reported.
struct CasQuota {
    const char* Nom;
    std::map<std::string, std::string> CpuMax;  // dossier du cgroup -> contenu de cpu.max
    const char* Cgroup;                         // contenu de /proc/self/cgroup
    std::optional<std::size_t> Attendu;
};

// The rows pin down the rules. Quota over period is rounded up, so 150000/100000 gives 2 and
// 50000/100000 gives 1. The strictest bound among the leaf and its parents wins. A leaf set to max
// still takes a parent's bound. An unreadable or zero value is skipped and the parents are still
// read. Only the 0:: line counts.
TEST(PolitiqueDesFils, QuotaDuCgroupLuDansLeDossierEtSesParents) {
    // The v2 path /tranche/service makes the lookup visit cg/tranche/service, then cg/tranche,
    // then cg itself, as the root-bound row shows.
    const char* const Feuille = "0::/tranche/service\n";
    const CasQuota Cas[] = {
        {"sans fichier", {}, Feuille, std::nullopt},
        {"sans borne", {{"tranche/service", "max 100000\n"}}, Feuille, std::nullopt},
        {"un cœur et demi", {{"tranche/service", "150000 100000\n"}}, Feuille, 2},
        {"un demi-cœur", {{"tranche/service", "50000 100000\n"}}, Feuille, 1},
        {"deux cœurs juste", {{"tranche/service", "200000 100000"}}, Feuille, 2},
        {"parent plus strict",
         {{"tranche/service", "400000 100000\n"}, {"tranche", "100000 100000\n"}},
         Feuille,
         1},
        {"feuille plus stricte",
         {{"tranche/service", "100000 100000\n"}, {"tranche", "300000 100000\n"}},
         Feuille,
         1},
        {"borne à la racine", {{"", "300000 100000\n"}}, Feuille, 3},
        {"parent borné, feuille sans borne",
         {{"tranche/service", "max 100000\n"}, {"tranche", "250000 100000\n"}},
         Feuille,
         3},
        {"texte illisible", {{"tranche/service", "beaucoup\n"}}, Feuille, std::nullopt},
        {"période nulle", {{"tranche/service", "100000 0\n"}}, Feuille, std::nullopt},
        {"quota nul", {{"tranche/service", "0 100000\n"}}, Feuille, std::nullopt},
        {"un seul nombre", {{"tranche/service", "100000\n"}}, Feuille, std::nullopt},
        {"nombre suivi de lettres",
         {{"tranche/service", "200000x 100000\n"}},
         Feuille,
         std::nullopt},
        {"illisible, parent lisible",
         {{"tranche/service", "-5 100000\n"}, {"tranche", "200000 100000\n"}},
         Feuille,
         2},
        {"cgroup v1 seulement",
         {{"tranche/service", "100000 100000\n"}},
         "4:cpu,cpuacct:/tranche/service\n",
         std::nullopt},
        {"ligne v2 parmi les v1",
         {{"tranche/service", "100000 100000\n"}},
         "4:cpu,cpuacct:/autre\n0::/tranche/service\n",
         1},
    };
    for (const CasQuota& C : Cas) {
        // A fresh directory for each row keeps one row's cpu.max files out of the next.
        const DossierTemporaire Temp;
        // The leaf directory exists even with no files, so the "sans fichier" row checks a missing
        // cpu.max, not a missing cgroup.
        Temp.CreerDossier("cg/tranche/service");
        // An empty key stands for the cgroup root, whose file is cg/cpu.max.
        for (const auto& [Dossier, Contenu] : C.CpuMax)
            Temp.CreerFichier(Dossier.empty() ? "cg/cpu.max" : "cg/" + Dossier + "/cpu.max",
                              Contenu);
        // The root and the cgroup text are passed in, so nothing under the real /sys or /proc is
        // read here.
        EXPECT_EQ(CoeursDuQuota(Temp / "cg", C.Cgroup), C.Attendu) << C.Nom;
    }
}

// With one core, the default is 2 threads with the ring (true) and 32 without; 16 cores without
// the ring give 64. A count of zero cores is raised to 1.
TEST(PolitiqueDesFils, NombresDeFilsSelonLesCoeurs) {
    EXPECT_EQ(PolitiqueDesFils(1).FilsParDefaut(true), 2u);
    EXPECT_EQ(PolitiqueDesFils(1).FilsParDefaut(false), 32u);
    EXPECT_EQ(PolitiqueDesFils(16).FilsParDefaut(false), 64u);
    EXPECT_EQ(PolitiqueDesFils(0).Coeurs(), 1u);
    EXPECT_EQ(PolitiqueDesFils(4).FilsDeLaReserve(5, true), 5u);  // -j l'emporte
    EXPECT_EQ(PolitiqueDesFils(4).FilsDeLaReserve(1, true), 0u);  // un seul : pas de réserve
}

// Each entry of /proc/self/task is one thread of this process.
std::size_t FilsDuProcessus() {
    std::size_t N = 0;
    for ([[maybe_unused]] const auto& F : std::filesystem::directory_iterator("/proc/self/task"))
        ++N;
    return N;
}

// Épinglé sur un cœur, le processus compte un cœur, et un parcours laissé libre de choisir
// ne lance pas plus de fils que la politique n'en donne ; au départ, pas plus que de cœurs.
// Avec et sans l'anneau du noyau : les deux nombres par défaut.
TEST(PolitiqueDesFils, ProcessusEpingleSurUnCoeur) {
    const DossierTemporaire Temp;
    for (int I = 0; I < 90; ++I)
        Temp.CreerFichier("R/" + std::to_string(I % 3) + "/" + std::to_string(I) + ".jpg",
                          tests::TexteDe(tests::ImageJpeg(
                              {tests::SegmentExif({tests::Ascii(36867, "2021:05:06 07:08:09")})})));
    // Each variant runs in ExecuterFonction, whose returned string is checked as R.Sortie below.
    for (const bool SansAnneau : {false, true}) {
        const tests::ResultatProcessus R = tests::ExecuterFonction([&] {
            // Set first, before the policy and the listing in this run read their settings.
            if (SansAnneau) setenv("CLICHARBRE_SANS_IO_URING", "1", 1);
            cpu_set_t Masque;
            if (sched_getaffinity(0, sizeof Masque, &Masque) != 0) return std::string("affinité");
            // Finds the lowest CPU in the current mask, then pins the process to that one alone.
            int Premier = 0;
            while (!CPU_ISSET(Premier, &Masque)) ++Premier;
            CPU_ZERO(&Masque);
            CPU_SET(Premier, &Masque);
            if (sched_setaffinity(0, sizeof Masque, &Masque) != 0) return std::string("épinglage");
            std::string Ecarts;
            // Built after pinning, so the policy sees the single-core affinity.
            const PolitiqueDesFils Politique = PolitiqueDesFils::DuProcessus();
            if (catalogue::CoeursDeLAffinite() != 1) Ecarts += "affinité non comptée\n";
            if (Politique.Coeurs() != 1)
                Ecarts += std::to_string(Politique.Coeurs()) + " cœurs comptés\n";
            if (catalogue::FilsDeLectureParDefaut(true) != 2)
                Ecarts += std::to_string(catalogue::FilsDeLectureParDefaut(true)) +
                          " fils par défaut avec l'anneau\n";
            if (catalogue::FilsDeLectureParDefaut(false) != 32)
                Ecarts += std::to_string(catalogue::FilsDeLectureParDefaut(false)) +
                          " fils par défaut sans l'anneau\n";
            // Asking for 0 threads matches Options.FilsDeLecture = 0 below, so the listing makes
            // the same choice.
            const catalogue::ChoixDesFils Choix = Politique.Choisir(Temp / "R", 0);
            // ThreadSanitizer démarre son propre fil au premier fil créé : il compte dès avant.
            std::thread([] {}).join();
            // Taken after the throwaway thread, so only threads started by the listing are
            // counted.
            const std::size_t Avant = FilsDuProcessus();
            std::atomic<std::size_t> AuDepart{0};
            std::atomic<std::size_t> Plus{0};
            catalogue::OptionsCatalogue Options;
            Options.FilsDeLecture = 0;
            // Runs before each image read and samples how many threads the listing has added.
            Options.AvantLectureImage = [&] {
                const std::size_t N = FilsDuProcessus() - Avant;
                std::size_t Zero = 0;
                // Replaces AuDepart only while it is still zero, so it keeps the first nonzero
                // sample.
                AuDepart.compare_exchange_strong(Zero, N);
                std::size_t P = Plus.load();
                // Raises Plus to N only when N is larger; a failed exchange reloads P and retries.
                while (N > P && !Plus.compare_exchange_weak(P, N)) {
                }
            };
            catalogue::ListerImagesJpeg(Temp / "R", Options);
            // The peak must stay within what Choisir allowed in total.
            if (Plus > Choix.Fils)
                Ecarts += std::to_string(Plus) + " fils lancés pour " + std::to_string(Choix.Fils) +
                          " permis\n";
            // The first sample must stay within the chosen core count, one here.
            if (AuDepart > Choix.Coeurs)
                Ecarts += std::to_string(AuDepart) + " fils au départ pour " +
                          std::to_string(Choix.Coeurs) + " cœur\n";
            return Ecarts.empty() ? std::string("ok") : Ecarts;
        });
        ASSERT_EQ(R.CodeSortie, 0) << R.Erreurs;
        EXPECT_EQ(R.Sortie, "ok") << (SansAnneau ? "sans l'anneau" : "avec l'anneau");
    }
}

}  // namespace
