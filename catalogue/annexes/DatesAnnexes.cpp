/*
 * Finds a date for an image from the files beside it when its header gives none: its XMP sidecar,
 * its Takeout JSON, then the date written in its name. DateDesAnnexes wraps the folder, the image
 * name, the listing and the year limit in a BlocsDUneImage and hands it to PremiereDateDesAnnexes.
 * Remplir answers only the three sidecar and name blocks; each block writes into ChampsDates.
 * LireAnnexe is the single bounded read that both sidecar blocks share.
 */
#include "catalogue/annexes/DatesAnnexes.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string>

#include "catalogue/annexes/DateDansLeNom.h"
#include "catalogue/annexes/Takeout.h"
#include "catalogue/dates/SourcesDeDate.h"
#include "catalogue/entetes/Xmp.h"
#include "catalogue/systeme/OuvertureFichier.h"

namespace catalogue {

namespace {

// Une annexe XMP à part tient en quelques kilo-octets, même avec l'historique de darktable.
constexpr std::size_t TailleMaxAnnexeXmp = std::size_t{4} << 20;

// Le contenu d'une annexe, s'il est celui d'un fichier ordinaire d'au plus Max octets.
std::optional<std::string> LireAnnexe(int Dossier, const AnnexeListee& Annexe, std::size_t Max) {
    // Etat->Taille is the size seen at opening. The read below is checked against it so the
    // content matches that size.
    const FichierOuvert Ouvert = OuvrirPourLire(Dossier, Annexe.Nom.c_str(), Annexe.Type);
    if (!Ouvert.Fichier.Valide() || Ouvert.Etat->Taille > Max) return std::nullopt;
    std::string Contenu(static_cast<std::size_t>(Ouvert.Etat->Taille), '\0');
    std::size_t Lus = 0;
    // Un octet de plus que la taille dite : un fichier qui a grandi depuis est refusé.
    Contenu.resize(Contenu.size() + 1);
    // Reads until the buffer is full or end of file, and retries on EINTR. With a stated size of
    // 100, the buffer holds 101 bytes.
    while (Lus < Contenu.size()) {
        const ssize_t N = read(Ouvert.Fichier.Valeur(), Contenu.data() + Lus, Contenu.size() - Lus);
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) return std::nullopt;
        if (N == 0) break;
        Lus += static_cast<std::size_t>(N);
    }
    // Lus equal to the buffer size means the file gave at least one byte beyond its stated size,
    // so it is refused. In the example, reading 101 bytes rejects the file.
    if (Lus > Max || Lus == Contenu.size()) return std::nullopt;
    Contenu.resize(Lus);
    return Contenu;
}

// "photo.jpg" gives "photo". A name without a dot, or whose only dot leads, such as ".xmp", is
// kept whole.
std::string_view SansExtension(std::string_view Nom) {
    const std::size_t Point = Nom.rfind('.');
    return Point == std::string_view::npos || Point == 0 ? Nom : Nom.substr(0, Point);
}

class BlocsDUneImage : public BlocsAnnexes {
  public:
    BlocsDUneImage(int Dossier, std::string_view NomImage, const AnnexesDuDossier& Annexes,
                   int AnneeMax)
        : Dossier_(Dossier), NomImage_(NomImage), Annexes_(Annexes), AnneeMax_(AnneeMax) {}

    void Remplir(BlocEnTete Bloc, ChampsDates& Champs) override {
        switch (Bloc) {
            case BlocEnTete::AnnexeXmp:
                RemplirAnnexeXmp(Champs);
                return;
            case BlocEnTete::Takeout:
                RemplirTakeout(Champs);
                return;
            case BlocEnTete::Nom:
                RemplirNom(Champs);
                return;
            default:
                return;
        }
    }

  private:
    // NOM.EXT.xmp, puis NOM.xmp : la première qui écrit une date.
    void RemplirAnnexeXmp(ChampsDates& Champs) const {
        if (Annexes_.Vide()) return;
        // "IMG_1.JPG" first tries a sidecar named after "IMG_1.JPG.", then one named after
        // "IMG_1.".
        const std::array<std::string_view, 2> Debuts = {NomImage_, SansExtension(NomImage_)};
        for (std::size_t I = 0; I < Debuts.size(); ++I) {
            // Without an extension both prefixes are equal, so the same sidecar is not read twice.
            if (I > 0 && Debuts[I] == Debuts[0]) continue;
            const AnnexeListee* Annexe =
                Annexes_.TrouverSansCasse(std::string(Debuts[I]) + '.', "xmp");
            if (Annexe == nullptr) continue;
            const auto Contenu = LireAnnexe(Dossier_, *Annexe, TailleMaxAnnexeXmp);
            if (!Contenu) continue;
            LireAnnexeXmp(
                std::span(reinterpret_cast<const std::uint8_t*>(Contenu->data()), Contenu->size()),
                Champs);
            // The first sidecar that set any of the three XMP dates ends the search. A readable
            // sidecar without a date leaves its fields as they are and lets the next one be tried.
            if (Champs.XmpCreateDate || Champs.XmpDateTimeOriginal ||
                Champs.XmpPhotoshopDateCreated)
                return;
        }
    }

    void RemplirTakeout(ChampsDates& Champs) const {
        if (Annexes_.Vide()) return;
        // Candidate names are tried in NomsDuJsonTakeout order by exact name. A missing, oversized
        // or unreadable JSON, or one without a valid timestamp, passes to the next name.
        for (const std::string& Nom : NomsDuJsonTakeout(NomImage_)) {
            const AnnexeListee* Annexe = Annexes_.Trouver(Nom);
            if (Annexe == nullptr) continue;
            const auto Contenu = LireAnnexe(Dossier_, *Annexe, TailleMaxTakeout);
            if (!Contenu) continue;
            if (auto Horodatage = HorodatageTakeout(*Contenu)) {
                Champs.TakeoutPhotoTakenTime = std::move(Horodatage);
                return;
            }
        }
    }

    void RemplirNom(ChampsDates& Champs) const {
        auto Date = DateDansLeNom(NomImage_, AnneeMax_);
        if (!Date) return;
        (Date->JourSeul ? Champs.NomJour : Champs.NomDateHeure) = std::move(Date->Iso);
    }

    const int Dossier_;
    // NomImage_ and Annexes_ do not own what they view, so the object must not outlive the
    // DateDesAnnexes call.
    const std::string_view NomImage_;
    const AnnexesDuDossier& Annexes_;
    const int AnneeMax_;
};

}  // namespace

std::optional<DateTrouvee> DateDesAnnexes(int Dossier, std::string_view NomImage,
                                          const AnnexesDuDossier& Annexes, int AnneeMax) {
    BlocsDUneImage Blocs(Dossier, NomImage, Annexes, AnneeMax);
    return PremiereDateDesAnnexes(Blocs);
}

int AnneeSuivante() {
    const std::time_t Maintenant = std::time(nullptr);
    std::tm Temps{};
    // If the clock cannot be converted, 9999 serves as a permissive year limit.
    if (gmtime_r(&Maintenant, &Temps) == nullptr) return 9999;
    // tm_year counts from 1900, so tm_year 100 gives 100 + 1900 + 1 = 2001.
    return Temps.tm_year + 1900 + 1;
}

}  // namespace catalogue
