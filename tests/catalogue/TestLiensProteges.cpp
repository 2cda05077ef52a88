// Les liens du chemin d'un enregistrement dans un dossier collant modifiable par tous
// (comme /tmp) : suivis seulement s'ils appartiennent à l'utilisateur ou au
// propriétaire du dossier, quel que soit fs.protected_symlinks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <string>

#include "catalogue/Exceptions.h"
#include "catalogue/sorties/FichierCsv.h"
#include "outils/DossierTemporaire.h"

namespace {

namespace fs = std::filesystem;
using catalogue::EcrireFichierCSV;

constexpr uid_t Nobody = 65534;
const std::string Secret = "secret\r\n";
const std::string Nouveau = "\"nouveau\"\r\n";

void Chmod(const std::string& Chemin, mode_t Mode) {
    ASSERT_EQ(chmod(Chemin.c_str(), Mode), 0) << Chemin;
}

void Lchown(const std::string& Chemin, uid_t Proprietaire) {
    ASSERT_EQ(lchown(Chemin.c_str(), Proprietaire, static_cast<gid_t>(-1)), 0) << Chemin;
}

// Dossier "ailleurs" (le fichier visé par les liens) et dossiers collants : "collant"
// à l'utilisateur, "collant-nobody" à nobody (en root seulement), tous deux en 1777 ;
// "ouvert" en 0777 et "collant-ferme" en 1755, à l'utilisateur.
class Decor {
  public:
    Decor() {
        Chmod(Dossier.Chemin(), 0755);
        Vise = Dossier.CreerFichier("ailleurs/vise.csv", Secret);
        for (const char* Nom : {"collant", "collant-nobody"})
            Chmod(Dossier.CreerDossier(Nom), 01777);
        Chmod(Dossier.CreerDossier("ouvert"), 0777);
        Chmod(Dossier.CreerDossier("collant-ferme"), 01755);
        if (geteuid() == 0) {
            EXPECT_EQ(chown((Dossier / "collant-nobody").c_str(), Nobody, Nobody), 0);
        }
    }

    // Lien créé par l'utilisateur, puis donné à Proprietaire (root seulement).
    std::string Lien(const std::string& Relatif, const std::string& Cible,
                     uid_t Proprietaire) const {
        const std::string Chemin = Dossier.CreerLien(Relatif, Cible);
        if (Proprietaire != geteuid()) Lchown(Chemin, Proprietaire);
        return Chemin;
    }

    std::string operator/(const std::string& Relatif) const { return Dossier / Relatif; }

    // Les noms de l'arborescence : un refus n'y crée rien.
    std::set<std::string> Noms() const {
        std::set<std::string> Resultat;
        for (const fs::directory_entry& E : fs::recursive_directory_iterator(Dossier.Chemin()))
            Resultat.insert(E.path().lexically_relative(Dossier.Chemin()));
        return Resultat;
    }

    tests::DossierTemporaire Dossier;
    std::string Vise;
};

struct Cas {
    const char* Nom;
    bool RootSeulement;
    // Pose les liens, rend le nom à écrire.
    std::function<std::string(const Decor&)> Preparer;
};

std::string MessageRefus(const std::string& Chemin) {
    return "Impossible de créer le fichier \"" + Chemin + "\". Accès refusé";
}

TEST(LiensProteges, LienDUnAutreDansUnDossierCollantRefuse) {
    if (geteuid() != 0)
        GTEST_SKIP() << "donner un lien à nobody demande root (la CI tourne en root)";
    const uid_t U = Nobody;
    const Cas Table[] = {
        {"dernier nom", true,
         [&](const Decor& T) {
             T.Lien("collant/liste.csv", T.Vise, U);
             return T / "collant/liste.csv";
         }},
        {"lien relatif", true,
         [&](const Decor& T) {
             T.Lien("collant/relatif.csv", "../ailleurs/vise.csv", U);
             return T / "collant/relatif.csv";
         }},
        {"dossier plus haut dans le chemin", true,
         [&](const Decor& T) {
             T.Lien("collant/lien", T / "ailleurs", U);
             return T / "collant/lien/vise.csv";
         }},
        // Un lien permis mène à un lien refusé : la règle vaut aussi dans sa cible.
        {"dans la cible d'un lien permis", true,
         [&](const Decor& T) {
             T.Lien("collant/etranger", T / "ailleurs", U);
             T.Lien("haut.csv", "collant/etranger/vise.csv", geteuid());
             return T / "haut.csv";
         }},
        // Suivi dans le dossier de nobody (son propriétaire), refusé dans celui de root.
        {"chaîne de liens, le dernier refusé", true,
         [&](const Decor& T) {
             T.Lien("collant/chaine.csv", "../collant-nobody/a.csv", geteuid());
             T.Lien("collant-nobody/a.csv", "../collant/b.csv", U);
             T.Lien("collant/b.csv", T.Vise, U);
             return T / "collant/chaine.csv";
         }},
    };
    for (const Cas& C : Table) {
        const Decor D;
        const std::string Chemin = C.Preparer(D);
        const std::set<std::string> Avant = D.Noms();
        try {
            EcrireFichierCSV(Chemin, Nouveau, "windows-1252");
            ADD_FAILURE() << C.Nom << " : aucune erreur";
        } catch (const catalogue::EFCreateError& E) {
            EXPECT_EQ(std::string(E.what()), MessageRefus(Chemin)) << C.Nom;
        }
        EXPECT_EQ(tests::LireFichier(D.Vise), Secret) << C.Nom << " : fichier visé remplacé";
        EXPECT_EQ(D.Noms(), Avant) << C.Nom;
    }
}

TEST(LiensProteges, LienPermisSuiviEtGarde) {
    const uid_t Moi = geteuid();
    const Cas Table[] = {
        {"lien de l'utilisateur", false,
         [&](const Decor& T) {
             T.Lien("collant/liste.csv", T.Vise, Moi);
             return T / "collant/liste.csv";
         }},
        {"dossier de l'utilisateur plus haut", false,
         [&](const Decor& T) {
             T.Lien("collant/lien", T / "ailleurs", Moi);
             return T / "collant/lien/vise.csv";
         }},
        {"lien du propriétaire du dossier", true,
         [&](const Decor& T) {
             T.Lien("collant-nobody/liste.csv", T.Vise, Nobody);
             return T / "collant-nobody/liste.csv";
         }},
        {"dossier modifiable par tous sans être collant", true,
         [&](const Decor& T) {
             T.Lien("ouvert/liste.csv", T.Vise, Nobody);
             return T / "ouvert/liste.csv";
         }},
        {"dossier collant que seul son propriétaire modifie", true,
         [&](const Decor& T) {
             T.Lien("collant-ferme/liste.csv", "../ailleurs/vise.csv", Nobody);
             return T / "collant-ferme/liste.csv";
         }},
    };
    for (const Cas& C : Table) {
        if (C.RootSeulement && Moi != 0) {
            std::cout << "note : « " << C.Nom << " » demande root\n";
            continue;
        }
        const Decor D;
        const std::string Chemin = C.Preparer(D);
        const std::set<std::string> Avant = D.Noms();
        EXPECT_NO_THROW(EcrireFichierCSV(Chemin, Nouveau, "windows-1252")) << C.Nom;
        EXPECT_EQ(tests::LireFichier(D.Vise), Nouveau) << C.Nom << " : lien non suivi";
        // Les liens restent, rien d'autre n'apparaît.
        EXPECT_EQ(D.Noms(), Avant) << C.Nom;
    }
}

}  // namespace
