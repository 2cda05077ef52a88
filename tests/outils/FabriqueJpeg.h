// Fabrication de fichiers JPEG d'essai (segments EXIF, IPTC, XMP) en mémoire.
#pragma once

#include <string>

namespace tests {}  // namespace tests
