// Titre de l'application : la légende de chaque boîte de message.
#pragma once

#include <QString>

// Nom de fichier sans dossier, coupé avant son premier point, chaque caractère
// après le premier en minuscule : "ABC.Setup.exe" donne "Abc".
QString TitreDepuisNomExecutable(const QString& CheminExecutable);

// Le titre de ce programme, tiré de son exécutable.
QString TitreApplication();
