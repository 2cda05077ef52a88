// Sources de la date de prise de vue, dans leur ordre, et le choix de la première date.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "catalogue/dates/DateHeure.h"
#include "catalogue/dates/DateTrouvee.h"
#include "catalogue/dates/DatesEnTete.h"
#include "catalogue/entetes/EnTeteImage.h"
#include "catalogue/entetes/Xmp.h"

namespace catalogue {

// Bloc où la source est écrite : dans l'en-tête (Video : les boîtes ou blocs propres à une
// vidéo, mvhd, ©day, IDIT...), ou à côté de l'image : son annexe XMP, son JSON de Google
// Takeout, son nom.
enum class BlocEnTete { Exif, Iptc, Xmp, Video, AnnexeXmp, Takeout, Nom };

// Vrai pour un bloc trouvé à côté de l'image, que son en-tête ne donne pas.
constexpr bool EstAnnexe(BlocEnTete Bloc) {
    return Bloc == BlocEnTete::AnnexeXmp || Bloc == BlocEnTete::Takeout || Bloc == BlocEnTete::Nom;
}

// Une ligne de l'ordre : le bloc où la valeur est écrite, ce que les sorties en disent, et
// la lecture de la valeur dans les champs bruts.
struct SourceDeDate {
    BlocEnTete Bloc;
    OrigineDate Origine;
    LectureDeDate Lire;
};

// Arrêt de la lecture du paquet XMP dès que cette source y trouve sa date.
ArretSurChamps ArretSurLaSource(const SourceDeDate& Source);

// Dans l'ordre de préférence ; le seul endroit où il est écrit. Les sources de l'en-tête
// viennent toutes avant celles d'à côté.
extern const std::array<SourceDeDate, 15> SourcesDeDate;
// Les lignes de l'en-tête, puis celles d'à côté de l'image.
std::span<const SourceDeDate> SourcesDeLEnTete();
std::span<const SourceDeDate> SourcesAnnexes();

// Première date des sources, dans leur ordre, telle que la source l'a écrite ; une valeur
// qui n'est pas une date ou ne se convertit pas en heure locale (EnHeureLocale) laisse la
// place à la suivante. Le paquet XMP n'est analysé qu'en arrivant à une source XMP.
std::optional<DateTrouvee> PremiereDateDesSources(EnTeteImage EnTete);

// Remplit les champs d'un bloc d'à côté de l'image, la première fois qu'une source le
// demande : un fichier n'est cherché et lu que si les sources d'avant n'ont rien donné.
class BlocsAnnexes {
  public:
    virtual ~BlocsAnnexes() = default;
    virtual void Remplir(BlocEnTete Bloc, ChampsDates& Champs) = 0;
};

// Première date des sources d'à côté de l'image, dans leur ordre, comme
// PremiereDateDesSources.
std::optional<DateTrouvee> PremiereDateDesAnnexes(BlocsAnnexes& Blocs);

}  // namespace catalogue
