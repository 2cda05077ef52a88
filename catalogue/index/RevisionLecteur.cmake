# Révision du lecteur : une empreinte SHA-256 des sources qui décident de la date trouvée
# (SOURCES, séparées par « | »), relatives à RACINE, écrite dans SORTIE comme un entier de
# 63 bits. Le fichier n'est réécrit que s'il change, pour ne rien recompiler d'autre.
string(REPLACE "|" ";" Sources "${SOURCES}")
list(SORT Sources)
set(Empreintes "")
foreach(Source IN LISTS Sources)
  file(SHA256 "${Source}" Empreinte)
  file(RELATIVE_PATH Relatif "${RACINE}" "${Source}")
  string(APPEND Empreintes "${Relatif} ${Empreinte}\n")
endforeach()
string(SHA256 Revision "${Empreintes}")
# 7 chiffres hexadécimaux : un entier positif que SQLite range en 4 octets par ligne.
string(SUBSTRING "${Revision}" 0 7 Revision)
set(Texte "// Fait à la construction par catalogue/index/RevisionLecteur.cmake : ne pas modifier.\n")
string(APPEND Texte "#pragma once\n\n#include <cstdint>\n\n")
string(APPEND Texte "namespace catalogue {\n\ninline constexpr std::int64_t RevisionDesSources = 0x${Revision};\n\n}  // namespace catalogue\n")
file(WRITE "${SORTIE}.nouveau" "${Texte}")
file(COPY_FILE "${SORTIE}.nouveau" "${SORTIE}" ONLY_IF_DIFFERENT)
file(REMOVE "${SORTIE}.nouveau")
file(TOUCH "${TEMOIN}")
