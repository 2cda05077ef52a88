// Les entrées d'un dossier, mises bout à bout en une seule valeur de la base : une ligne par
// dossier se lit et s'écrit d'un coup, et chaque nom n'y est que relatif à son dossier.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/index/EntreeIndex.h"

namespace catalogue {

struct EntreeNommee {
    std::string_view Nom;  // dans la valeur lue ou dans les notes, qui vivent plus longtemps
    EntreeIndex Entree;
};

// Les entrées rangées dans l'ordre des octets de leurs noms, chaque nom une seule fois.
class EntreesDuDossier {
  public:
    EntreesDuDossier() = default;
    // Rien quand la valeur est abîmée (tronquée, mal rangée, un champ hors de ses bornes). Les
    // noms pointent dans Valeur, qui doit vivre plus longtemps.
    static std::optional<EntreesDuDossier> Lire(std::string_view Valeur);

    const EntreeIndex* Chercher(std::string_view Nom) const;
    const std::vector<EntreeNommee>& Entrees() const { return Entrees_; }

  private:
    std::vector<EntreeNommee> Entrees_;
};

// Les entrées de la ligne d'un dossier telle que la base la rend : aucune quand son contrôle
// ou sa valeur est abîmé, une ligne abîmée n'étant jamais servie. Les noms pointent dans Valeur.
EntreesDuDossier EntreesDeLaLigne(std::string_view Dossier, std::int64_t Revision,
                                  std::string_view Valeur, std::int64_t Controle);

// Le nombre d'entrées que la valeur annonce en tête, sans la lire (0 : illisible).
std::size_t NombreDEntreesAnnonce(std::string_view Valeur);

// La valeur de ces entrées, rangées par nom, chaque nom une seule fois.
std::string EcrireEntrees(const std::vector<EntreeNommee>& Rangees);

// Contrôle d'une ligne entière (dossier, révision du lecteur, valeur) : une ligne abîmée sur
// le disque n'est jamais servie.
std::int64_t ControleDuDossier(std::string_view Dossier, std::int64_t Revision,
                               std::string_view Valeur);

}  // namespace catalogue
