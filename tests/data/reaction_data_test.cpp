// Reactions on the shipped database against published values (NIST-JANAF tables, 4th ed.).

#include "reactions/reaction.h"

#include "database/search.h"
#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/elements_table.h"
#include "foundation/units.h"

#include <gtest/gtest.h>

using namespace termika;

namespace {

const std::filesystem::path kData = TERMIKA_SOURCE_DATA_DIR;

// Every test shares one function-static list, filled from the shipped data with mask 0b0010 on
// first use and reused afterwards. SetUp calls ApplyEnergyUnit(false) before each test, so every
// test sees its values in the same energy unit.
struct ShippedReactions : ::testing::Test {
    static SubstanceList& List()
    {
        static SubstanceList list;
        if (list.Count() == 0)
            termika::testing::LoadWholeDatabase(kData, DatabaseMask(0b0010), list);
        return list;
    }
    void SetUp() override { ApplyEnergyUnit(false); }
    // The UTF-8 text goes through W before parsing, and names resolve against the shared list.
    static Reaction Parse(const char* utf8) { return ParseReaction(W(utf8), List()); }
};

} // namespace

TEST_F(ShippedReactions, CombustionOfMethaneAtTheStandardTemperature)
{
    const Reaction r = Parse("CH4 + O2 = CO2 + H2O");
    // The parser balances the equation itself and writes each species under its database name with
    // the "_1" suffix.
    EXPECT_EQ(WinToUtf8(r.Equation()), "CH4_1 + 2O2_1 = CO2_1 + 2H2O_1");
    // At returns J/mol, hence the division by 1000. Traced from the JANAF values, ΔH = −393.522 +
    // 2(−241.826) − (−74.873) = −802.30 kJ/mol and ΔG = −394.389 + 2(−228.582) + 50.768 = −800.79
    // kJ/mol.
    const ReactionValues v = r.At(298.15);
    // JANAF: ΔfH −74.873, −393.522, −241.826 kJ/mol; ΔfG −50.768, −394.389, −228.582 kJ/mol.
    EXPECT_NEAR(static_cast<double>(v.H) / 1000, -802.30, 0.5);
    EXPECT_NEAR(static_cast<double>(v.G) / 1000, -800.79, 0.5);
    EXPECT_TRUE(v.InRange);
}

TEST_F(ShippedReactions, TemperaturesWhereKIsOne)
{
    // Water–gas shift: K = 1 near 1100 K; calcite under 1 atm of CO2 near 1170 K (898 °C).
    const auto shift = EquilibriumTemperatures(Parse("CO + H2O = CO2 + H2"));
    // Exactly one temperature with K = 1 is expected for each reaction.
    ASSERT_EQ(shift.size(), 1u);
    EXPECT_NEAR(shift[0], 1100, 20);
    const auto calcite = EquilibriumTemperatures(Parse("CaCO3[к] = CaO[к] + CO2"));
    ASSERT_EQ(calcite.size(), 1u);
    EXPECT_GE(calcite[0], 1100);
    EXPECT_LE(calcite[0], 1175);
}

TEST_F(ShippedReactions, BalancesWithTheDatabaseNames)
{
    // A phase written in round brackets resolves to the square-bracket form of the database name.
    EXPECT_EQ(WinToUtf8(Parse("Fe2O3(к) + CO = Fe(к) + CO2").Equation()), "Fe2O3[к]_1 + 3CO_1 = 2Fe[к]_1 + 3CO2_1");
    EXPECT_EQ(WinToUtf8(Parse("C3H8 + O2 = CO2 + H2O").Equation()), "C3H8_1 + 5O2_1 = 3CO2_1 + 4H2O_1");
}
