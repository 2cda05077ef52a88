// Outils des essais de l'index : un arbre de vraies photographies copié dans un dossier
// temporaire, un parcours qui compte les images ouvertes, l'attente d'un tour d'horloge.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/Catalogue.h"
#include "outils/DossierTemporaire.h"
#include "outils/Photos.h"

namespace tests {

struct ParcoursCompte {
    catalogue::TextesCatalogue Textes;
    int Ouverts = 0;  // images lues (le crochet AvantLectureImage)
};

// Un parcours avec la source et les annexes, sans index quand CheminIndex est vide. Les
// réglages de la locale sont pris à l'appel. IndexAvantLesDossiers : chaque dossier daté par
// l'index dès son listage, et non par ses lots (le plus souvent, selon le temps que l'index
// met à se lire).
inline ParcoursCompte ParcourirAvecIndex(const std::string& Racine, const std::string& CheminIndex,
                                         std::size_t Fils = 0, bool IndexAvantLesDossiers = false) {
    std::atomic<int> Ouverts{0};
    catalogue::OptionsCatalogue Options;
    Options.Source = true;
    Options.Annexes = true;
    Options.FilsDeLecture = Fils;
    Options.CheminIndex = CheminIndex;
    Options.AvantLectureImage = [&Ouverts] { ++Ouverts; };
    Options.IndexAvantLesDossiers = IndexAvantLesDossiers;
    ParcoursCompte Resultat;
    Resultat.Textes = catalogue::ListerImagesJpeg(Racine, Options);
    Resultat.Ouverts = Ouverts.load();
    return Resultat;
}

// Les textes d'un parcours, pour les comparer d'un coup.
inline std::string TextesDe(const ParcoursCompte& P) {
    return P.Textes.TXT + "\n--\n" + P.Textes.CSV;
}

// La date de changement d'état d'un fichier suit l'horloge grossière du noyau : le parcours
// suivant ne note un fichier changé qu'une fois cette horloge passée au-delà du changement.
inline void AttendreLHorloge() {
    timespec Fine{};
    clock_gettime(CLOCK_REALTIME, &Fine);
    for (;;) {
        timespec Grossiere{};
        clock_gettime(CLOCK_REALTIME_COARSE, &Grossiere);
        if (Grossiere.tv_sec > Fine.tv_sec ||
            (Grossiere.tv_sec == Fine.tv_sec && Grossiere.tv_nsec > Fine.tv_nsec))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Les photographies d'essai copiées sous Racine, réparties dans quelques dossiers ; rend les
// chemins des copies.
inline std::vector<std::string> CopierLesPhotos(const std::string& Racine) {
    namespace fs = std::filesystem;
    const std::vector<std::string> Dossiers = {"", "Vacances", "Vacances/Plage", "Famille"};
    std::vector<fs::path> Photos;
    for (const auto& Entree : fs::directory_iterator(CLICHARBRE_PHOTOS))
        if (Entree.is_regular_file() && Entree.path().extension() == ".jpg")
            Photos.push_back(Entree.path());
    std::sort(Photos.begin(), Photos.end());
    std::vector<std::string> Copies;
    for (std::size_t I = 0; I < Photos.size(); ++I) {
        const fs::path Dossier = fs::path(Racine) / Dossiers[I % Dossiers.size()];
        fs::create_directories(Dossier);
        const fs::path Copie = Dossier / Photos[I].filename();
        fs::copy_file(Photos[I], Copie, fs::copy_options::overwrite_existing);
        fs::permissions(Copie, fs::perms::owner_read | fs::perms::owner_write |
                                   fs::perms::group_read | fs::perms::others_read);
        Copies.push_back(Copie.string());
    }
    return Copies;
}

}  // namespace tests
