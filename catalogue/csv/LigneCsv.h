// Ligne CSV d'une image : dossiers sous la racine, remplissage, nom, date, heure.
#pragma once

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
std::string CheminRelatifFn(std::string_view Racine, std::string_view NomFichier);
std::string ConstruireLigneCSV(std::string_view DossierRacine, std::string_view NomFichier,
                               std::string_view DatePriseDeVue, std::string_view HeurePriseDeVue,
                               int ProfondeurMax);

}  // namespace catalogue
