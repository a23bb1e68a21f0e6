#include "foundation/elements_table.h"

#include "foundation/codepage.h"
#include "foundation/numtext.h"

#include <gtest/gtest.h>
#include <set>
#include <stdexcept>

using namespace termika;

TEST(ElementsTable, MassesGiveTheMolarMassOfWater)
{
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
        { 104, "Ku", "Курчатовий", "Dubnium" },
        { 105, "Ns", "Нильсборий", "Joliotium" },
        { 106, "Rf", "", "Rutherfordiu" },
        { 107, "Bh", "", "Bohrium" },
        { 108, "Hn", "", "Hahnium" },
        { 109, "Mt", "", "Meitnerium" },
    };
    for (const auto& c : cases) {
        const TElementRec& e = Element(c.n);
        EXPECT_EQ(e.Symbol, c.symbol);
        EXPECT_EQ(TrimText(e.RusName), W(c.rus)) << c.n;
        EXPECT_EQ(TrimText(e.EngName), c.eng) << c.n;
    }
    for (int n = 1; n <= kElementCount; ++n) {
        EXPECT_EQ(Element(n).RusName.size(), 11u) << n;
        EXPECT_EQ(Element(n).EngName.size(), 12u) << n;
        EXPECT_FALSE(TrimText(Element(n).EngName).empty()) << n;
        EXPECT_EQ(ElementBySymbol(Element(n).Symbol), n) << "symbols must be unique";
        if (n < 106)
            EXPECT_FALSE(TrimText(Element(n).RusName).empty()) << n;
    }
    EXPECT_THROW(Element(0), std::out_of_range);
    EXPECT_THROW(Element(110), std::out_of_range);
    EXPECT_EQ(ElementBySymbol("Xx"), 0);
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
                ++cells;
                EXPECT_TRUE(seen.insert(n).second) << "element " << n << " twice";
            }
    EXPECT_EQ(cells, 103);
    for (int n = 1; n <= 105; ++n)
        EXPECT_EQ(seen.count(n), (n == 71 || n == 103) ? 0u : 1u) << n;
    EXPECT_EQ(PeriodicLayout(1, 1), 1);
    EXPECT_EQ(PeriodicLayout(1, 10), 2);
    EXPECT_EQ(PeriodicLayout(4, 8), 26);
    EXPECT_EQ(PeriodicLayout(12, 2), 58);
    EXPECT_EQ(PeriodicLayout(13, 14), 102);
    EXPECT_THROW(PeriodicLayout(0, 1), std::out_of_range);
    EXPECT_THROW(PeriodicLayout(14, 1), std::out_of_range);
}
