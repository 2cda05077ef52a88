// Bancs des fonctions chaudes du moteur : le lecteur d'en-tête sur chaque sorte de
// photographie chargée en mémoire, puis lue d'un fichier ouvert, en entier ou jusqu'à la
// date de prise de vue ; la ligne CSV, faite d'un chemin puis telle que le parcours l'ajoute ;
// le tri d'un dossier de 10 000 noms. bancs_fonctions [--photos=DOSSIER] [options de Google
// Benchmark]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/Catalogue.h"
#include "catalogue/dates/SourcesDeDate.h"
#include "catalogue/entetes/LecteurEnTete.h"
#include "catalogue/entetes/LecteurJpeg.h"
#include "catalogue/sorties/LigneCsv.h"

namespace {

struct Echantillon {
    const char* Sorte;
    const char* Fichier;
};

// Une photographie de chaque sorte que le lecteur rencontre.
constexpr Echantillon Echantillons[] = {
    {"Canon", "Canon_40D.jpg"},
    {"Nikon", "Nikon_D70.jpg"},
    {"XmpSeul", "xmp/BlueSquare.jpg"},
    {"Iptc", "tests/87_OSError.jpg"},
    {"SansMetadonnees", "exif-org/sony-powershota5.jpg"},
};

std::vector<std::uint8_t> Charger(const std::string& Chemin) {
    std::ifstream Flux(Chemin, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(Flux), {});
}

void AnalyserEnMemoire(benchmark::State& Etat, const std::string& Chemin) {
    const std::vector<std::uint8_t> Octets = Charger(Chemin);
    if (Octets.empty()) {
        Etat.SkipWithError(("illisible : " + Chemin).c_str());
        return;
    }
    for (auto _ : Etat) {
        catalogue::ChampsDates Champs = catalogue::AnalyserEnTeteJpeg(Octets);
        benchmark::DoNotOptimize(Champs);
    }
    Etat.SetItemsProcessed(Etat.iterations());
}

// Le même en-tête lu d'un fichier en cache : ajoute l'appel read() et le tampon réutilisé.
// Lecture rend tous les champs, ou la date de prise de vue comme le parcours.
template <typename Lecture>
void LireDuFichier(benchmark::State& Etat, const std::string& Chemin, Lecture Lire,
                   catalogue::FormatImage Format, catalogue::Lecture Mode) {
    const int Descripteur = open(Chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (Descripteur < 0) {
        Etat.SkipWithError(("illisible : " + Chemin).c_str());
        return;
    }
    catalogue::LecteurEnTete Lecteur;
    for (auto _ : Etat) {
        lseek(Descripteur, 0, SEEK_SET);
        auto Resultat = Lire(Lecteur.Lire(Descripteur, Format, Mode));
        benchmark::DoNotOptimize(Resultat);
    }
    close(Descripteur);
    Etat.SetItemsProcessed(Etat.iterations());
}

// Les mêmes photos en HEIC (ImageMagick, métadonnées copiées par exiftool), dans un dossier
// temporaire : ce qu'un conteneur ISOBMFF coûte de plus qu'un JPEG.
class HeicDesPhotos {
  public:
    HeicDesPhotos() {
        std::string Modele =
            (std::filesystem::temp_directory_path() / "bancs-heic-XXXXXX").string();
        if (mkdtemp(Modele.data())) Dossier_ = Modele;
    }
    ~HeicDesPhotos() {
        if (!Dossier_.empty()) std::filesystem::remove_all(Dossier_);
    }
    HeicDesPhotos(const HeicDesPhotos&) = delete;
    HeicDesPhotos& operator=(const HeicDesPhotos&) = delete;

    // Chemin du HEIC fait de la photo ; vide quand les outils manquent.
    std::string Faire(const std::string& Photo, const std::string& Nom) const {
        if (Dossier_.empty()) return {};
        const std::string Chemin = Dossier_ + "/" + Nom + ".heic";
        const std::string Commande = "convert '" + Photo + "' -resize 10% '" + Chemin +
                                     "' && exiftool -q -overwrite_original -TagsFromFile '" +
                                     Photo + "' -all:all '" + Chemin + "'";
        return std::system(Commande.c_str()) == 0 ? Chemin : std::string{};
    }

  private:
    std::string Dossier_;
};

catalogue::ChampsDates TousLesChamps(const catalogue::EnTeteImage& EnTete) {
    return catalogue::ChampsComplets(EnTete);
}

void LigneCSV(benchmark::State& Etat) {
    const std::string Racine = "/home/marie/Photos";
    const std::string Fichier = Racine + "/2019/2019-07-14 Bretagne/Jour 2/IMG_4521.JPG";
    for (auto _ : Etat) {
        std::string Ligne =
            catalogue::ConstruireLigneCSV(Racine, Fichier, "14/07/2019", "10:21:33", 3);
        benchmark::DoNotOptimize(Ligne);
    }
    Etat.SetItemsProcessed(Etat.iterations());
}

// Ce que le parcours fait pour chaque image : le début de ligne de son dossier est déjà prêt.
void LigneCSVDuParcours(benchmark::State& Etat) {
    const std::vector<std::string> Dossiers = {"2019", "2019-07-14 Bretagne", "Jour 2"};
    const std::string Debut = catalogue::DebutDeLigne(Dossiers, 3);
    std::string Texte;
    for (auto _ : Etat) {
        Texte.clear();
        catalogue::AjouterLigneCSV(Texte, Debut, "IMG_4521.JPG", "14/07/2019", "10:21:33");
        benchmark::DoNotOptimize(Texte.data());
    }
    Etat.SetItemsProcessed(Etat.iterations());
}

// Noms de plusieurs appareils mêlés, comme un dossier où l'on a tout versé.
std::vector<std::string> NomsDeDossier(std::size_t Nombre) {
    std::vector<std::string> Noms;
    char Nom[64];
    for (std::size_t I = 0; I < Nombre; ++I) {
        switch (I % 5) {
            case 0:
                std::snprintf(Nom, sizeof Nom, "IMG_%04zu.JPG", I / 5 % 10000);
                break;
            case 1:
                std::snprintf(Nom, sizeof Nom, "DSC%05zu.jpg", I / 5);
                break;
            case 2:
                std::snprintf(Nom, sizeof Nom, "DSCN%04zu.JPG", I / 5 % 10000);
                break;
            case 3:
                std::snprintf(Nom, sizeof Nom, "P%07zu.JPG", 1000000 + I / 5);
                break;
            default:
                std::snprintf(Nom, sizeof Nom, "IMG_2019%02zu%02zu_%06zu.jpg", 1 + I / 5 % 12,
                              1 + I / 60 % 28, I / 5 * 7 % 240000);
                break;
        }
        Noms.emplace_back(Nom);
    }
    std::mt19937 Hasard(12345u);
    std::shuffle(Noms.begin(), Noms.end(), Hasard);
    return Noms;
}

void TriDossier(benchmark::State& Etat) {
    const std::vector<std::string> Melanges =
        NomsDeDossier(static_cast<std::size_t>(Etat.range(0)));
    for (auto _ : Etat) {
        Etat.PauseTiming();
        std::vector<std::string> Liste = Melanges;
        Etat.ResumeTiming();
        catalogue::TrierListe(Liste);
        benchmark::DoNotOptimize(Liste.data());
    }
    Etat.SetItemsProcessed(Etat.iterations() * Etat.range(0));
}

// Une photo agrandie à 3000×2000 et bruitée, comme une vraie en PNG (des Mio d'IDAT), ses
// métadonnées copiées par exiftool (eXIf et iTXt avant IDAT), puis la même aux métadonnées
// déplacées après IDAT : ce que coûte d'aller les chercher après l'image.
class PngDesPhotos {
  public:
    PngDesPhotos() {
        std::string Modele = (std::filesystem::temp_directory_path() / "bancs-png-XXXXXX").string();
        if (mkdtemp(Modele.data())) Dossier_ = Modele;
    }
    ~PngDesPhotos() {
        if (!Dossier_.empty()) std::filesystem::remove_all(Dossier_);
    }
    PngDesPhotos(const PngDesPhotos&) = delete;
    PngDesPhotos& operator=(const PngDesPhotos&) = delete;

    // Chemins du PNG aux métadonnées avant puis après l'image ; vides quand les outils manquent.
    std::pair<std::string, std::string> Faire(const std::string& Photo,
                                              const std::string& Nom) const {
        if (Dossier_.empty()) return {};
        const std::string Avant = Dossier_ + "/" + Nom + ".avant.png";
        const std::string Apres = Dossier_ + "/" + Nom + ".apres.png";
        const std::string Commande =
            "convert '" + Photo + "' -resize 3000x2000! -attenuate 0.3 +noise Gaussian '" + Avant +
            "' && exiftool -q -overwrite_original -TagsFromFile '" + Photo + "' -all:all '" +
            Avant + "'";
        if (std::system(Commande.c_str()) != 0) return {};
        const std::vector<std::uint8_t> Octets = Charger(Avant);
        if (!DeplacerApresLImage(Octets, Apres)) return {};
        return {Avant, Apres};
    }

  private:
    // Signature, morceaux sans eXIf ni iTXt jusqu'à IEND exclu, eXIf et iTXt, IEND.
    static bool DeplacerApresLImage(const std::vector<std::uint8_t>& Png,
                                    const std::string& Chemin) {
        std::string Image(Png.begin(), Png.begin() + 8), Metadonnees, Fin;
        for (std::size_t P = 8; P + 12 <= Png.size();) {
            const std::size_t Longueur = std::size_t{Png[P]} << 24 | std::size_t{Png[P + 1]} << 16 |
                                         std::size_t{Png[P + 2]} << 8 | Png[P + 3];
            if (Longueur > Png.size() - P - 12) return false;
            const std::string Morceau(Png.begin() + static_cast<std::ptrdiff_t>(P),
                                      Png.begin() + static_cast<std::ptrdiff_t>(P + 12 + Longueur));
            const std::string_view Type = std::string_view(Morceau).substr(4, 4);
            (Type == "eXIf" || Type == "iTXt" ? Metadonnees
             : Type == "IEND"                 ? Fin
                                              : Image) += Morceau;
            P += 12 + Longueur;
        }
        if (Metadonnees.empty() || Fin.empty()) return false;
        std::ofstream(Chemin, std::ios::binary) << Image << Metadonnees << Fin;
        return true;
    }

    std::string Dossier_;
};

}  // namespace

int main(int argc, char** argv) {
    // Le tri suit la locale de l'utilisateur, comme dans clicharbre-cli.
    std::setlocale(LC_ALL, "");
    std::string Photos = CLICHARBRE_PHOTOS;
    std::vector<char*> Arguments;
    for (int I = 0; I < argc; ++I) {
        const std::string_view Argument = argv[I];
        if (Argument.starts_with("--photos="))
            Photos = std::string(Argument.substr(9));
        else
            Arguments.push_back(argv[I]);
    }
    for (const Echantillon& E : Echantillons) {
        const std::string Chemin = Photos + "/" + E.Fichier;
        benchmark::RegisterBenchmark((std::string("AnalyserEnTeteJpeg/") + E.Sorte).c_str(),
                                     AnalyserEnMemoire, Chemin);
        benchmark::RegisterBenchmark((std::string("LecteurEnTeteJpeg_Lire/") + E.Sorte).c_str(),
                                     LireDuFichier<decltype(&TousLesChamps)>, Chemin,
                                     &TousLesChamps, catalogue::FormatImage::Jpeg,
                                     catalogue::Lecture::Complete);
        benchmark::RegisterBenchmark((std::string("PremiereDateDesSources/") + E.Sorte).c_str(),
                                     LireDuFichier<decltype(&catalogue::PremiereDateDesSources)>,
                                     Chemin, &catalogue::PremiereDateDesSources,
                                     catalogue::FormatImage::Jpeg, catalogue::Lecture::Complete);
    }
    const HeicDesPhotos Heic;
    for (const char* Nom : {"Canon_40D", "Nikon_D70", "Pentax_K10D"}) {
        const std::string Jpeg = Photos + "/" + Nom + ".jpg";
        const std::string Image = Heic.Faire(Jpeg, Nom);
        benchmark::RegisterBenchmark((std::string("LecteurEnTete_Lire/Jpeg/") + Nom).c_str(),
                                     LireDuFichier<decltype(&TousLesChamps)>, Jpeg, &TousLesChamps,
                                     catalogue::FormatImage::Jpeg, catalogue::Lecture::Complete);
        benchmark::RegisterBenchmark((std::string("LecteurEnTete_Lire/Heic/") + Nom).c_str(),
                                     LireDuFichier<decltype(&TousLesChamps)>, Image, &TousLesChamps,
                                     catalogue::FormatImage::Isobmff, catalogue::Lecture::Complete);
    }
    const PngDesPhotos Png;
    for (const char* Nom : {"Canon_40D", "Nikon_D70"}) {
        const auto [Avant, Apres] = Png.Faire(Photos + "/" + Nom + ".jpg", Nom);
        for (const auto& [Place, Chemin] : {std::pair{"Avant", Avant}, std::pair{"Apres", Apres}}) {
            benchmark::RegisterBenchmark(
                (std::string("LecteurEnTete_Lire/Png/") + Nom + "/" + Place).c_str(),
                LireDuFichier<decltype(&TousLesChamps)>, Chemin, &TousLesChamps,
                catalogue::FormatImage::Png, catalogue::Lecture::Complete);
            benchmark::RegisterBenchmark(
                (std::string("PremiereDateDesSources/Png/") + Nom + "/" + Place).c_str(),
                LireDuFichier<decltype(&catalogue::PremiereDateDesSources)>, Chemin,
                &catalogue::PremiereDateDesSources, catalogue::FormatImage::Png,
                catalogue::Lecture::PourLaDate);
        }
    }
    benchmark::RegisterBenchmark("ConstruireLigneCSV/TroisNiveaux", LigneCSV);
    benchmark::RegisterBenchmark("AjouterLigneCSV/TroisNiveaux", LigneCSVDuParcours);
    benchmark::RegisterBenchmark("TrierListe", TriDossier)
        ->Arg(10000)
        ->Unit(benchmark::kMillisecond);
    int Nombre = static_cast<int>(Arguments.size());
    benchmark::Initialize(&Nombre, Arguments.data());
    if (benchmark::ReportUnrecognizedArguments(Nombre, Arguments.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
