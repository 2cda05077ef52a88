// Le second parcours d'un arbre inchangé contre le premier : l'index sert chaque date sans
// ouvrir l'image. Donne aussi la taille de la base par image. Un banc, pas un essai.
//   index_second_parcours CORPUS [--repetitions N]
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"

namespace {

namespace fs = std::filesystem;
using Horloge = std::chrono::steady_clock;

// Takes the vector by value so it can sort a copy. With an even count it returns the upper middle:
// {3,1,4,2} sorts to {1,2,3,4}, and index 2 gives 3. main always passes at least one value,
// because Repetitions is at least 1.
double Mediane(std::vector<double> Mesures) {
    std::sort(Mesures.begin(), Mesures.end());
    return Mesures[Mesures.size() / 2];
}

// Un parcours complet (liste et CSV), en secondes ; Lues : les images ouvertes.
double Parcourir(const std::string& Racine, const std::string& Base, std::size_t& Lues) {
    catalogue::OptionsCatalogue Options;
    Options.CheminIndex = Base;
    std::size_t Compte = 0;
    // The counter is bumped with an atomic add so that increments are not lost if the callback
    // runs on several threads.
    Options.AvantLectureImage = [&Compte] { __atomic_add_fetch(&Compte, 1, __ATOMIC_RELAXED); };
    const auto Debut = Horloge::now();
    const catalogue::TextesCatalogue Textes = catalogue::ListerImagesJpeg(Racine, Options);
    const double Duree = std::chrono::duration<double>(Horloge::now() - Debut).count();
    Lues = Compte;
    if (Textes.CSV.empty()) std::fputs("aucune image\n", stderr);
    return Duree;
}

std::uintmax_t TailleDe(const std::string& Base) {
    std::uintmax_t Total = 0;
    // Adds the base to its SQLite WAL and shared-memory side files. A file that is missing sets
    // the error code and counts as zero.
    for (const char* Suffixe : {"", "-wal", "-shm"}) {
        std::error_code Faute;
        const std::uintmax_t Taille = fs::file_size(Base + Suffixe, Faute);
        if (!Faute) Total += Taille;
    }
    return Total;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage : index_second_parcours CORPUS [--repetitions N]\n", stderr);
        return 2;
    }
    const std::string Racine = argv[1];
    int Repetitions = 5;
    // The option is read only when there are exactly four arguments. Zero, a negative number or
    // non-numeric text from atoi becomes 1.
    if (argc == 4 && std::strcmp(argv[2], "--repetitions") == 0)
        Repetitions = std::max(1, std::atoi(argv[3]));
    std::string Modele = (fs::temp_directory_path() / "index-banc-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so Modele then holds the path of the new directory.
    if (mkdtemp(Modele.data()) == nullptr) return 1;
    const std::string Base = Modele + "/index.sqlite";
    std::size_t Lues = 0;
    // This warm-up pass without an index is not timed. Its Lues becomes the image count, since
    // every image is opened.
    Parcourir(Racine, "", Lues);  // à chaud
    std::vector<double> Sans, Premiers, Seconds;
    std::size_t LuesPremier = 0, LuesSecond = 0;
    for (int I = 0; I < Repetitions; ++I) {
        Sans.push_back(Parcourir(Racine, "", Lues));
        // The index is emptied before each first pass, so every "first" timing fills it from
        // nothing and the second pass then reuses it.
        catalogue::ViderIndex(Base);
        Premiers.push_back(Parcourir(Racine, Base, LuesPremier));
        Seconds.push_back(Parcourir(Racine, Base, LuesSecond));
    }
    const std::uintmax_t Taille = TailleDe(Base);
    std::printf("images : %zu (lues au premier parcours : %zu, au second : %zu)\n", Lues,
                LuesPremier, LuesSecond);
    std::printf(
        "sans index : %.3f s ; premier avec index : %.3f s ; second : %.3f s "
        "(médianes de %d)\n",
        Mediane(Sans), Mediane(Premiers), Mediane(Seconds), Repetitions);
    std::printf("second / premier : %.2f ; second / sans index : %.2f\n",
                Mediane(Seconds) / Mediane(Premiers), Mediane(Seconds) / Mediane(Sans));
    std::printf("base : %ju octets, %.0f octets par image\n", Taille,
                Lues == 0 ? 0.0 : static_cast<double>(Taille) / static_cast<double>(Lues));
    catalogue::ViderIndex(Base);
    fs::remove_all(Modele);
    return 0;
}
