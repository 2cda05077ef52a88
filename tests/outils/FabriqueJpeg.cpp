#include "outils/FabriqueJpeg.h"
