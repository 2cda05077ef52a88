// Pair Exiv2 des mesures : le même parcours que le plancher, et pour chaque image la
// date de prise de vue lue par Exiv2 (EXIF DateTimeOriginal, sinon xmp:CreateDate).
// Une ligne par image sur la sortie standard, pour que rien ne soit retranché à la lecture.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <exiv2/exiv2.hpp>
#include <string>
#include <vector>

#include "ParcoursBanc.h"
#include "catalogue/systeme/Chemins.h"

namespace {

struct ClesDate {
    Exiv2::ExifKey Exif{"Exif.Photo.DateTimeOriginal"};
    Exiv2::XmpKey Xmp{"Xmp.xmp.CreateDate"};
};

std::string DatePriseDeVue(const std::string& Fichier, const ClesDate& Cles) {
    try {
        Exiv2::Image::AutoPtr Image = Exiv2::ImageFactory::open(Fichier);
        Image->readMetadata();
        const Exiv2::ExifData& Exif = Image->exifData();
        if (const auto Trouvee = Exif.findKey(Cles.Exif); Trouvee != Exif.end())
            return Trouvee->toString();
        Exiv2::XmpData& Xmp = Image->xmpData();
        if (const auto Trouvee = Xmp.findKey(Cles.Xmp); Trouvee != Xmp.end())
            return Trouvee->toString();
        return "-";
    } catch (const Exiv2::AnyError&) {
        return "erreur";
    }
}

// Un tube ou un périphérique nommé x.jpg n'est pas ouvert, comme dans un catalogue.
bool EstOrdinaire(int Dossier, const catalogue::EntreeDossier& Image) {
    if (Image.Type == DT_REG) return true;
    struct stat Etat;
    return fstatat(Dossier, Image.Nom.c_str(), &Etat, 0) == 0 && S_ISREG(Etat.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage : lecteur_exiv2 DOSSIER\n", stderr);
        return 2;
    }
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
    const ClesDate Cles;
    std::string Ligne;
    bancs::Parcourir(argv[1], [&](int Dossier, const std::string& Chemin,
                                  const std::vector<catalogue::EntreeDossier>& Images) {
        for (const catalogue::EntreeDossier& Image : Images) {
            if (!EstOrdinaire(Dossier, Image)) continue;
            const std::string Fichier = catalogue::Joindre(Chemin, Image.Nom);
            Ligne = Fichier;
            Ligne += ';';
            Ligne += DatePriseDeVue(Fichier, Cles);
            Ligne += '\n';
            std::fwrite(Ligne.data(), 1, Ligne.size(), stdout);
        }
    });
    Exiv2::XmpParser::terminate();
    return std::fflush(stdout) == 0 ? 0 : 1;
}
