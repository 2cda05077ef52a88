#include "catalogue/entetes/Iptc.h"

#include "catalogue/entetes/OctetsVerifies.h"
#include "catalogue/entetes/ValeursBrutes.h"

namespace catalogue {

namespace {

constexpr std::uint16_t RessourceIptc = 0x0404;
constexpr std::uint8_t MarqueJeuIptc = 0x1C;

// Signatures de ressource que Photoshop et ses imitateurs écrivent.
bool EstSignatureRessource(const OctetsVerifies& Bloc, std::size_t Position) {
    return Bloc.Commence(Position, "8BIM") || Bloc.Commence(Position, "PHUT") ||
           Bloc.Commence(Position, "AgHg") || Bloc.Commence(Position, "DCSR");
}

}  // namespace

// Jeu IPTC : 0x1C, enregistrement (1), numéro (1), longueur (2, grand-boutiste), valeur.
// Une longueur dont le bit haut est mis est étendue : ses 15 bits bas donnent le nombre
// d'octets de la vraie longueur qui suit. Les octets parasites avant 0x1C sont sautés.
void LireJeuxIptc(std::span<const std::uint8_t> Jeux, ChampsDates& Champs) {
    const OctetsVerifies Bloc(Jeux);
    std::size_t Position = 0;
    while (Position < Bloc.Taille()) {
        if (*Bloc.Lire8(Position) != MarqueJeuIptc) {
            ++Position;
            continue;
        }
        const auto Enregistrement = Bloc.Lire8(Position + 1);
        const auto Numero = Bloc.Lire8(Position + 2);
        const auto Longueur = Bloc.Lire16(Position + 3);
        if (!Enregistrement || !Numero || !Longueur) return;
        std::size_t Debut = Position + 5;
        std::size_t Taille = *Longueur;
        if (*Longueur & 0x8000) {
            const std::size_t OctetsLongueur = *Longueur & 0x7FFFu;
            const auto Champ = Bloc.Plage(Debut, OctetsLongueur);
            if (OctetsLongueur > 4 || !Champ) return;
            Taille = 0;
            for (const std::uint8_t Octet : *Champ) Taille = Taille << 8 | Octet;
            Debut += OctetsLongueur;
        }
        const auto Valeur = Bloc.Plage(Debut, Taille);
        if (!Valeur) return;
        if (*Enregistrement == 2 && *Numero == 55)  // Date Created, CCYYMMDD
            GarderPremiere(Champs.IptcDateCreated, TexteSansNulFinal(*Valeur));
        else if (*Enregistrement == 2 && *Numero == 60)  // Time Created, HHMMSS±HHMM
            GarderPremiere(Champs.IptcTimeCreated, TexteSansNulFinal(*Valeur));
        Position = Debut + Taille;
    }
}

// Ressource : signature "8BIM" (4), identifiant (2), nom Pascal (longueur sur 1 octet
// puis le texte, le tout complété à une taille paire), taille des données (4), données
// complétées à une taille paire. Les données de la ressource 0x0404 sont les jeux IPTC.
void LireRessourcesPhotoshop(std::span<const std::uint8_t> Ressources, ChampsDates& Champs) {
    const OctetsVerifies Bloc(Ressources);
    std::size_t Position = 0;
    while (EstSignatureRessource(Bloc, Position)) {
        const auto Identifiant = Bloc.Lire16(Position + 4);
        const auto LongueurNom = Bloc.Lire8(Position + 6);
        if (!Identifiant || !LongueurNom) return;
        const std::size_t PositionTaille =
            Position + 6 + ((1u + *LongueurNom + 1u) & ~std::size_t{1});
        const auto Taille = Bloc.Lire32(PositionTaille);
        if (!Taille) return;
        const auto Donnees = Bloc.Plage(PositionTaille + 4, *Taille);
        if (!Donnees) return;
        if (*Identifiant == RessourceIptc) LireJeuxIptc(*Donnees, Champs);
        Position = PositionTaille + 4 + *Taille + (*Taille & 1u);
    }
}

}  // namespace catalogue
