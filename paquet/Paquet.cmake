# Le paquet Debian fait par CPack : « cpack » dans une construction Release avec la fenêtre.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME clicharbre)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${CLICHARBRE_MAINTENEUR}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CLICHARBRE_MAINTENEUR}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Sans révision Debian, le nom par défaut est clicharbre_<version>_amd64.deb.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Les traductions françaises des dialogues de Qt, chargées au démarrage si présentes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue of the photographs of a folder with their date taken")
# Debian n'a qu'un champ de description : l'anglais d'abord, puis le français ; CPack
# le fait précéder du résumé.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Clicharbre lists the JPEG photographs under a folder as an indented tree,
each with the moment it was taken (EXIF, IPTC or XMP, else the file's date),
and saves the catalogue as a CSV file that opens cleanly in a spreadsheet.
On request it also lists HEIC, HEIF, AVIF, TIFF, DNG, PNG, WebP, JPEG XL (JXL)
and camera raw files (CR2, CR3, NEF, NRW, ARW, ORF, RW2, PEF, SRW, RAF), and
videos (MOV, MP4, M4V, 3GP, 3G2, AVI). The package
holds the window, clicharbre, and the command line, clicharbre-cli.
.
Clicharbre liste les photographies JPEG d'un dossier en arborescence, chacune
avec le moment de sa prise de vue (EXIF, IPTC ou XMP, à défaut la date du
fichier), et enregistre le catalogue dans un fichier CSV qui s'ouvre
proprement dans un tableur. Sur demande, il liste aussi les images HEIC,
HEIF, AVIF, TIFF, DNG, PNG, WebP, JPEG XL (JXL) et les fichiers bruts des
appareils photo (CR2, CR3, NEF, NRW, ARW, ORF, RW2, PEF, SRW, RAF), et les
vidéos (MOV, MP4, M4V, 3GP, 3G2, AVI). Le paquet contient la
fenêtre, clicharbre, et la ligne de commande, clicharbre-cli.")
# Ce que lintian exige d'un paquet : binaires sans symboles, droits 0644 et 0755.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
