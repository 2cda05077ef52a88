// Ligne CSV d'une image : dossiers sous la racine, remplissage, nom, date, heure.
#pragma once

#include <string>
#include <string_view>

namespace catalogue {

std::string EchappeCSV(std::string_view Valeur);
// Ajoute le champ entre guillemets, guillemets intérieurs doublés, sans copie intermédiaire.
void AjouterChampCSV(std::string& Ligne, std::string_view Valeur);
std::string CheminRelatifFn(std::string_view Racine, std::string_view NomFichier);
std::string ConstruireLigneCSV(std::string_view DossierRacine, std::string_view NomFichier,
                               std::string_view DatePriseDeVue, std::string_view HeurePriseDeVue,
                               int ProfondeurMax);

}  // namespace catalogue
