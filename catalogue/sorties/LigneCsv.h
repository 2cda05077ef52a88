// Ligne CSV d'une image : dossiers sous la racine, remplissage, nom, date, heure.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace catalogue {

// Champ entre guillemets, guillemets intérieurs doublés, quelle que soit la valeur.
std::string EchappeCSV(std::string_view Valeur);
// Ajoute ce champ à la ligne, sans copie intermédiaire.
void AjouterChampCSV(std::string& Ligne, std::string_view Valeur);
// Champ d'un nom de dossier ou de fichier : un tableur prendrait pour une formule le nom qui
// commence par "=", "+", "-", "@", une tabulation ou un retour chariot ; une apostrophe
// devant, entre les guillemets, le garde en texte.
void AjouterChampNomCSV(std::string& Ligne, std::string_view Nom);

// Début commun des lignes des images d'un dossier : une colonne par dossier sous la racine
// (du plus haut au plus bas), puis un champ vide par niveau manquant jusqu'à ProfondeurMax.
std::string DebutDeLigne(std::span<const std::string> Dossiers, int ProfondeurMax);
// Ajoute la ligne d'une image, sans fin de ligne : le début de son dossier, puis son nom,
// sa date et son heure (vides quand la date est inconnue).
void AjouterLigneCSV(std::string& Texte, std::string_view DebutDeLigne, std::string_view NomFichier,
                     std::string_view DatePriseDeVue, std::string_view HeurePriseDeVue);

// Chemin d'un fichier sous la racine ; hors d'elle, son chemin absolu entier.
std::string CheminRelatifFn(std::string_view Racine, std::string_view NomFichier);
// La ligne d'une image donnée par son chemin : DebutDeLigne des dossiers de CheminRelatifFn
// ("/" répétés sans colonne vide), puis AjouterLigneCSV.
std::string ConstruireLigneCSV(std::string_view DossierRacine, std::string_view NomFichier,
                               std::string_view DatePriseDeVue, std::string_view HeurePriseDeVue,
                               int ProfondeurMax);

}  // namespace catalogue
