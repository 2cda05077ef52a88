// Écriture du fichier CSV : jeu de caractères de la locale, fins de ligne CR LF,
// remplacement atomique.
#pragma once

#include <string>
#include <string_view>

namespace catalogue {

// Jeu de caractères du fichier : "UTF-8", un nom compris par ICU ("ISO-8859-1"...),
// ou "windows-1252" pour les locales C et POSIX.
std::string JeuDeCaracteresUtilisateur();

// Octets du fichier pour un texte CSV (UTF-8) : marque EF BB BF en UTF-8 seulement,
// caractère absent du jeu remplacé par "?", texte non vide terminé par CR LF.
std::string EncoderTexteCSV(std::string_view TexteCSV, const std::string& JeuDeCaracteres);

// Écrit le fichier ; lève EFCreateError "Impossible de créer le fichier "%s". %s"
// ou EWriteError "Erreur d'écriture dans le flux: %s". Un échec laisse le fichier
// existant intact et aucun fichier temporaire.
void EcrireFichierCSV(const std::string& NomFichier, std::string_view TexteCSV);
void EcrireFichierCSV(const std::string& NomFichier, std::string_view TexteCSV,
                      const std::string& JeuDeCaracteres);

// Description française d'un code errno, sans point final.
std::string DescriptionErreurSysteme(int CodeErreur);

}  // namespace catalogue
