// clicharbre-cli lancé par les essais, dans un cadre fixe (fuseau UTC, locale C.UTF-8).
#pragma once

#include <string>
#include <vector>

#include "outils/Processus.h"

namespace essais_cli {

// Le même cadre pour l'enfant et pour le moteur appelé dans l'essai.
inline const tests::Environnement Cadre = {{"TZ", "UTC"}, {"LC_ALL", "C.UTF-8"}, {"LANG", ""}};

inline tests::ResultatProcessus Cli(std::vector<std::string> Arguments) {
    Arguments.insert(Arguments.begin(), CLICHARBRE_CLI);
    return tests::ExecuterProgramme(Arguments, Cadre);
}

}  // namespace essais_cli
