#include <gtest/gtest.h>
#include <unistd.h>

#include "catalogue/Exceptions.h"
#include "catalogue/sorties/NomAffichable.h"
#include "catalogue/systeme/Chemins.h"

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
    EXPECT_THROW(catalogue::CheminComplet(std::string("/a\0b", 4)),
                 catalogue::EInOutArgumentException);
    EXPECT_THROW(catalogue::CheminComplet("/" + std::string(4095, 'a')),
                 catalogue::EPathTooLongException);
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
    EXPECT_EQ(catalogue::NomAffichable("a\tb\x7f"
                                       "c"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD"
              "c");
    EXPECT_EQ(catalogue::NomAffichable(std::string("\0\x1f", 2)), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(catalogue::NomAffichable("Noël \xff.jpg"), "Noël \xff.jpg");
}

// Une commande bidirectionnelle dans un nom retournerait la date de sa ligne
// ("rtl10:25:90 8002/30/51 — gpj.jpg") : elle devient U+FFFD, ses voisines non.
TEST(NomAffichable, CommandesBidirectionnellesRemplacees) {
    const std::string R = "\xEF\xBF\xBD";
    struct Cas {
        const char* Nom;
        std::string Attendu;
    };
    const Cas Table[] = {
        {"a\xD8\x9C"
         "b",
         "a" + R + "b"},  // U+061C
        {"\xE2\x80\x8E"
         "x",
         R + "x"},                                                            // U+200E
        {"x\xE2\x80\x8F", "x" + R},                                           // U+200F
        {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD", R + R + R + R},  // U+202A à D
        {"rtl\xE2\x80\xAE"
         "gpj.jpg",
         "rtl" + R + "gpj.jpg"},                                              // U+202E
        {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9", R + R + R + R},  // U+2066 à 9
        {"\xD8\x9B\xE2\x80\x90\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",          // voisines gardées
         "\xD8\x9B\xE2\x80\x90\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
        {"coupé \xE2\x80", "coupé \xE2\x80"},  // séquence tronquée en fin de nom
    };
    for (const Cas& C : Table) EXPECT_EQ(catalogue::NomAffichable(C.Nom), C.Attendu) << C.Nom;
}

// Les commandes C1 pilotent un terminal comme ESC (U+009B vaut « ESC [ ») ; NEL et les
// séparateurs U+2028, U+2029 coupent la ligne dans la fenêtre. Un U+FFFD par caractère.
TEST(NomAffichable, CommandesC1EtSeparateursRemplaces) {
    const std::string R = "\xEF\xBF\xBD";
    struct Cas {
        const char* Nom;
        std::string Attendu;
    };
    const Cas Table[] = {
        {"a\xC2\x80"
         "b",
         "a" + R + "b"},         // U+0080, première C1
        {"a\xC2\x85", "a" + R},  // U+0085 NEL
        {"\xC2\x9B"
         "31m.jpg",
         R + "31m.jpg"},  // U+009B CSI
        {"\xC2\x9D"
         "0;t\xC2\x9C",
         R + "0;t" + R},                                    // U+009D OSC, U+009C ST
        {"\xC2\x9F\xC2\x9F", R + R},                        // U+009F, dernière C1
        {"l\xE2\x80\xA8p\xE2\x80\xA9", "l" + R + "p" + R},  // U+2028, U+2029
        {"\x7E\xC2\xA0\xE2\x80\xA7\xC3\x85",                // voisines gardées : ~, U+00A0,
         "\x7E\xC2\xA0\xE2\x80\xA7\xC3\x85"},               // U+2027, Å (octet 0x85 second)
        {"\x9B\x85.jpg", "\x9B\x85.jpg"},                   // octets seuls, hors UTF-8 : gardés
        {"\xC0\x9B", "\xC0\x9B"},                           // forme trop longue, invalide
    };
    for (const Cas& C : Table) EXPECT_EQ(catalogue::NomAffichable(C.Nom), C.Attendu) << C.Nom;
}

}  // namespace
