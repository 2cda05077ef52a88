# Chaque option qu'affiche « clicharbre-cli --help » doit figurer dans la page de manuel
# et dans la complétion : l'aide du programme fait foi, pas une liste recopiée.
# cmake -DPROGRAMME=... -DPAGE=... -DCOMPLETION=... -P VerifierOptions.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${PROGRAMME}" --help OUTPUT_VARIABLE Aide RESULT_VARIABLE Code)
if(NOT Code EQUAL 0)
  message(FATAL_ERROR "${PROGRAMME} --help a échoué (${Code})")
endif()
# Une option commence après une espace, un crochet ou une virgule ; « - » seul est un nom de
# fichier. Les crochets ôtés d'abord : dans une liste CMake, ils masquent les « ; ».
string(REGEX REPLACE "[][,\n]" " " Aide "${Aide}")
string(REGEX MATCHALL " --?[a-z][a-z-]*" Trouvees "${Aide}")
list(TRANSFORM Trouvees STRIP)
list(REMOVE_DUPLICATES Trouvees)
if(NOT "--csv" IN_LIST Trouvees)
  message(FATAL_ERROR "aucune option lue dans l'aide :\n${Aide}")
endif()

# En roff, le tiret d'une option s'écrit « \- » ; les polices, « \fB…\fR ».
file(READ "${PAGE}" Page)
string(REPLACE "\\-" "-" Page "${Page}")
string(REGEX REPLACE "\\\\f[BIRP]" "" Page "${Page}")
file(READ "${COMPLETION}" Completion)
set(Manquantes)
foreach(Option IN LISTS Trouvees)
  foreach(Texte Page Completion)
    # L'option entière : --fils ne doit pas se contenter de --fils-quelque-chose.
    if(NOT "${${Texte}}" MATCHES "(^|[^a-z-])${Option}([^a-z-]|$)")
      list(APPEND Manquantes "${Option} (${Texte})")
    endif()
  endforeach()
endforeach()
if(Manquantes)
  list(JOIN Manquantes ", " Liste)
  message(FATAL_ERROR "options de --help absentes : ${Liste}")
endif()
list(JOIN Trouvees " " Liste)
message(STATUS "page de manuel et complétion à jour : ${Liste}")
