// Equilibria on the shipped database against published values (NASA CEA-type calculations and
// NIST-JANAF based textbook results).

#include "equilibrium/equilibrium.h"

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/units.h"

#include <gtest/gtest.h>

using namespace termika;

namespace {

const std::filesystem::path kData = TERMIKA_SOURCE_DATA_DIR;

struct ShippedEquilibria : ::testing::Test {
    static SubstanceList& List()
    {
        static SubstanceList list;
        if (list.Count() == 0)
            termika::testing::LoadWholeDatabase(kData, DatabaseMask(0b0010), list);
        return list;
    }
    void SetUp() override { ApplyEnergyUnit(false); }
    static const Substance* Get(const char* utf8)
    {
        const Substance* s = List().FindByName(W(utf8));
        if (!s)
            throw std::runtime_error(std::string("no ") + utf8);
        return s;
    }
    static EquilibriumProblem Problem(ElementAmounts elements, double T, double P = 1)
    {
        EquilibriumProblem p;
        p.T = T;
        p.P = P;
        p.Elements = std::move(elements);
        p.Candidates = CandidatesOf(List(), p.Elements);
        return p;
    }
    static double Fraction(const EquilibriumResult& r, const char* utf8)
    {
        const Substance* s = Get(utf8);
        for (const EquilibriumSpecies& sp : r.Species)
            if (sp.Subject == s)
                return sp.Gas ? sp.GasFraction : sp.Moles;
        return -1;
    }
};

} // namespace

TEST_F(ShippedEquilibria, WaterAt3000K)
{
    const EquilibriumResult r = EquilibriumSolver().Solve(Problem({ { 1, 2 }, { 8, 1 } }, 3000));
    const std::pair<const char*, double> published[] = { { "H2O_1", 0.64 }, { "H2_1", 0.13 }, { "OH_1", 0.10 },
        { "H_1", 0.06 }, { "O2_1", 0.045 }, { "O_1", 0.024 } };
    for (const auto& [name, x] : published)
        EXPECT_NEAR(Fraction(r, name), x, 0.1 * x + 0.005) << name;
    EXPECT_LE(r.Residual, 1e-12);
}

TEST_F(ShippedEquilibria, GraphiteComesWithLittleOxygenAndGoesWithMore)
{
    EquilibriumSolver solver;
    // C:H:O = 1:2:0.5 at 923 K deposits carbon; 1:2:3 burns it all.
    const EquilibriumResult rich = solver.Solve(Problem({ { 6, 1 }, { 1, 2 }, { 8, 0.5 } }, 923));
    EXPECT_GT(Fraction(rich, "C[к]_1"), 0.1);
    const EquilibriumResult lean = solver.Solve(Problem({ { 6, 1 }, { 1, 2 }, { 8, 3 } }, 923));
    EXPECT_EQ(Fraction(lean, "C[к]_1"), 0);
    EXPECT_GT(Fraction(lean, "CO2_1"), 0.2);
}

TEST_F(ShippedEquilibria, CalciteDecomposesAboveItsTemperatureOfKEqualToOne)
{
    // K = 1 of CaCO3 = CaO + CO2 at 1159.98 K on these data.
    EquilibriumSolver solver;
    const ElementAmounts calcite = AmountsOfMixture({ { Get("CaCO3[к]_1"), 1 } });
    const EquilibriumResult below = solver.Solve(Problem(calcite, 1150));
    EXPECT_NEAR(Fraction(below, "CaCO3[к]_1"), 1, 1e-9);
    const EquilibriumResult above = solver.Solve(Problem(calcite, 1170));
    EXPECT_EQ(Fraction(above, "CaCO3[к]_1"), 0);
    EXPECT_NEAR(Fraction(above, "CaO[к]_1"), 1, 1e-6);
    EXPECT_NEAR(Fraction(above, "CO2_1"), 1, 1e-4); // with traces of CO and O2
}

TEST_F(ShippedEquilibria, AdiabaticFlameOfMethaneInAir)
{
    // CH4 + 2(O2 + 3.76 N2) from 298.15 K at 1 atm: about 2226 K with dissociation.
    const std::vector<std::pair<const Substance*, double>> mixture { { Get("CH4_1"), 1 }, { Get("O2_1"), 2 },
        { Get("N2_1"), 7.52 } };
    const auto candidates = CandidatesOf(List(), AmountsOfMixture(mixture));
    const AdiabaticResult a = AdiabaticTemperature(mixture, 298.15, 1, candidates);
    EXPECT_NEAR(a.T, 2226, 15);
    RecordProperty("T", std::to_string(a.T));
    EXPECT_GT(Fraction(a.State, "CO_1"), 0.005) << "dissociation";
}
