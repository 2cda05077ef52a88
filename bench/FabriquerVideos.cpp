// Fabrique d'un corpus de vidéos pour les mesures : N vidéos faites des vraies vidéos d'un
// dossier, sous deux formes, moov en tête (DESTINATION/debut) et moov à la fin, après les
// données (DESTINATION/fin). Seules les boîtes du premier niveau changent de place : les
// dates se lisent pareil, l'image ne se décoderait plus, ce qui ne sert pas ici.
//   fabriquer_videos SOURCES DESTINATION N
// Au-delà des sources, les vidéos sont des copies des premières. Le corpus est
// fait dans DESTINATION.partiel puis renommé : un DESTINATION présent n'est pas refait.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Boite {
    std::string Type;
    std::size_t Debut = 0;
    std::size_t Taille = 0;
};

std::uint64_t LireGrosBoutiste(const std::string& Octets, std::size_t Position, int Nombre) {
    std::uint64_t Valeur = 0;
    for (int I = 0; I < Nombre; ++I)
        Valeur = Valeur << 8 |
                 static_cast<unsigned char>(Octets[Position + static_cast<std::size_t>(I)]);
    return Valeur;
}

// Les boîtes du premier niveau ; vide si une taille sort du fichier.
std::vector<Boite> BoitesDuHaut(const std::string& Octets) {
    std::vector<Boite> Boites;
    std::size_t Position = 0;
    while (Position + 8 <= Octets.size()) {
        std::uint64_t Taille = LireGrosBoutiste(Octets, Position, 4);
        if (Taille == 1 && Position + 16 <= Octets.size())
            Taille = LireGrosBoutiste(Octets, Position + 8, 8);
        if (Taille == 0) Taille = Octets.size() - Position;
        if (Taille < 8 || Taille > Octets.size() - Position) return {};
        Boites.push_back(
            {Octets.substr(Position + 4, 4), Position, static_cast<std::size_t>(Taille)});
        Position += static_cast<std::size_t>(Taille);
    }
    return Boites;
}

// ftyp d'abord, puis moov en tête ou à la fin, les autres dans leur ordre.
std::string Reordonner(const std::string& Octets, const std::vector<Boite>& Boites,
                       bool MoovEnTete) {
    std::string Resultat;
    const auto Ajouter = [&](const Boite& B) { Resultat.append(Octets, B.Debut, B.Taille); };
    for (const Boite& B : Boites)
        if (B.Type == "ftyp") Ajouter(B);
    if (MoovEnTete)
        for (const Boite& B : Boites)
            if (B.Type == "moov") Ajouter(B);
    for (const Boite& B : Boites)
        if (B.Type != "ftyp" && B.Type != "moov") Ajouter(B);
    if (!MoovEnTete)
        for (const Boite& B : Boites)
            if (B.Type == "moov") Ajouter(B);
    return Resultat;
}

std::string LireTout(const fs::path& Chemin) {
    std::ifstream Flux(Chemin, std::ios::binary);
    return {std::istreambuf_iterator<char>(Flux), std::istreambuf_iterator<char>()};
}

void Ecrire(const fs::path& Chemin, const std::string& Octets) {
    std::ofstream Flux(Chemin, std::ios::binary);
    Flux.write(Octets.data(), static_cast<std::streamsize>(Octets.size()));
    if (!Flux) throw std::runtime_error("écriture de " + Chemin.string());
}

}  // namespace

int main(int argc, char** argv) try {
    if (argc != 4) {
        std::fprintf(stderr, "usage : fabriquer_videos SOURCES DESTINATION N\n");
        return 2;
    }
    const fs::path Sources = argv[1];
    const fs::path Destination = argv[2];
    const std::uint64_t Nombre = std::stoull(argv[3]);
    if (fs::exists(Destination)) return 0;
    const fs::path Partiel = Destination.string() + ".partiel";
    fs::remove_all(Partiel);
    std::vector<fs::path> Videos;
    for (const auto& Entree : fs::directory_iterator(Sources)) {
        std::string Extension = Entree.path().extension().string();
        std::transform(Extension.begin(), Extension.end(), Extension.begin(), ::tolower);
        if (Extension == ".mov" || Extension == ".mp4" || Extension == ".m4v" ||
            Extension == ".3gp")
            Videos.push_back(Entree.path());
    }
    std::sort(Videos.begin(), Videos.end());
    if (Videos.empty()) throw std::runtime_error("aucune vidéo dans " + Sources.string());
    for (const bool MoovEnTete : {true, false}) {
        const fs::path Dossier = Partiel / (MoovEnTete ? "debut" : "fin");
        std::vector<fs::path> Faites;
        for (std::uint64_t I = 0; I < Nombre; ++I) {
            const fs::path& Source = Videos[I % Videos.size()];
            char Nom[32];
            std::snprintf(Nom, sizeof Nom, "VID_%05llu", static_cast<unsigned long long>(I));
            // Cent par dossier, comme le corpus de JPEG : un seul dossier de mille fichiers se
            // lit autrement (tous les fils y ouvrent leurs fichiers à la fois).
            const fs::path Sous = Dossier / std::to_string(I / 100);
            fs::create_directories(Sous);
            const fs::path Cible = Sous / (Nom + Source.extension().string());
            // Des copies, pas des liens physiques : plusieurs fils qui lisent le même inode en
            // même temps se gênent dans le noyau (io_uring renvoie leurs lectures à ses fils
            // de travail), ce qu'aucune vraie collection ne fait.
            if (I < Videos.size()) {
                const std::string Octets = LireTout(Source);
                const std::vector<Boite> Boites = BoitesDuHaut(Octets);
                Ecrire(Cible, Boites.empty() ? Octets : Reordonner(Octets, Boites, MoovEnTete));
                Faites.push_back(Cible);
            } else {
                fs::copy_file(Faites[I % Videos.size()], Cible);
            }
        }
    }
    fs::rename(Partiel, Destination);
    return 0;
} catch (const std::exception& Erreur) {
    std::fprintf(stderr, "fabriquer_videos : %s\n", Erreur.what());
    return 1;
}
