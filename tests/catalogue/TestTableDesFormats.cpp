// La table des formats : ce que le reste du dépôt en recopie doit la suivre, et le format
// que le listage donne à une image est celui que la lecture emploie.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/entetes/FormatsImage.h"
#include "catalogue/entetes/LecteurEnTete.h"
#include "catalogue/lecture/ReserveDeFils.h"
#include "catalogue/parcours/ArbreEnMemoire.h"
#include "catalogue/parcours/ListageArbre.h"
#include "catalogue/systeme/DecodageNoms.h"
#include "outils/DossierTemporaire.h"

namespace {

using catalogue::FamilleImage;
using catalogue::FormatImage;

// Splits on whitespace through stream extraction, so runs of spaces and leading or trailing blanks
// yield no empty words, and an empty or all-blank text gives an empty vector. The same splitting
// serves for the CMake family list and for the table's space-separated Extensions, Appellations
// and Bruts fields.
std::vector<std::string> Mots(std::string_view Texte) {
    std::istringstream Flux{std::string(Texte)};
    std::vector<std::string> Liste;
    for (std::string Mot; Flux >> Mot;) Liste.push_back(Mot);
    return Liste;
}

// Shifts only the ASCII letters a to z, so "heic" becomes "HEIC" and digits or non-ASCII bytes are
// left as they are. Unlike std::toupper, the result does not depend on the C locale.
std::string EnMajuscules(std::string Texte) {
    for (char& C : Texte)
        if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
    return Texte;
}

// EXPECT_EQ on two vectors compares order as well as content, so the build's list must name the
// families in the same order as FamillesImage.
TEST(TableDesFormats, LesFamillesDuFuzzSontCellesDeLaTable) {
    // Familles.cmake, liste passée par tests/CMakeLists.txt, les noms séparés d'une espace.
    const std::vector<std::string> DeCMake = Mots(CLICHARBRE_FAMILLES);
    std::vector<std::string> DeLaTable;
    for (const FamilleImage& Famille : catalogue::FamillesImage())
        DeLaTable.emplace_back(Famille.Nom);
    EXPECT_EQ(DeCMake, DeLaTable);
}

// For each entry, FamilleDe must return that very entry (its address is compared). Morceau must be
// positive and agree with MorceauDe. The Toujours retention must go with the Jpeg format and no
// other. The family must have appellations or raw names and at least one extension.
TEST(TableDesFormats, ChaqueExtensionMeneASaFamilleEnToutesCasses) {
    std::set<std::string> Vues;
    for (const FamilleImage& Famille : catalogue::FamillesImage()) {
        EXPECT_EQ(&catalogue::FamilleDe(Famille.Format), &Famille) << Famille.Nom;
        EXPECT_GT(Famille.Morceau, 0U) << Famille.Nom;
        EXPECT_EQ(catalogue::MorceauDe(Famille.Format), Famille.Morceau) << Famille.Nom;
        EXPECT_EQ(Famille.RetenuePar == catalogue::Retenue::Toujours,
                  Famille.Format == FormatImage::Jpeg)
            << Famille.Nom;
        EXPECT_FALSE(Mots(Famille.Appellations).empty() && Mots(Famille.Bruts).empty())
            << Famille.Nom;
        ASSERT_FALSE(Mots(Famille.Extensions).empty()) << Famille.Nom;
        for (const std::string& Extension : Mots(Famille.Extensions)) {
            // Vues gathers the extensions of all families, so an extension claimed twice, even by
            // two different families, makes insert fail.
            EXPECT_TRUE(Vues.insert(Extension).second) << "deux fois : " << Extension;
            // The table holds bare lowercase extensions. Matching "/p/x.ext" and "/p/X.EXT" alike
            // therefore has to come from FormatSelonNom itself.
            EXPECT_EQ(Extension.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ. "), std::string::npos)
                << "pas en minuscules : " << Extension;
            for (const std::string& Nom :
                 {"/p/x." + Extension, "/p/X." + EnMajuscules(Extension)}) {
                // With true, every family is accepted. The three FormatsRetenus values then
                // require a format exactly when Retient accepts the family's RetenuePar.
                EXPECT_EQ(catalogue::FormatSelonNom(Nom, true), Famille.Format) << Nom;
                // Chaque famille seulement avec l'option qui la retient.
                for (const catalogue::FormatsRetenus Retenus :
                     {catalogue::FormatsRetenus{}, catalogue::FormatsRetenus{true, false},
                      catalogue::FormatsRetenus{false, true}})
                    EXPECT_EQ(catalogue::FormatSelonNom(Nom, Retenus).has_value(),
                              Retenus.Retient(Famille.RetenuePar))
                        << Nom;
            }
            // L'extension entière, pas un début ni une fin.
            EXPECT_FALSE(catalogue::FormatSelonNom("/p/x." + Extension + "q", true)) << Extension;
            // For "jpg", neither "x.jpgq" nor "x.qjpg" may match, so the lookup cannot stop at a
            // prefix or a suffix of the extension.
            EXPECT_FALSE(catalogue::FormatSelonNom("/p/x.q" + Extension, true)) << Extension;
        }
    }
}

// Seven files, of which e.txt is not an image, so six images are expected. Their extensions are in
// upper, lower and mixed case, two of them in a subfolder.
TEST(TableDesFormats, LeListageGardeLeFormatDeChaqueImage) {
    const tests::DossierTemporaire Dossier;
    Dossier.CreerFichier("a.JPG");
    Dossier.CreerFichier("b.heic");
    Dossier.CreerFichier("c.NEF");
    Dossier.CreerFichier("d.png");
    Dossier.CreerFichier("e.txt");
    Dossier.CreerFichier("s/f.raf");
    Dossier.CreerFichier("s/g.WebP");
    catalogue::ArbreEnMemoire Arbre(Dossier.Chemin());
    catalogue::ReserveDeFils Reserve(catalogue::ChoixDesFils{}, catalogue::JeuDesNoms(), nullptr);
    catalogue::Progression Compte;
    catalogue::ListerArbre(Arbre, Reserve, {true, true}, nullptr, Compte);
    ASSERT_EQ(Arbre.NombreImages(), 6U);
    // The Format stored by the listing for each image must equal what FormatSelonNom gives for the
    // same path bytes.
    for (std::uint64_t I = 0; I < Arbre.NombreImages(); ++I) {
        const catalogue::NomEnMemoire& Nom = Arbre.Image(I);
        EXPECT_EQ(Nom.Format, catalogue::FormatSelonNom(Arbre.Octets(Nom), true))
            << Arbre.Octets(Nom);
    }
    // These indexes assume the listing keeps b.heic second and c.NEF third. heic then belongs to
    // the Isobmff format and NEF to Tiff.
    EXPECT_EQ(Arbre.Image(1).Format, FormatImage::Isobmff);
    EXPECT_EQ(Arbre.Image(2).Format, FormatImage::Tiff);
}

}  // namespace
