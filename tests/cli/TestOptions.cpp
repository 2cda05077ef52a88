// La lecture des réglages de la ligne de commande, sans lancer le programme.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Options.h"

namespace {

// Chaque réglage oui/non se lit seul, n'importe où avant le dossier ou après, et ne touche
// pas aux autres.
TEST(Options, ChaqueReglageOuiNonSeLitSeul) {
    struct Cas {
        std::vector<std::string> Arguments;
        bool TousFormats, Videos, Annexes, Source;
    };
    const Cas Table[] = {
        {{"x"}, false, false, false, false},
        {{"--tous-formats", "x"}, true, false, false, false},
        {{"--videos", "x"}, false, true, false, false},
        {{"--annexes", "x"}, false, false, true, false},
        {{"--source", "x"}, false, false, false, true},
        {{"x", "--annexes", "--source"}, false, false, true, true},
        {{"--source", "--videos", "--annexes", "--tous-formats", "x"}, true, true, true, true},
    };
    for (const Cas& C : Table) {
        const cli::ResultatOptions R = cli::LireOptions(C.Arguments);
        ASSERT_TRUE(R.Lues) << C.Arguments[0] << " : " << R.ErreurUsage;
        EXPECT_EQ(R.Lues->Dossier, "x");
        EXPECT_EQ(R.Lues->TousFormats, C.TousFormats) << C.Arguments[0];
        EXPECT_EQ(R.Lues->Videos, C.Videos) << C.Arguments[0];
        EXPECT_EQ(R.Lues->Annexes, C.Annexes) << C.Arguments[0];
        EXPECT_EQ(R.Lues->Source, C.Source) << C.Arguments[0];
    }
}

// Un nom proche n'est pas l'option : c'est une erreur d'usage, qui la nomme.
TEST(Options, NomProcheDUneOptionEstUneErreurDUsage) {
    for (const char* Argument :
         {"--annexe", "--annexes=oui", "--sources", "--source=1", "-annexes", "--Source"}) {
        const cli::ResultatOptions R = cli::LireOptions({Argument, "x"});
        EXPECT_FALSE(R.Lues) << Argument;
        EXPECT_EQ(R.ErreurUsage, std::string("option inconnue : ") + Argument);
    }
    // Après « -- », ce sont des dossiers.
    const cli::ResultatOptions Dossier = cli::LireOptions({"--", "--source"});
    ASSERT_TRUE(Dossier.Lues);
    EXPECT_EQ(Dossier.Lues->Dossier, "--source");
    EXPECT_FALSE(Dossier.Lues->Source);
}

}  // namespace
