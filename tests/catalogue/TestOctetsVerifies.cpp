// Lectures bornées : aucune plage qui sort du bloc, même quand la somme déborderait.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "catalogue/entetes/OctetsVerifies.h"

namespace {

using catalogue::EstPlageDans;
using catalogue::OctetsVerifies;

// Max is the largest size_t, used so that start plus length would wrap around. For example, start
// Max and length 2 wraps to 1, which must still be rejected.
constexpr std::size_t Max = std::numeric_limits<std::size_t>::max();

TEST(OctetsVerifies, PlagesDansUnBloc) {
    struct Cas {
        std::size_t Taille, Debut, Longueur;
        bool Attendu;
    };
    // Each row is block size, start, length and expected result. A span ending exactly at the size
    // is accepted, {10, 10, 0} is an empty span at the end, and {10, 11, 0} starts past it.
    const Cas Table[] = {
        {10, 0, 10, true},    {10, 10, 0, true},       {10, 4, 6, true},      {0, 0, 0, true},
        {10, 5, 6, false},    {10, 11, 0, false},      {10, 0, 11, false},    {0, 0, 1, false},
        {10, Max, 2, false},  {10, 2, Max, false},     {10, Max, Max, false}, {Max, Max, 0, true},
        {Max, 1, Max, false}, {Max, Max - 1, 1, true},
    };
    for (const Cas& C : Table)
        EXPECT_EQ(EstPlageDans(C.Taille, C.Debut, C.Longueur), C.Attendu)
            << C.Taille << " " << C.Debut << " " << C.Longueur;
}

TEST(OctetsVerifies, EntiersDansLesDeuxOrdres) {
    const std::vector<std::uint8_t> Octets = {0x12, 0x34, 0x56, 0x78, 0x9A};
    // The flag selects byte order. True reads the most significant byte first (12 34 gives
    // 0x1234), and false reads the least significant byte first (0x3412).
    const OctetsVerifies Grand(Octets, true), Petit(Octets, false);
    EXPECT_EQ(Grand.Lire16(0), 0x1234);
    EXPECT_EQ(Petit.Lire16(0), 0x3412);
    EXPECT_EQ(Grand.Lire32(1), 0x3456789Au);
    EXPECT_EQ(Petit.Lire32(1), 0x9A785634u);
    EXPECT_EQ(Grand.Lire8(4), 0x9A);
    // A read needing any byte past the fifth gives an empty optional. Lire32(2) would need bytes 2
    // to 5.
    EXPECT_FALSE(Grand.Lire8(5).has_value());
    EXPECT_FALSE(Grand.Lire16(4).has_value());
    EXPECT_FALSE(Grand.Lire32(2).has_value());
    EXPECT_FALSE(Grand.Lire32(Max - 1).has_value());
    EXPECT_FALSE(Grand.Plage(Max, 2).has_value());
    EXPECT_TRUE(Grand.Commence(1, "\x34\x56"));
    // The string_view keeps its zero byte because its length is given, and that second byte lies
    // past the block, so the match fails.
    EXPECT_FALSE(Grand.Commence(4, std::string_view("\x9A\x00", 2)));
    // Suite(n) returns the bytes from offset n onward. It is empty past the end, and Suite(3)
    // leaves the last 2 bytes.
    EXPECT_TRUE(Grand.Suite(6).empty());
    EXPECT_EQ(Grand.Suite(3).size(), 2u);
}

}  // namespace
