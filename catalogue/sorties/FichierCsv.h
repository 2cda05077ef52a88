// Écriture du fichier CSV : jeu de caractères de la locale, fins de ligne CR LF,
// remplacement atomique.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace catalogue {

// Octets du fichier pour un texte CSV (UTF-8) : marque EF BB BF en UTF-8 seulement,
// caractère absent du jeu remplacé par "?", octets d'un nom qui n'est pas de l'UTF-8
// gardés, texte non vide terminé par CR LF.
std::string EncoderTexteCSV(std::string_view TexteCSV, const std::string& JeuDeCaracteres);

// Écrit le fichier ; lève EFCreateError "Impossible de créer le fichier "%s". %s"
// ou EWriteError "Erreur d'écriture dans le flux: %s". Un échec, ou un signal de fin
// (voir SignauxDeFin.h), laisse le fichier existant intact et aucun fichier temporaire.
// Les liens du chemin ne se suivent que comme sous fs.protected_symlinks.
void EcrireFichierCSV(const std::string& NomFichier, std::string_view TexteCSV);
void EcrireFichierCSV(const std::string& NomFichier, std::string_view TexteCSV,
                      const std::string& JeuDeCaracteres);
// Le texte donné en morceaux mis bout à bout : en UTF-8, écrit sans être recopié.
void EcrireFichierCSV(const std::string& NomFichier, std::span<const std::string_view> Morceaux);
void EcrireFichierCSV(const std::string& NomFichier, std::span<const std::string_view> Morceaux,
                      const std::string& JeuDeCaracteres);
// Les octets tels quels (JSON...), remplacés de même et avec les mêmes erreurs.
void EcrireFichierAtomique(const std::string& NomFichier, std::string_view Octets);
// Les morceaux bout à bout, sans être joints.
void EcrireFichierAtomique(const std::string& NomFichier,
                           std::span<const std::string_view> Morceaux);

}  // namespace catalogue
