/*
 * Builds the hostile directory trees declared in the header inside a DossierTemporaire; each
 * function creates its files, links and special nodes, then returns the root path to walk. Every
 * image goes through CreerImage, which stamps DateDesImages as the modification time, so results
 * do not depend on when the test ran. Raw system calls are checked by Verifier, which turns a
 * failure into a std::system_error carrying errno and the call name.
 */
#include "outils/ArbreHostile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "outils/FabriqueJpeg.h"

namespace tests {

namespace {

// Must run right after the checked call, while errno still belongs to it.
void Verifier(bool Reussi, const char* Appel) {
    if (!Reussi) throw std::system_error(errno, std::generic_category(), Appel);
}

}  // namespace

// CreerFichier creates the missing parent directories. The default empty Contenu gives an empty
// file that still carries the fixed date.
std::string CreerImage(const DossierTemporaire& Temp, const std::string& Relatif,
                       const std::string& Contenu) {
    const std::string Chemin = Temp.CreerFichier(Relatif, Contenu);
    FixerDateModification(Chemin, DateDesImages);
    return Chemin;
}

std::string ArbreLiensEnBoucle(const DossierTemporaire& Temp) {
    CreerImage(Temp, "R/vrai/x.jpg");
    // Link targets are relative to the directory holding the link, so R/ici leads back to R itself
    // and R/vrai/retour leads back to R.
    Temp.CreerLien("R/ici", ".");
    Temp.CreerLien("R/lien", "vrai");
    Temp.CreerLien("R/vrai/ici", ".");
    Temp.CreerLien("R/vrai/retour", "..");
    return Temp / "R";
}

std::string ArbreLienVersLeParent(const DossierTemporaire& Temp) {
    CreerImage(Temp, "haut/voisin.jpg");
    CreerImage(Temp, "haut/R/x.jpg");
    Temp.CreerLien("haut/R/parent", "..");
    // The absolute target reaches the same directory as "haut/R/parent" through a different path.
    Temp.CreerLien("haut/R/absolu", Temp / "haut");
    return Temp / "haut/R";
}

std::string ArbreLiensVersLeNoyau(const DossierTemporaire& Temp) {
    CreerImage(Temp, "R/x.jpg");
    Temp.CreerLien("R/noyau", "/sys");
    Temp.CreerLien("R/sous/processus", "/proc");
    Temp.CreerLien("R/sous/soi", "/proc/self");
    return Temp / "R";
}

std::string ArbreDossierIllisible(const DossierTemporaire& Temp) {
    // The temporary directory and R are opened to everyone, so the walk can run as another user.
    Verifier(chmod(Temp.Chemin().c_str(), 0755) == 0, "chmod");
    CreerImage(Temp, "R/a.jpg");
    CreerImage(Temp, "R/ferme/cache.jpg");
    Temp.CreerDossier("R/ferme/sous/plus");
    Verifier(chmod((Temp / "R").c_str(), 0755) == 0, "chmod");
    // Mode 0 is set only after cache.jpg and sous/plus exist, because nothing could be created
    // inside afterwards. The DossierTemporaire destructor restores owner rights so the tree can
    // still be deleted.
    Verifier(chmod((Temp / "R/ferme").c_str(), 0) == 0, "chmod");
    return Temp / "R";
}

std::string ArbreNomsHostiles(const DossierTemporaire& Temp) {
    for (const std::string& Nom : NomsHostiles) CreerImage(Temp, "R/" + Nom);
    CreerImage(Temp, "R/normal.jpg");
    return Temp / "R";
}

std::string ArbreTubeEtPeripherique(const DossierTemporaire& Temp) {
    const std::string Racine = Temp.CreerDossier("R");
    Verifier(mkfifo((Temp / "R/tube.jpg").c_str(), 0644) == 0, "mkfifo");
    FixerDateModification(Temp / "R/tube.jpg", DateDesImages);
    // Creating a character device with mknod needs privilege. Other users get a symlink instead,
    // which is left without a fixed date.
    if (getuid() == 0) {
        Verifier(mknod((Temp / "R/zero.jpg").c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0, "mknod");
        FixerDateModification(Temp / "R/zero.jpg", DateDesImages);
    } else {
        Temp.CreerLien("R/zero.jpg", "/dev/zero");
    }
    return Racine;
}

std::string ArbreFichierDisparu(const DossierTemporaire& Temp) {
    CreerImage(Temp, "R/a.jpg");
    // The target is never created, so the link dangles.
    Temp.CreerLien("R/parti.jpg", Temp / "R/n-existe-plus.jpg");
    return Temp / "R";
}

std::string ArbreProfond(const DossierTemporaire& Temp, int Niveaux) {
    // Niveau par niveau : create_directories échoue sur un chemin aussi long.
    std::string Relatif = "R";
    // Each level is made with mkdirat/openat relative to the previous level's descriptor, so no
    // call before the final CreerImage is given the whole long path.
    int Dossier = open(Temp.CreerDossier("R").c_str(), O_RDONLY | O_DIRECTORY);
    Verifier(Dossier >= 0, "open");
    for (int I = 0; I < Niveaux; ++I) {
        const bool Cree = mkdirat(Dossier, "d", 0755) == 0;
        const int Sous = Cree ? openat(Dossier, "d", O_RDONLY | O_DIRECTORY) : -1;
        // The parent is closed before the check, so no descriptor is left open when Verifier
        // throws. The message names whichever call failed.
        close(Dossier);
        Verifier(Sous >= 0, Cree ? "openat" : "mkdirat");
        Dossier = Sous;
        Relatif += "/d";
    }
    close(Dossier);
    CreerImage(Temp, Relatif + "/fond.jpg");
    return Temp / "R";
}

std::string ArbreEnTetesHostiles(const DossierTemporaire& Temp) {
    // Only five bytes, cut off right after the start of the segment.
    CreerImage(Temp, "R/tronque.jpg", TexteDe(Octets{0xFF, 0xD8, 0xFF, 0xE1, 0x10}));
    CreerImage(Temp, "R/app1-geant.jpg",
               TexteDe(Concatener({DebutImage(), SegmentBrut(0xE1, 65535, OctetsDe("Exif"))})));
    CreerImage(Temp, "R/pas-un-jpeg.jpg", "GIF89a pas du tout une image");
    CreerImage(Temp, "R/vide.jpg");
    // The single entry's value is 8, the offset at which this IFD itself begins right after the
    // 8-byte TIFF header.
    CreerImage(Temp, "R/boucle.jpg",
               TexteDe(ImageJpeg({SegmentExif(
                   Concatener({EnTeteTiff(OrdreOctets::GrandBoutiste),
                               Ifd({{34665, 4, 1, 8}}, OrdreOctets::GrandBoutiste, 8)}))})));
    return Temp / "R";
}

}  // namespace tests
