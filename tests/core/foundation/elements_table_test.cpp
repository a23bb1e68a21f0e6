/*
 * Checks the element table against fixed expectations: atomic masses, Russian and English names
 * padded to fixed widths, symbols unique under an exact-case lookup, colours by block, and the
 * layout grid that places each element once. Element and PeriodicLayout throw std::out_of_range
 * outside their ranges, while ElementBySymbol returns 0 for an unknown symbol, so callers meet
 * both styles. Two tests spell out the whole table and the whole grid, so any change to the data
 * shows up here.
 */
#include "foundation/elements_table.h"

#include "foundation/codepage.h"
#include "foundation/numtext.h"

#include <gtest/gtest.h>
#include <set>
#include <stdexcept>

using namespace termika;

TEST(ElementsTable, MassesGiveTheMolarMassOfWater)
{
    // The masses are doubles equal to the three-decimal reference values, so exact equality is
    // used.
    EXPECT_EQ(Element(8).AtomicMass, 15.999);
    EXPECT_EQ(Element(1).AtomicMass, 1.008);
    // Summed in single precision as a substance's mass is.
    float mass = 0;
    mass = static_cast<float>(mass + 2 * Element(1).AtomicMass);
    mass = static_cast<float>(mass + 1 * Element(8).AtomicMass);
    EXPECT_FLOAT_EQ(mass, 18.015f);
}

TEST(ElementsTable, NamesArePaddedAndTheExceptionsHold)
{
    const struct {
        int n;
        const char* symbol;
        const char* rus;
        const char* eng;
    } cases[] = {
        { 1, "H", "Водород", "Hydrogen" },
        { 13, "Al", "Алюминий", "Aluminum" },
        { 16, "S", "Сера", "Sulfur" },
        { 26, "Fe", "Железо", "Iron" },
        { 55, "Cs", "Цезий", "Cesium" },
        { 59, "Pr", "Празеодим", "Praseodymium" },
        { 91, "Pa", "Протактиний", "Proctactiniu" },
        { 71, "Lu", "Лютеций", "Lutetium" },
        { 103, "Lr", "Лоуренсий", "Lawrencium" },
        // The IUPAC names of 1997 (English cut to the 12 characters of the field).
        { 104, "Rf", "Резерфордий", "Rutherfordiu" },
        { 105, "Db", "Дубний", "Dubnium" },
        { 106, "Sg", "Сиборгий", "Seaborgium" },
        { 107, "Bh", "Борий", "Bohrium" },
        { 108, "Hs", "Хассий", "Hassium" },
        { 109, "Mt", "Мейтнерий", "Meitnerium" },
    };
    for (const auto& c : cases) {
        const ElementRec& e = Element(c.n);
        EXPECT_EQ(e.Symbol, c.symbol);
        // Names are compared after trimming, because the stored fields are padded, as the loop
        // below checks.
        EXPECT_EQ(TrimText(e.RusName), W(c.rus)) << c.n;
        EXPECT_EQ(TrimText(e.EngName), c.eng) << c.n;
    }
    for (int n = 1; n <= kElementCount; ++n) {
        // Every Russian name fills exactly 11 characters and every English one 12, whatever the
        // length of the name itself.
        EXPECT_EQ(Element(n).RusName.size(), 11u) << n;
        EXPECT_EQ(Element(n).EngName.size(), 12u) << n;
        EXPECT_FALSE(TrimText(Element(n).EngName).empty()) << n;
        // Looking up each symbol must give back its own number, which fails if two elements shared
        // a symbol, as one would get the other's number.
        EXPECT_EQ(ElementBySymbol(Element(n).Symbol), n) << "symbols must be unique";
        EXPECT_FALSE(TrimText(Element(n).RusName).empty()) << n;
    }
    // Numbers start at 1; 0 and 110 are outside the table.
    EXPECT_THROW(Element(0), std::out_of_range);
    EXPECT_THROW(Element(110), std::out_of_range);
    EXPECT_EQ(ElementBySymbol("Xx"), 0);
    for (const char* old : { "Ku", "Ns", "Hn" }) // the symbols before 1997 name nothing
        EXPECT_EQ(ElementBySymbol(old), 0) << old;
    // The lookup is case-sensitive: "fe" finds nothing.
    EXPECT_EQ(ElementBySymbol("fe"), 0);
}

TEST(ElementsTable, ColoursByBlock)
{
    const Rgb purple { 128, 0, 128 }, olive { 128, 128, 0 }, navy { 0, 0, 128 }, black { 0, 0, 0 };
    const struct {
        int n;
        Rgb colour;
    } cases[] = { { 1, purple }, { 2, purple }, { 56, purple }, { 88, purple }, { 5, olive }, { 10, olive },
        { 86, olive }, { 21, navy }, { 57, navy }, { 71, navy }, { 80, navy }, { 89, navy }, { 103, navy },
        { 109, navy }, { 58, black }, { 70, black }, { 90, black }, { 102, black } };
    // 57, 71, 89 and 103 are navy while 58..70 and 90..102 are black, so both ends of the two
    // lower rows are checked.
    for (const auto& c : cases)
        EXPECT_EQ(ElementColor(c.n), c.colour) << c.n;
}

TEST(ElementsTable, LayoutHoldsEachPlacedElementOnce)
{
    std::set<int> seen;
    int cells = 0;
    for (int r = 1; r <= kLayoutRows; ++r)
        for (int c = 1; c <= kLayoutColumns; ++c)
            if (const int n = PeriodicLayout(r, c)) {
                // PeriodicLayout returns 0 for an empty cell, so only placed cells count.
                ++cells;
                EXPECT_TRUE(seen.insert(n).second) << "element " << n << " twice";
            }
    EXPECT_EQ(cells, kElementCount); // Lu, Lr and 104..109 have their keys too
    for (int n = 1; n <= kElementCount; ++n)
        EXPECT_EQ(seen.count(n), 1u) << n;
    EXPECT_EQ(PeriodicLayout(1, 1), 1);
    EXPECT_EQ(PeriodicLayout(1, 10), 2);
    EXPECT_EQ(PeriodicLayout(4, 8), 26);
    EXPECT_EQ(PeriodicLayout(12, 1), 58);
    EXPECT_EQ(PeriodicLayout(12, 14), 71);
    EXPECT_EQ(PeriodicLayout(13, 14), 103);
    EXPECT_EQ(PeriodicLayout(10, 9), 109); // Mt under Ir
    EXPECT_THROW(PeriodicLayout(0, 1), std::out_of_range);
    // Row 14 is past the last row and throws, as row 0 does.
    EXPECT_THROW(PeriodicLayout(14, 1), std::out_of_range);
}

TEST(ElementsTable, EverySymbolAndMassAsTheReferenceGivesThem)
{
    // The table of the reference: number, symbol, atomic mass to three decimals.
    const struct {
        const char* symbol;
        double mass;
    } table[kElementCount] = {
        { "H", 1.008 }, { "He", 4.003 }, { "Li", 6.941 }, { "Be", 9.012 }, { "B", 10.811 }, { "C", 12.011 },
        { "N", 14.007 }, { "O", 15.999 }, { "F", 18.998 }, { "Ne", 20.180 }, { "Na", 22.990 }, { "Mg", 24.305 },
        { "Al", 26.982 }, { "Si", 28.086 }, { "P", 30.974 }, { "S", 32.066 }, { "Cl", 35.453 }, { "Ar", 39.948 },
        { "K", 39.098 }, { "Ca", 40.078 }, { "Sc", 44.956 }, { "Ti", 47.883 }, { "V", 50.942 }, { "Cr", 51.996 },
        { "Mn", 54.938 }, { "Fe", 55.847 }, { "Co", 58.933 }, { "Ni", 58.691 }, { "Cu", 63.546 }, { "Zn", 65.392 },
        { "Ga", 69.723 }, { "Ge", 72.612 }, { "As", 74.922 }, { "Se", 78.963 }, { "Br", 79.904 }, { "Kr", 83.801 },
        { "Rb", 85.468 }, { "Sr", 87.621 }, { "Y", 88.906 }, { "Zr", 91.224 }, { "Nb", 92.906 }, { "Mo", 95.941 },
        { "Tc", 97.907 }, { "Ru", 101.072 }, { "Rh", 102.906 }, { "Pd", 106.421 }, { "Ag", 107.868 },
        { "Cd", 112.411 }, { "In", 114.821 }, { "Sn", 118.710 }, { "Sb", 121.753 }, { "Te", 127.603 },
        { "I", 126.904 }, { "Xe", 131.292 }, { "Cs", 132.905 }, { "Ba", 137.327 }, { "La", 138.906 },
        { "Ce", 140.115 }, { "Pr", 140.908 }, { "Nd", 144.008 }, { "Pm", 144.913 }, { "Sm", 150.363 },
        { "Eu", 151.965 }, { "Gd", 157.253 }, { "Tb", 158.925 }, { "Dy", 162.503 }, { "Ho", 164.930 },
        { "Er", 167.263 }, { "Tm", 168.934 }, { "Yb", 173.043 }, { "Lu", 174.967 }, { "Hf", 178.492 },
        { "Ta", 180.948 }, { "W", 183.853 }, { "Re", 186.207 }, { "Os", 190.210 }, { "Ir", 192.223 },
        { "Pt", 195.083 }, { "Au", 196.967 }, { "Hg", 200.593 }, { "Tl", 204.383 }, { "Pb", 207.210 },
        { "Bi", 208.980 }, { "Po", 208.982 }, { "At", 209.987 }, { "Rn", 222.018 }, { "Fr", 223.020 },
        { "Ra", 226.025 }, { "Ac", 227.028 }, { "Th", 232.038 }, { "Pa", 231.036 }, { "U", 238.029 },
        { "Np", 237.048 }, { "Pu", 244.064 }, { "Am", 243.061 }, { "Cm", 247.070 }, { "Bk", 247.070 },
        { "Cf", 251.080 }, { "Es", 252.083 }, { "Fm", 257.095 }, { "Md", 258.100 }, { "No", 259.101 },
        { "Lr", 262.110 }, { "Rf", 261.110 }, { "Db", 262.114 }, { "Sg", 259.101 }, { "Bh", 262.110 },
        { "Hs", 261.110 }, { "Mt", 262.114 },
    };
    // The table is 0-based while element numbers start at 1, hence n - 1.
    for (int n = 1; n <= kElementCount; ++n) {
        EXPECT_EQ(Element(n).Symbol, table[n - 1].symbol) << n;
        // Exact double equality: the stored mass must be this literal, not merely close to it.
        EXPECT_EQ(Element(n).AtomicMass, table[n - 1].mass) << n;
    }
}

TEST(ElementsTable, TheWholePeriodicGrid)
{
    // Row 11 is all zeros and separates the main table from the two lower rows of 14 (58..71 and
    // 90..103). Row 8 therefore runs 57 then 72, and row 10 runs 89 then 104. Columns 8 to 10 hold
    // the triads such as 26, 27, 28, and column 10 also holds the noble gases.
    const int grid[kLayoutRows][kLayoutColumns] = {
        { 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0 },
        { 3, 4, 5, 6, 7, 8, 9, 0, 0, 10, 0, 0, 0, 0 },
        { 11, 12, 13, 14, 15, 16, 17, 0, 0, 18, 0, 0, 0, 0 },
        { 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 0, 0, 0, 0 },
        { 29, 30, 31, 32, 33, 34, 35, 0, 0, 36, 0, 0, 0, 0 },
        { 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 0, 0, 0, 0 },
        { 47, 48, 49, 50, 51, 52, 53, 0, 0, 54, 0, 0, 0, 0 },
        { 55, 56, 57, 72, 73, 74, 75, 76, 77, 78, 0, 0, 0, 0 },
        { 79, 80, 81, 82, 83, 84, 85, 0, 0, 86, 0, 0, 0, 0 },
        { 87, 88, 89, 104, 105, 106, 107, 108, 109, 0, 0, 0, 0, 0 },
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71 },
        { 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103 },
    };
    for (int r = 1; r <= kLayoutRows; ++r)
        for (int c = 1; c <= kLayoutColumns; ++c)
            EXPECT_EQ(PeriodicLayout(r, c), grid[r - 1][c - 1]) << r << ", " << c;
}
