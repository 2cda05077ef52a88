# Les familles de la table des formats (FormatsImage.cpp, leur champ Nom), dans son ordre :
# une cible de fuzz et un dossier de régressions chacune. Le test TableDesFormats vérifie
# que cette liste est celle de la table.
set(CLICHARBRE_FAMILLES jpeg isobmff tiff raf png webp quicktime avi jxl)
