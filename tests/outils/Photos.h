// Les photographies d'essai, dans ../shared/photos à côté des sources (CLICHARBRE_PHOTOS).
// Une copie du dépôt qui ne les a pas saute les cas qui les lisent au lieu de les faire échouer.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

namespace tests {

inline bool PhotosPresentes() { return std::filesystem::is_directory(CLICHARBRE_PHOTOS); }
// Les images d'autres formats, à côté (CLICHARBRE_FORMATS).
inline bool FormatsPresents() { return std::filesystem::is_directory(CLICHARBRE_FORMATS); }

}  // namespace tests

// En tête d'un cas : le saute, en le disant, quand le dossier manque.
#define SAUTER_SANS_FORMATS()                                                            \
    do {                                                                                 \
        if (!tests::FormatsPresents())                                                   \
            GTEST_SKIP() << "pas d'images d'autres formats sous " << CLICHARBRE_FORMATS; \
    } while (false)

#define SAUTER_SANS_PHOTOS()                                                           \
    do {                                                                               \
        if (!tests::PhotosPresentes())                                                 \
            GTEST_SKIP() << "pas de photographies d'essai sous " << CLICHARBRE_PHOTOS; \
    } while (false)
