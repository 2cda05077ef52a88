// Les entrées d'un dossier dans une seule valeur de la base : relues telles qu'écrites,
// refusées entières dès qu'un octet manque ou détonne ; et, à travers la base, ce qu'une
// écriture garde des entrées d'avant.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/index/BaseIndex.h"
#include "catalogue/index/DossierIndex.h"
#include "catalogue/index/InstantaneIndex.h"
#include "outils/DossierTemporaire.h"
#include "outils/Regressions.h"

namespace {

using catalogue::DateTrouvee;
using catalogue::EntreeIndex;
using catalogue::EntreeNommee;
using catalogue::EntreesDuDossier;

DateTrouvee Murale(int Annee, int Mois, int Jour, int Heure, int Minute, int Seconde, int Milli) {
    DateTrouvee D;
    D.Genre = DateTrouvee::Forme::Murale;
    D.Date = {Annee, Mois, Jour, Heure, Minute, Seconde, Milli};
    return D;
}

EntreeIndex Entree(std::uint64_t Inode, std::optional<DateTrouvee> Date, std::int64_t Vu) {
    EntreeIndex E;
    // Des valeurs aux bornes : une taille nulle, une date d'avant 1970, un changement d'état
    // antérieur à la modification.
    E.Cle = {Inode * 1000, -86400LL * 1000000000 + static_cast<std::int64_t>(Inode),
             1700000000LL * 1000000000, 0xFFFFFFFFFFFFFF00ULL + Inode};
    E.DateEnTete = Date;
    E.Vu = Vu;
    return E;
}

std::vector<EntreeNommee> Exemple() {
    DateTrouvee AvecDecalage = Murale(2002, 2, 3, 4, 5, 6, 7);
    AvecDecalage.Genre = DateTrouvee::Forme::AvecDecalage;
    AvecDecalage.DecalageMinutes = -570;
    AvecDecalage.Origine = catalogue::OrigineDate::Xmp;
    DateTrouvee Instant;
    Instant.Genre = DateTrouvee::Forme::Instant;
    Instant.SecondesUnix = -62000000000LL;  // an 5
    Instant.Date.Milliseconde = 999;
    Instant.Origine = catalogue::OrigineDate::QuickTime;
    return {
        {"IMG_0001.JPG", Entree(0, Murale(2021, 5, 6, 7, 8, 9, 0), 20000)},
        {"IMG_0002.JPG", Entree(1, std::nullopt, 20001)},
        {"b\xC3\xA9\xFF nom non UTF-8.heic", Entree(2, AvecDecalage, -3)},
        {"z.mov", Entree(3, Instant, 0)},
    };
}

void ExpecterEgales(const std::vector<EntreeNommee>& Lues,
                    const std::vector<EntreeNommee>& Voulues) {
    ASSERT_EQ(Lues.size(), Voulues.size());
    for (std::size_t I = 0; I < Lues.size(); ++I) {
        EXPECT_EQ(Lues[I].Nom, Voulues[I].Nom);
        EXPECT_EQ(Lues[I].Entree.Cle, Voulues[I].Entree.Cle) << Voulues[I].Nom;
        EXPECT_EQ(Lues[I].Entree.DateEnTete, Voulues[I].Entree.DateEnTete) << Voulues[I].Nom;
        EXPECT_EQ(Lues[I].Entree.Vu, Voulues[I].Entree.Vu) << Voulues[I].Nom;
    }
}

TEST(ValeurDUnDossier, ChaqueEntreeRevientTelleQuEcrite) {
    const std::vector<EntreeNommee> Ecrites = Exemple();
    const std::string Valeur = catalogue::EcrireEntrees(Ecrites);
    const std::optional<EntreesDuDossier> Lues = EntreesDuDossier::Lire(Valeur);
    ASSERT_TRUE(Lues);
    ExpecterEgales(Lues->Entrees(), Ecrites);
    ASSERT_NE(Lues->Chercher("z.mov"), nullptr);
    EXPECT_EQ(Lues->Chercher("z.mov")->Cle.Inode, 0xFFFFFFFFFFFFFF03ULL);
    EXPECT_EQ(Lues->Chercher("IMG_0003.JPG"), nullptr);
    EXPECT_EQ(Lues->Chercher("IMG_0001.JP"), nullptr);
    // Aucune entrée : une valeur lisible, vide.
    const std::string Vide = catalogue::EcrireEntrees({});
    ASSERT_TRUE(EntreesDuDossier::Lire(Vide));
    EXPECT_TRUE(EntreesDuDossier::Lire(Vide)->Entrees().empty());
}

TEST(ValeurDUnDossier, UneValeurTronqueeOuAbimeeNEstPasLue) {
    const std::string Valeur = catalogue::EcrireEntrees(Exemple());
    // Coupée n'importe où, même entre deux entrées, elle ne se lit pas.
    for (std::size_t Longueur = 0; Longueur < Valeur.size(); ++Longueur)
        EXPECT_FALSE(EntreesDuDossier::Lire(std::string_view(Valeur).substr(0, Longueur)))
            << "coupée à " << Longueur << " octets";
    const std::string Desordre = catalogue::EcrireEntrees({Exemple()[1], Exemple()[0]});
    const std::string Doublon = catalogue::EcrireEntrees({Exemple()[0], Exemple()[0]});
    const auto Modifiee = [&Valeur](std::size_t Place, char Octet) {
        std::string Copie = Valeur;
        Copie[Place] = Octet;
        return Copie;
    };
    DateTrouvee HorsBornes = Murale(9999, 1, 1, 0, 0, 0, 0);
    const std::string AnneeHorsBornes =
        catalogue::EcrireEntrees({{"a.jpg", Entree(0, HorsBornes, 0)}});
    const struct {
        const char* Nom;
        std::string Valeur;
    } Cas[] = {
        {"forme inconnue", Modifiee(0, static_cast<char>(Valeur[0] + 1))},
        {"noms dans le désordre", Desordre},
        {"un nom deux fois", Doublon},
        {"un nom avec une barre", catalogue::EcrireEntrees({{"a/b.jpg", Entree(0, {}, 0)}})},
        {"un nom vide", catalogue::EcrireEntrees({{"", Entree(0, {}, 0)}})},
        {"une année qu'on ne garde pas", AnneeHorsBornes},
        {"un octet de plus à la fin", Valeur + '\x01'},
        {"un entier sans fin", Valeur + std::string(11, '\x80')},
    };
    for (const auto& C : Cas) EXPECT_FALSE(EntreesDuDossier::Lire(C.Valeur)) << C.Nom;
}

// Ce que le fuzzer a gardé : lu ou refusé sans faute, et une valeur lue se récrit à l'identique.
TEST(ValeurDUnDossier, LesEntreesGardeesParLeFuzzerSeRelisent) {
    for (const tests::EntreeGardee& Gardee : tests::EntreesGardees("index-dossier")) {
        const auto Lues = EntreesDuDossier::Lire(Gardee.Contenu);
        if (!Lues) continue;
        const std::string Recrite = catalogue::EcrireEntrees(Lues->Entrees());
        const auto Relues = EntreesDuDossier::Lire(Recrite);
        ASSERT_TRUE(Relues) << Gardee.Chemin;
        ExpecterEgales(Relues->Entrees(), Lues->Entrees());
    }
}

TEST(ValeurDUnDossier, LeControleCouvreLeDossierLaRevisionEtLaValeur) {
    const std::string Valeur = catalogue::EcrireEntrees(Exemple());
    const std::int64_t Controle = catalogue::ControleDuDossier("/photos/2021", 7, Valeur);
    EXPECT_GE(Controle, 0);
    std::string Retournee = Valeur;
    Retournee[Retournee.size() / 2] ^= 0x10;
    EXPECT_NE(catalogue::ControleDuDossier("/photos/2021", 7, Retournee), Controle);
    EXPECT_NE(catalogue::ControleDuDossier("/photos/2022", 7, Valeur), Controle);
    EXPECT_NE(catalogue::ControleDuDossier("/photos/2021", 8, Valeur), Controle);
}

// Chaque octet compte, au début, au milieu d'un mot, dans le reste qui ne fait pas un mot
// entier ; un octet de plus ou de moins au bout aussi, même nul, et la frontière entre le
// dossier et la valeur ne se déplace pas sans changer le contrôle.
TEST(ValeurDUnDossier, LeControleVoitChaqueOctetEtChaqueLongueur) {
    const std::string Valeur = catalogue::EcrireEntrees(Exemple());
    ASSERT_GT(Valeur.size() % 8, 0u) << "le reste doit exister pour que le cas compte";
    const std::int64_t Controle = catalogue::ControleDuDossier("/photos/2021", 7, Valeur);
    for (std::size_t I = 0; I < Valeur.size(); ++I) {
        for (const int Bit : {0x01, 0x80}) {
            std::string Changee = Valeur;
            Changee[I] = static_cast<char>(static_cast<unsigned char>(Changee[I]) ^ Bit);
            EXPECT_NE(catalogue::ControleDuDossier("/photos/2021", 7, Changee), Controle)
                << "octet " << I;
        }
    }
    struct Cas {
        const char* Nom;
        std::string Dossier;
        std::string Valeur;
    };
    const std::vector<Cas> Table = {
        {"un NUL de plus", "/photos/2021", Valeur + std::string(1, '\0')},
        {"un octet de moins", "/photos/2021", Valeur.substr(0, Valeur.size() - 1)},
        {"valeur vide", "/photos/2021", ""},
        {"frontière déplacée", "/photos/202", "1" + Valeur},
    };
    for (const Cas& C : Table)
        EXPECT_NE(catalogue::ControleDuDossier(C.Dossier, 7, C.Valeur), Controle) << C.Nom;
}

// SQLite rend un blob vide sans pointeur : une base qui en a (abîmée ou forgée) se contrôle
// comme une valeur vide ordinaire, sans lire à une adresse nulle.
TEST(ValeurDUnDossier, UnBlobVideSansPointeurSeControleCommeUneValeurVide) {
    const std::string_view SansPointeur;
    ASSERT_EQ(SansPointeur.data(), nullptr);
    EXPECT_EQ(catalogue::ControleDuDossier(SansPointeur, 7, SansPointeur),
              catalogue::ControleDuDossier(std::string(), 7, std::string()));
    EXPECT_TRUE(catalogue::EntreesDeLaLigne(SansPointeur, 7, SansPointeur, 0).Entrees().empty());
}

// À travers la base : une écriture garde ce qu'elle ne remplace pas, refait la date de vue de
// ce qui a servi, et laisse partir ce qu'on n'a pas vu depuis 180 jours.
class EcrituresSuccessives : public ::testing::Test {
  protected:
    std::shared_ptr<const catalogue::InstantaneIndex> Lire(std::int64_t Jour) {
        const auto Base = catalogue::BaseIndex::Ouvrir(Chemin);
        if (!Base) return nullptr;
        return Base->LireSous("/photos", Jour, 0);
    }
    void Ecrire(std::int64_t Jour, const std::string& Dossier,
                std::vector<catalogue::NotesDuDossier::Nouvelle> Nouvelles,
                std::vector<std::string> Revues = {}) {
        const auto Base = catalogue::BaseIndex::Ouvrir(Chemin);
        ASSERT_TRUE(Base);
        catalogue::NotesIndex Notes;
        Notes.Prendre({Dossier, std::move(Nouvelles), std::move(Revues)});
        Base->Ecrire(Notes, Jour);
    }
    std::vector<std::string> Noms(std::int64_t Jour, const std::string& Dossier) {
        std::vector<std::string> Resultat;
        const auto Instantane = Lire(Jour);
        if (!Instantane) return Resultat;
        const EntreesDuDossier Entrees = Instantane->DuDossier(Dossier);
        for (const EntreeNommee& E : Entrees.Entrees()) Resultat.emplace_back(E.Nom);
        return Resultat;
    }

    tests::DossierTemporaire Temp;
    const std::string Chemin = Temp / "index.sqlite";
};

TEST_F(EcrituresSuccessives, LesEntreesDAvantRestentEtLesVieillesPartent) {
    using Liste = std::vector<std::string>;
    const std::int64_t Jour = 20000;
    Ecrire(Jour, "/photos/a", {{"1.jpg", Entree(1, {}, Jour)}, {"2.jpg", Entree(2, {}, Jour)}});
    Ecrire(Jour + 1, "/photos/a", {{"3.jpg", Entree(3, {}, Jour + 1)}});
    EXPECT_EQ(Noms(Jour + 1, "/photos/a"), (Liste{"1.jpg", "2.jpg", "3.jpg"}));
    // Remplacée : la nouvelle entrée seule.
    Ecrire(Jour + 2, "/photos/a", {{"2.jpg", Entree(9, {}, Jour + 2)}});
    const auto Apres = Lire(Jour + 2);
    ASSERT_TRUE(Apres);
    const EntreesDuDossier DeA = Apres->DuDossier("/photos/a");
    ASSERT_NE(DeA.Chercher("2.jpg"), nullptr);
    EXPECT_EQ(DeA.Chercher("2.jpg")->Cle.Inode, 0xFFFFFFFFFFFFFF09ULL);
    // 1.jpg revue au jour 150 reste ; 3.jpg et 2.jpg, vues aux jours 1 et 2, partent au
    // jour 183.
    Ecrire(Jour + 150, "/photos/a", {}, {"1.jpg"});
    Ecrire(Jour + 182, "/photos/a", {{"4.jpg", Entree(4, {}, Jour + 182)}});
    EXPECT_EQ(Noms(Jour + 182, "/photos/a"), (Liste{"1.jpg", "2.jpg", "4.jpg"}));
    Ecrire(Jour + 183, "/photos/a", {}, {"4.jpg"});
    EXPECT_EQ(Noms(Jour + 183, "/photos/a"), (Liste{"1.jpg", "4.jpg"}));
    // Un dossier qu'aucun parcours n'a écrit depuis 180 jours part tout entier.
    Ecrire(Jour, "/photos/b", {{"5.jpg", Entree(5, {}, Jour)}});
    Ecrire(Jour + 400, "/photos/c", {{"6.jpg", Entree(6, {}, Jour + 400)}});
    EXPECT_TRUE(Noms(Jour + 400, "/photos/b").empty());
    EXPECT_EQ(Noms(Jour + 400, "/photos/c"), (Liste{"6.jpg"}));
}

TEST_F(EcrituresSuccessives, SeulsLesDossiersSousLaRacineSontLus) {
    const std::int64_t Jour = 20000;
    for (const char* Dossier : {"/photos", "/photos/a", "/photos/a/b", "/photos2", "/photo", "/"})
        Ecrire(Jour, Dossier, {{"1.jpg", Entree(1, {}, Jour)}});
    const auto Instantane = Lire(Jour);
    ASSERT_TRUE(Instantane);
    EXPECT_EQ(Instantane->Taille(), 3U);
    for (const char* Dossier : {"/photos", "/photos/a", "/photos/a/b"}) {
        const EntreesDuDossier Entrees = Instantane->DuDossier(Dossier);
        EXPECT_NE(Entrees.Chercher("1.jpg"), nullptr) << Dossier;
    }
}

}  // namespace

// Les lots d'un même dossier, puis d'un autre, puis encore du premier, écrits d'un coup : chaque
// suite de lots est fusionnée à la ligne du dossier, rien ne se perd entre les lots.
TEST_F(EcrituresSuccessives, LesLotsQuiSeSuiventSontFusionnesEnsemble) {
    using Liste = std::vector<std::string>;
    const std::int64_t Jour = 20000;
    Ecrire(Jour, "/photos/a", {{"0.jpg", Entree(10, {}, Jour)}, {"9.jpg", Entree(19, {}, Jour)}});
    const auto Base = catalogue::BaseIndex::Ouvrir(Chemin);
    ASSERT_TRUE(Base);
    catalogue::NotesIndex Notes;
    Notes.Prendre({"/photos/a", {{"2.jpg", Entree(2, {}, Jour + 1)}}, {}});
    Notes.Prendre({"/photos/a", {{"1.jpg", Entree(1, {}, Jour + 1)}}, {"9.jpg"}});
    Notes.Prendre({"/photos/b", {{"5.jpg", Entree(5, {}, Jour + 1)}}, {}});
    Notes.Prendre({"/photos/a", {{"3.jpg", Entree(3, {}, Jour + 1)}}, {}});
    Base->Ecrire(Notes, Jour + 1);
    EXPECT_EQ(Noms(Jour + 1, "/photos/a"), (Liste{"0.jpg", "1.jpg", "2.jpg", "3.jpg", "9.jpg"}));
    EXPECT_EQ(Noms(Jour + 1, "/photos/b"), (Liste{"5.jpg"}));
    // 9.jpg, revue par le deuxième lot, a sa date de vue refaite ; 0.jpg garde la sienne.
    const auto Apres = Lire(Jour + 1);
    ASSERT_TRUE(Apres);
    const EntreesDuDossier DeA = Apres->DuDossier("/photos/a");
    ASSERT_NE(DeA.Chercher("9.jpg"), nullptr);
    ASSERT_NE(DeA.Chercher("0.jpg"), nullptr);
    EXPECT_EQ(DeA.Chercher("9.jpg")->Vu, Jour + 1);
    EXPECT_EQ(DeA.Chercher("0.jpg")->Vu, Jour);
}
