#include <unistd.h>

#include <gtest/gtest.h>

#include "catalogue/Affichage.h"
#include "catalogue/Chemins.h"
#include "catalogue/Exceptions.h"

namespace {

TEST(CheminComplet, FormeAbsolueLexicale) {
    char Courant[4096];
    ASSERT_NE(getcwd(Courant, sizeof Courant), nullptr);
    const std::string Ici = Courant;
    struct Cas {
        std::string Entree;
        std::string Attendu;
    };
    const Cas Table[] = {
        {"/", "/"},
        {"//", "/"},
        {"/a/b/", "/a/b"},
        {"/a//b///c", "/a/b/c"},
        {"/a/./b/.", "/a/b"},
        {"/a/b/../c", "/a/c"},
        {"/..", "/"},
        {"/../../a", "/a"},
        {"/a:b/c", "/a:b/c"},
        {"/a/ b /", "/a/ b "},
        {"x", Ici == "/" ? "/x" : Ici + "/x"},
        {".", Ici},
    };
    for (const Cas& C : Table) EXPECT_EQ(catalogue::CheminComplet(C.Entree), C.Attendu) << C.Entree;
}

TEST(CheminComplet, RefusNulEtLongueur) {
    EXPECT_THROW(catalogue::CheminComplet(std::string("/a\0b", 4)), catalogue::EInOutArgumentException);
    EXPECT_THROW(catalogue::CheminComplet("/" + std::string(4095, 'a')), catalogue::EPathTooLongException);
    EXPECT_NO_THROW(catalogue::CheminComplet("/" + std::string(4094, 'a')));
    EXPECT_EQ(catalogue::CheminCompletOuVide(std::string("/a\0b", 4)), "");
}

TEST(NomDe, PartieApresLeDernierSeparateur) {
    EXPECT_EQ(catalogue::NomDe("/a/b.jpg"), "b.jpg");
    EXPECT_EQ(catalogue::NomDe("/"), "");
    EXPECT_EQ(catalogue::NomDe("b"), "b");
    EXPECT_EQ(catalogue::NomDe("/a/c:d"), "c:d");
    EXPECT_EQ(catalogue::Joindre("/", "a"), "/a");
    EXPECT_EQ(catalogue::Joindre("/x", "a"), "/x/a");
}

TEST(NomAffichable, CaracteresDeCommandeRemplaces) {
    EXPECT_EQ(catalogue::NomAffichable("a\tb\x7f" "c"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c");
    EXPECT_EQ(catalogue::NomAffichable(std::string("\0\x1f", 2)), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(catalogue::NomAffichable("Noël \xff.jpg"), "Noël \xff.jpg");
}

}  // namespace
