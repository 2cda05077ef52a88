// Les entrées qu'un fuzzer a gardées (tests/fuzz/regressions/CIBLE/), que les essais rejouent.
#pragma once

#include <string>
#include <vector>

namespace tests {

struct EntreeGardee {
    std::string Chemin;
    std::string Contenu;
};

// Chaque fichier du dossier de la cible (une famille de la table des formats, ou
// « annexe-NOM », « index-dossier »), hors LISEZMOI et .garder ; le dossier doit exister.
std::vector<EntreeGardee> EntreesGardees(const std::string& Cible);

}  // namespace tests
