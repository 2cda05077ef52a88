// Le catalogue ouvert dans un vrai tableur (LibreOffice Calc, sans fenêtre) : un nom qui
// commence comme une formule doit rester un texte dans sa cellule.
#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "outils/DossierTemporaire.h"
#include "outils/Processus.h"

namespace {

using tests::ExecuterProgramme;
using tests::ResultatProcessus;

struct Cellule {
    std::string Texte;    // paragraphes joints par "\n"
    std::string Formule;  // table:formula, vide pour une valeur saisie
    std::string Type;     // office:value-type
};
using Ligne = std::vector<Cellule>;

// Cellules de la feuille d'un document OpenDocument à plat (.fods), ligne par ligne.
class LecteurFods {
  public:
    static std::vector<Ligne> Lire(const std::string& Xml) {
        LecteurFods Lecteur;
        XML_Parser Analyseur = XML_ParserCreate("UTF-8");
        XML_SetUserData(Analyseur, &Lecteur);
        XML_SetElementHandler(Analyseur, Debut, Fin);
        XML_SetCharacterDataHandler(Analyseur, Caracteres);
        const bool Lu =
            XML_Parse(Analyseur, Xml.data(), static_cast<int>(Xml.size()), 1) == XML_STATUS_OK;
        XML_ParserFree(Analyseur);
        if (!Lu) return {};
        return std::move(Lecteur.Lignes);
    }

  private:
    static const char* Attribut(const XML_Char** Attributs, std::string_view Nom) {
        for (int I = 0; Attributs[I]; I += 2)
            if (Nom == Attributs[I]) return Attributs[I + 1];
        return nullptr;
    }

    static void Debut(void* Donnees, const XML_Char* Nom, const XML_Char** Attributs) {
        auto& L = *static_cast<LecteurFods*>(Donnees);
        const std::string_view Element = Nom;
        if (Element == "table:table-row") {
            L.Lignes.emplace_back();
        } else if (Element == "table:table-cell" || Element == "table:covered-table-cell") {
            L.Courante = Cellule();
            const char* Formule = Attribut(Attributs, "table:formula");
            const char* Type = Attribut(Attributs, "office:value-type");
            const char* Repetee = Attribut(Attributs, "table:number-columns-repeated");
            L.Courante.Formule = Formule ? Formule : "";
            L.Courante.Type = Type ? Type : "";
            // Les cellules vides de fin de ligne peuvent se répéter par milliers.
            L.Repetitions = Repetee ? std::clamp(std::atoi(Repetee), 1, 16) : 1;
            L.Paragraphes = 0;
        } else if (Element == "text:p") {
            if (L.Paragraphes++ > 0) L.Courante.Texte += '\n';
            L.DansParagraphe = true;
        } else if (L.DansParagraphe && Element == "text:tab") {
            L.Courante.Texte += '\t';
        } else if (L.DansParagraphe && Element == "text:line-break") {
            L.Courante.Texte += '\n';
        } else if (L.DansParagraphe && Element == "text:s") {
            const char* Nombre = Attribut(Attributs, "text:c");
            L.Courante.Texte.append(Nombre ? static_cast<std::size_t>(std::atoi(Nombre)) : 1, ' ');
        }
    }

    static void Fin(void* Donnees, const XML_Char* Nom) {
        auto& L = *static_cast<LecteurFods*>(Donnees);
        const std::string_view Element = Nom;
        if (Element == "text:p") {
            L.DansParagraphe = false;
        } else if ((Element == "table:table-cell" || Element == "table:covered-table-cell") &&
                   !L.Lignes.empty()) {
            L.Lignes.back().insert(L.Lignes.back().end(), static_cast<std::size_t>(L.Repetitions),
                                   L.Courante);
        }
    }

    static void Caracteres(void* Donnees, const XML_Char* Texte, int Longueur) {
        auto& L = *static_cast<LecteurFods*>(Donnees);
        if (L.DansParagraphe) L.Courante.Texte.append(Texte, static_cast<std::size_t>(Longueur));
    }

    std::vector<Ligne> Lignes;
    Cellule Courante;
    int Repetitions = 1;
    int Paragraphes = 0;
    bool DansParagraphe = false;
};

// Le fichier tel que l'écrivait le catalogue avant l'apostrophe : elle est retirée en tête de
// chaque champ, juste après le guillemet ouvrant qui suit la marque UTF-8, un ";" ou une fin
// de ligne (un guillemet dans un nom est doublé, il ne peut pas suivre ainsi un ";").
std::string SansApostrophe(const std::string& Octets) {
    std::string Resultat;
    for (std::size_t I = 0; I < Octets.size(); ++I) {
        const bool TeteDeChamp = I >= 4 && Octets[I - 1] == '"' &&
                                 (I == 4 || Octets[I - 2] == ';' || Octets[I - 2] == '\n');
        if (!(TeteDeChamp && Octets[I] == '\'')) Resultat += Octets[I];
    }
    return Resultat;
}

// Colonnes de dossier et de nom de chaque ligne du classeur (profondeur 1).
std::vector<std::pair<std::string, std::string>> DossiersEtNoms(const std::vector<Ligne>& Lignes) {
    std::vector<std::pair<std::string, std::string>> Paires;
    for (const Ligne& L : Lignes)
        if (L.size() >= 2) Paires.emplace_back(L[0].Texte, L[1].Texte);
    std::sort(Paires.begin(), Paires.end());
    return Paires;
}

TEST(Tableur, NomsQuiCommencentCommeUneFormuleRestentDuTexteDansLibreOffice) {
    ASSERT_STRNE(CLICHARBRE_SOFFICE, "")
        << "soffice introuvable : paquet libreoffice-calc-nogui (scripts/installer-dependances)";
    const tests::DossierTemporaire Temp;
    // Un nom de fichier ne peut pas contenir "/" : pas d'adresse "http://" dans un nom.
    struct Cas {
        std::string Dossier;
        std::string Fichier;
        // Cellules attendues. LibreOffice ne cache pas l'apostrophe à l'import : elle reste
        // dans le texte de la cellule, qui montre '=1+1.jpg.
        std::string CelluleDossier;
        std::string CelluleFichier;
    };
    const Cas Table[] = {
        {"", "=1+1.jpg", "", "'=1+1.jpg"},
        // "é" : lu de travers si le filtre ne prenait pas le fichier pour de l'UTF-8.
        {"", "+33 plage d'été.jpg", "", "'+33 plage d'été.jpg"},
        {"", "-moins.jpg", "", "'-moins.jpg"},
        {"", "@arobase.jpg", "", "'@arobase.jpg"},
        {"", "\tonglet.jpg", "", "'\tonglet.jpg"},
        {"", R"(=HYPERLINK("exemple.invalid","x").jpg)", "",
         R"('=HYPERLINK("exemple.invalid","x").jpg)"},
        {"", "a=b.jpg", "", "a=b.jpg"},
        {"=2+2", "dedans.jpg", "'=2+2", "dedans.jpg"},
        {R"(=HYPERLINK("exemple.invalid","clic"))", "photo.jpg",
         R"('=HYPERLINK("exemple.invalid","clic"))", "photo.jpg"},
    };
    std::vector<std::pair<std::string, std::string>> Attendues;
    for (const Cas& C : Table) {
        Temp.CreerFichier("R/" + (C.Dossier.empty() ? "" : C.Dossier + "/") + C.Fichier);
        Attendues.emplace_back(C.CelluleDossier, C.CelluleFichier);
    }
    std::sort(Attendues.begin(), Attendues.end());

    // Locale UTF-8 : fichier en UTF-8 avec sa marque, d'où le jeu 76 (UTF-8) donné au filtre.
    const std::string Avec = Temp / "avec.csv";
    const ResultatProcessus Catalogue =
        ExecuterProgramme({CLICHARBRE_CLI, "--csv", Avec, Temp / "R"},
                          {{"TZ", "UTC"}, {"LC_ALL", "C.UTF-8"}, {"LANG", ""}});
    ASSERT_EQ(Catalogue.CodeSortie, 0) << Catalogue.Erreurs;
    const std::string Octets = tests::LireFichier(Avec);
    ASSERT_EQ(Octets.rfind("\xEF\xBB\xBF\"", 0), 0u);
    Temp.CreerFichier("sans.csv", SansApostrophe(Octets));

    // Profil à part dans le dossier temporaire : marche sous root et à plusieurs à la fois.
    const ResultatProcessus Conversion =
        ExecuterProgramme({CLICHARBRE_SOFFICE, "-env:UserInstallation=file://" + Temp / "profil",
                           "--headless", "--norestore", "--infilter=CSV:59,34,76,1", "--convert-to",
                           "fods", "--outdir", Temp / "classeurs", Avec, Temp / "sans.csv"},
                          {{"HOME", Temp.Chemin()}});
    ASSERT_EQ(Conversion.CodeSortie, 0) << Conversion.Sortie << Conversion.Erreurs;
    ASSERT_TRUE(std::filesystem::exists(Temp / "classeurs/avec.fods")) << Conversion.Erreurs;
    ASSERT_TRUE(std::filesystem::exists(Temp / "classeurs/sans.fods")) << Conversion.Erreurs;

    // Avec l'apostrophe : chaque nom est une cellule de texte, aucune formule.
    const std::vector<Ligne> Protege =
        LecteurFods::Lire(tests::LireFichier(Temp / "classeurs/avec.fods"));
    EXPECT_EQ(DossiersEtNoms(Protege), Attendues);
    for (const Ligne& L : Protege) {
        ASSERT_GE(L.size(), 2u);
        for (const Cellule& C : {L[0], L[1]}) {
            EXPECT_EQ(C.Formule, "") << C.Texte;
            EXPECT_EQ(C.Type, C.Texte.empty() ? "" : "string") << C.Texte;
        }
    }

    // Sans elle, ce que le catalogue écrivait avant : les noms en "=" deviennent des formules,
    // dont LibreOffice montre le résultat à la place du nom.
    const std::vector<Ligne> Nu =
        LecteurFods::Lire(tests::LireFichier(Temp / "classeurs/sans.fods"));
    ASSERT_EQ(Nu.size(), std::size(Table));
    std::vector<std::pair<std::string, std::string>> Formules;
    for (const Ligne& L : Nu)
        for (std::size_t Colonne = 0; Colonne < 2 && Colonne < L.size(); ++Colonne)
            if (!L[Colonne].Formule.empty())
                Formules.emplace_back(L[1 - Colonne].Texte, L[Colonne].Texte);
    std::sort(Formules.begin(), Formules.end());
    // Chaque formule, repérée par la cellule voisine ; le lien du dossier est bien vivant.
    ASSERT_EQ(Formules.size(), 4u);
    EXPECT_EQ(Formules[0], (std::pair<std::string, std::string>("", "#NAME?")));  // =1+1.jpg
    EXPECT_EQ(Formules[1].first, "");  // =HYPERLINK….jpg
    EXPECT_NE(Formules[1].second.find("Err:"), std::string::npos);
    EXPECT_EQ(Formules[2], (std::pair<std::string, std::string>("dedans.jpg", "4")));
    EXPECT_EQ(Formules[3], (std::pair<std::string, std::string>("photo.jpg", "clic")));
}

}  // namespace
