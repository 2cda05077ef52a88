// Fabrique d'un corpus de mesure : N images JPEG dans une arborescence comme celle d'un
// photographe (années, puis dossiers d'une centaine d'images, quelques autres fichiers :
// notes .txt, fiches .xmp, vidéos .MOV). Chaque image est faite des 256 premiers Kio d'une
// vraie photographie suivis d'une queue de 8 octets portant son numéro : placée après les
// données de l'image, elle rend chaque fichier distinct sans toucher à l'en-tête.
// Au-delà de --distinctes K (20 000 par défaut), les images sont des liens physiques vers
// les K premières, pour que le million tienne sur le disque.
// Avec --extension EXT (heic...), les photographies sources sont celles de cette extension et
// les images en prennent le nom.
// Le corpus est fait dans DESTINATION.partiel puis renommé : un dossier DESTINATION
// présent est complet et n'est pas refait.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t TaillePrise = 256u * 1024u;

struct OptionsCorpus {
    fs::path Photos;
    fs::path Destination;
    std::uint64_t Images = 0;
    std::uint64_t Distinctes = 20000;
    std::string Extension;  // vide : JPEG
};

struct DossierPrevu {
    fs::path Relatif;
    std::size_t Images = 0;
    std::size_t Rang = 0;  // rang dans tout le corpus : choisit le style des noms et les à-côtés
};

std::string EnMinuscules(std::string Texte) {
    for (char& C : Texte)
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    return Texte;
}

bool EstSource(const fs::path& Chemin, const std::string& Voulue) {
    const std::string Extension = EnMinuscules(Chemin.extension().string());
    if (Voulue.empty()) return Extension == ".jpg" || Extension == ".jpeg";
    return !Extension.empty() && Extension.substr(1) == EnMinuscules(Voulue);
}

// Le nom d'un style d'appareil, avec l'extension voulue dans la casse du style.
std::string AvecExtension(std::string Nom, const std::string& Voulue) {
    if (Voulue.empty()) return Nom;
    const std::size_t Point = Nom.rfind('.');
    if (Point == std::string::npos || Point + 1 >= Nom.size()) return Nom;
    const bool Majuscules = Nom[Point + 1] >= 'A' && Nom[Point + 1] <= 'Z';
    std::string Extension = EnMinuscules(Voulue);
    if (Majuscules)
        for (char& C : Extension)
            if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
    Nom.replace(Point + 1, std::string::npos, Extension);
    return Nom;
}

// Toutes les photographies du dossier, abîmées comprises, dans l'ordre de leurs chemins
// pour que deux fabrications donnent le même corpus.
std::vector<std::vector<char>> ChargerSources(const fs::path& Photos,
                                              const std::string& Extension) {
    std::vector<fs::path> Chemins;
    for (const auto& Entree : fs::recursive_directory_iterator(Photos))
        if (Entree.is_regular_file() && EstSource(Entree.path(), Extension))
            Chemins.push_back(Entree.path());
    std::sort(Chemins.begin(), Chemins.end());
    std::vector<std::vector<char>> Sources;
    for (const fs::path& Chemin : Chemins) {
        std::ifstream Flux(Chemin, std::ios::binary);
        std::vector<char> Octets(TaillePrise);
        Flux.read(Octets.data(), static_cast<std::streamsize>(Octets.size()));
        Octets.resize(static_cast<std::size_t>(Flux.gcount()));
        if (!Octets.empty()) Sources.push_back(std::move(Octets));
    }
    if (Sources.empty()) throw std::runtime_error("aucune photographie dans " + Photos.string());
    return Sources;
}

std::string DateDuJour(int Annee, std::size_t JourDeLAnnee) {
    static constexpr std::array<int, 12> JoursParMois{31, 28, 31, 30, 31, 30,
                                                      31, 31, 30, 31, 30, 31};
    int Mois = 0;
    int Jour = static_cast<int>(JourDeLAnnee % 365);
    while (Jour >= JoursParMois[static_cast<std::size_t>(Mois)])
        Jour -= JoursParMois[static_cast<std::size_t>(Mois++)];
    char Texte[32];
    std::snprintf(Texte, sizeof Texte, "%04d-%02d-%02d", Annee, Mois + 1, Jour + 1);
    return Texte;
}

// Dossiers de 60 à 140 images (100 en moyenne), répartis sur des années qui finissent en 2024.
std::vector<DossierPrevu> PrevoirDossiers(std::uint64_t Images) {
    std::mt19937 Hasard(20240601u);
    std::uniform_int_distribution<std::size_t> Taille(60, 140);
    std::vector<std::size_t> Tailles;
    for (std::uint64_t Reste = Images; Reste > 0;) {
        const std::size_t T = std::min<std::uint64_t>(Reste, Taille(Hasard));
        Tailles.push_back(T);
        Reste -= T;
    }
    static const std::array<const char*, 12> Sujets{
        "Vacances", "Anniversaire", "Randonnée", "Week-end", "Famille",  "Jardin",
        "Noël",     "Mariage",      "Plage",     "Montagne", "Brocante", "Sortie"};
    const std::size_t Nombre = Tailles.size();
    const std::size_t Annees = std::clamp<std::size_t>(Nombre / 10, 1, 25);
    std::vector<DossierPrevu> Dossiers;
    for (std::size_t K = 0; K < Nombre; ++K) {
        const std::size_t RangAnnee = K * Annees / Nombre;
        const std::size_t Premier = (RangAnnee * Nombre + Annees - 1) / Annees;
        const std::size_t Suivant = ((RangAnnee + 1) * Nombre + Annees - 1) / Annees;
        const std::size_t DansAnnee = Suivant - Premier;
        const std::size_t J = K - Premier;
        const int Annee = 2024 - static_cast<int>(Annees) + 1 + static_cast<int>(RangAnnee);
        std::string Nom = DateDuJour(Annee, J * 365 / DansAnnee);
        Nom += ' ';
        Nom += Sujets[K % Sujets.size()];
        if (DansAnnee > 365) {
            Nom += ' ';
            Nom += std::to_string(J + 1);
        }
        Dossiers.push_back({fs::path(std::to_string(Annee)) / Nom, Tailles[K], K});
    }
    return Dossiers;
}

// Noms à la manière des appareils : un compteur par style, qui continue d'un dossier à l'autre.
class NomsDImages {
  public:
    std::string Suivant(std::size_t Style) {
        const std::uint64_t N = Compteurs[Style]++;
        char Nom[64];
        switch (Style) {
            case 0:
                std::snprintf(Nom, sizeof Nom, "IMG_%04llu.JPG", Bas(N, 10000));
                break;
            case 1:
                std::snprintf(Nom, sizeof Nom, "DSC%05llu.JPG", Bas(N, 100000));
                break;
            case 2:
                std::snprintf(Nom, sizeof Nom, "DSCN%04llu.jpg", Bas(N, 10000));
                break;
            case 3:
                std::snprintf(Nom, sizeof Nom, "P%07llu.JPG", Bas(N, 10000000));
                break;
            case 4: {
                // Téléphone : date et heure dans le nom, une photographie toutes les 37 s.
                const unsigned long long Secondes = 8 * 3600 + Bas(N, 400) * 37;
                std::snprintf(Nom, sizeof Nom, "IMG_2019%02llu%02llu_%02llu%02llu%02llu.jpg",
                              1 + Bas(N / 400, 12), 1 + Bas(N / 4800, 28), Secondes / 3600,
                              Secondes / 60 % 60, Secondes % 60);
                break;
            }
            default:
                std::snprintf(Nom, sizeof Nom, "photo-%05llu.jpeg", Bas(N, 100000));
                break;
        }
        return Nom;
    }
    static constexpr std::size_t NombreStyles = 6;

  private:
    static unsigned long long Bas(std::uint64_t N, std::uint64_t Modulo) { return N % Modulo; }
    std::array<std::uint64_t, NombreStyles> Compteurs{};
};

void EcrireFichier(const fs::path& Chemin, const char* Octets, std::size_t Taille,
                   const char* Queue = nullptr, std::size_t TailleQueue = 0) {
    std::ofstream Flux(Chemin, std::ios::binary | std::ios::trunc);
    Flux.write(Octets, static_cast<std::streamsize>(Taille));
    if (Queue) Flux.write(Queue, static_cast<std::streamsize>(TailleQueue));
    Flux.close();
    if (!Flux) throw std::runtime_error("écriture impossible : " + Chemin.string());
}

void EcrireTexte(const fs::path& Chemin, const std::string& Texte) {
    EcrireFichier(Chemin, Texte.data(), Texte.size());
}

// Ce qu'on trouve à côté des images : notes, fiches XMP de quelques images, une vidéo.
void AjouterACotes(const fs::path& Dossier, const DossierPrevu& Prevu,
                   const std::vector<std::string>& NomsImages, std::uint64_t& Autres) {
    if (Prevu.Rang % 3 == 0) {
        EcrireTexte(Dossier / "notes.txt", "Tri à faire.\nPhotos à envoyer à la famille.\n");
        ++Autres;
    }
    if (Prevu.Rang % 4 == 1) {
        for (std::size_t I = 0; I < NomsImages.size(); I += 10) {
            const std::string Souche = fs::path(NomsImages[I]).stem().string();
            EcrireTexte(
                Dossier / (Souche + ".xmp"),
                "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/"
                "1999/02/22-rdf-syntax-ns#\"/></x:xmpmeta>\n");
            ++Autres;
        }
    }
    if (Prevu.Rang % 7 == 3) {
        const std::vector<char> Video(48u * 1024u, '\x5a');
        char Nom[32];
        std::snprintf(Nom, sizeof Nom, "MVI_%04zu.MOV", Prevu.Rang % 10000);
        EcrireFichier(Dossier / Nom, Video.data(), Video.size());
        ++Autres;
    }
}

void Fabriquer(const OptionsCorpus& Options) {
    const auto Sources = ChargerSources(Options.Photos, Options.Extension);
    const fs::path Partiel = Options.Destination.string() + ".partiel";
    fs::remove_all(Partiel);
    fs::create_directories(Partiel);

    NomsDImages Noms;
    std::vector<fs::path> Distinctes;
    std::uint64_t Numero = 0;
    std::uint64_t Autres = 0;
    std::uint64_t Octets = 0;
    const auto Dossiers = PrevoirDossiers(Options.Images);
    for (const DossierPrevu& Prevu : Dossiers) {
        const fs::path Dossier = Partiel / Prevu.Relatif;
        fs::create_directories(Dossier);
        std::vector<std::string> NomsImages;
        for (std::size_t I = 0; I < Prevu.Images; ++I, ++Numero) {
            NomsImages.push_back(AvecExtension(Noms.Suivant(Prevu.Rang % NomsDImages::NombreStyles),
                                               Options.Extension));
            const fs::path Chemin = Dossier / NomsImages.back();
            if (Numero < Options.Distinctes) {
                const auto& Source = Sources[Numero % Sources.size()];
                char Queue[8];
                for (std::size_t B = 0; B < sizeof Queue; ++B)
                    Queue[B] = static_cast<char>((Numero >> (8 * B)) & 0xffu);
                EcrireFichier(Chemin, Source.data(), Source.size(), Queue, sizeof Queue);
                Octets += Source.size() + sizeof Queue;
                Distinctes.push_back(Chemin);
            } else {
                fs::create_hard_link(Distinctes[Numero % Options.Distinctes], Chemin);
            }
        }
        AjouterACotes(Dossier, Prevu, NomsImages, Autres);
    }
    fs::rename(Partiel, Options.Destination);
    std::printf(
        "%s : %llu images (%zu distinctes, %zu photographies sources), %zu dossiers, "
        "%llu autres fichiers, %llu Mo d'images distinctes\n",
        Options.Destination.string().c_str(), static_cast<unsigned long long>(Numero),
        Distinctes.size(), Sources.size(), Dossiers.size(), static_cast<unsigned long long>(Autres),
        static_cast<unsigned long long>(Octets >> 20));
}

bool LireNombre(const char* Texte, std::uint64_t& Nombre) {
    char* Fin = nullptr;
    Nombre = std::strtoull(Texte, &Fin, 10);
    return Fin != Texte && *Fin == '\0' && Nombre > 0;
}

}  // namespace

int main(int argc, char** argv) {
    OptionsCorpus Options;
    std::vector<std::string> Positionnels;
    bool Valides = true;
    for (int I = 1; I < argc; ++I) {
        if (std::strcmp(argv[I], "--distinctes") == 0 && I + 1 < argc)
            Valides = LireNombre(argv[++I], Options.Distinctes) && Valides;
        else if (std::strcmp(argv[I], "--extension") == 0 && I + 1 < argc)
            Options.Extension = argv[++I];
        else
            Positionnels.emplace_back(argv[I]);
    }
    if (!Valides || Positionnels.size() != 3 ||
        !LireNombre(Positionnels[2].c_str(), Options.Images)) {
        std::fputs(
            "usage : fabriquer_corpus PHOTOS DESTINATION N [--distinctes K] [--extension EXT]\n",
            stderr);
        return 2;
    }
    Options.Photos = Positionnels[0];
    Options.Destination = Positionnels[1];
    try {
        if (fs::exists(Options.Destination)) {
            std::printf("%s existe déjà : gardé tel quel\n", Options.Destination.string().c_str());
            return 0;
        }
        Fabriquer(Options);
    } catch (const std::exception& Erreur) {
        std::fprintf(stderr, "fabriquer_corpus : %s\n", Erreur.what());
        return 1;
    }
    return 0;
}
