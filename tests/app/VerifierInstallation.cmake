# Installe l'arbre de construction dans un dossier d'essai et vérifie ce que le bureau attend :
# les programmes, le fichier .desktop et les icônes dans le thème hicolor ; et ce que le
# système attend d'un programme installé : pages de manuel, complétion, fiche AppStream.
# cmake -DCONSTRUCTION=... -DDESTINATION=... -P VerifierInstallation.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${DESTINATION}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${CONSTRUCTION}" --prefix "${DESTINATION}"
                RESULT_VARIABLE Code OUTPUT_QUIET)
if(NOT Code EQUAL 0)
  message(FATAL_ERROR "cmake --install a échoué (${Code})")
endif()

set(Attendus bin/clicharbre bin/clicharbre-cli share/applications/clicharbre.desktop
    share/icons/hicolor/scalable/apps/clicharbre.svg
    share/bash-completion/completions/clicharbre-cli share/doc/clicharbre/copyright
    share/doc/clicharbre/changelog.gz)
foreach(Page clicharbre clicharbre-cli)
  list(APPEND Attendus share/man/man1/${Page}.1.gz share/man/fr/man1/${Page}.1.gz)
endforeach()
foreach(Taille 16 24 32 48 64 128 256)
  list(APPEND Attendus share/icons/hicolor/${Taille}x${Taille}/apps/clicharbre.png)
endforeach()
foreach(Fichier IN LISTS Attendus)
  if(NOT EXISTS "${DESTINATION}/${Fichier}")
    message(FATAL_ERROR "absent après installation : ${Fichier}")
  endif()
endforeach()
foreach(Programme clicharbre clicharbre-cli)
  execute_process(COMMAND test -x "${DESTINATION}/bin/${Programme}" RESULT_VARIABLE Executable)
  if(NOT Executable EQUAL 0)
    message(FATAL_ERROR "bin/${Programme} n'est pas exécutable")
  endif()
endforeach()

# La fiche AppStream nomme le lanceur installé.
file(GLOB Fiches "${DESTINATION}/share/metainfo/*.metainfo.xml")
list(LENGTH Fiches Nombre)
if(NOT Nombre EQUAL 1)
  message(FATAL_ERROR "une fiche AppStream attendue sous share/metainfo, ${Nombre} trouvées")
endif()
file(READ "${Fiches}" Fiche)
if(NOT Fiche MATCHES "<launchable type=\"desktop-id\">clicharbre.desktop</launchable>")
  message(FATAL_ERROR "la fiche AppStream ne nomme pas clicharbre.desktop")
endif()

# Le lanceur désigne le programme et l'icône installés.
file(STRINGS "${DESTINATION}/share/applications/clicharbre.desktop" Lignes)
foreach(Ligne "Exec=clicharbre %f" "Icon=clicharbre" "Type=Application" "MimeType=inode/directory;")
  if(NOT Ligne IN_LIST Lignes)
    message(FATAL_ERROR "clicharbre.desktop sans la ligne ${Ligne}")
  endif()
endforeach()
file(REMOVE_RECURSE "${DESTINATION}")
