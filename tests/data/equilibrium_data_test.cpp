// Equilibria on the shipped database against published values (NASA CEA-type calculations and
// NIST-JANAF based textbook results).

#include "equilibrium/equilibrium.h"

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/elements_table.h"
#include "foundation/units.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>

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
    // With extrapolation the flame is the same: water's liquid (data to 600 K) is never taken
    // above its top, where before it stood as 0.88 mol of liquid at 925 K.
    const AdiabaticResult e = AdiabaticTemperature(mixture, 298.15, 1, candidates, true);
    EXPECT_NEAR(e.T, a.T, 0.01);
    for (const EquilibriumSpecies& sp : e.State.Species)
        EXPECT_TRUE(sp.Gas || sp.Moles == 0) << WinToUtf8(sp.Subject->Name);
    EXPECT_EQ(e.Extrapolated, e.State.Extrapolated());
}

namespace {

// States of one chemical system with some element amounts far below the others: the elements,
// the candidates (every substance of database 1 made of them), temperatures from where the last
// candidate's polynomials begin to where the last element's candidates end.
struct TraceSystem {
    const char* name;
    std::vector<const char*> symbols;
};

std::string Describe(const EquilibriumProblem& p)
{
    std::string text = "T=" + std::to_string(p.T) + " P=" + std::to_string(p.P);
    for (const auto& [element, moles] : p.Elements) {
        char amount[32];
        std::snprintf(amount, sizeof amount, "%.17g", moles);
        text += " " + std::to_string(element) + ":" + amount;
    }
    return text;
}

// The states per system: TERMIKA_TRACE_STATES when set (a longer run by hand), else a few hundred.
int TraceStateCount()
{
    const char* env = std::getenv("TERMIKA_TRACE_STATES");
    return env && std::atoi(env) > 0 ? std::atoi(env) : 150;
}

} // namespace

class TraceStates : public ShippedEquilibria, public ::testing::WithParamInterface<TraceSystem> { };

// Every state solves and its answer passes the check, whatever the share of traces: 20 % of the
// element amounts log-uniform in 1e-12…1e-3, the rest uniform in 0.05…1, T uniform over the
// data's range, p log-uniform in 0.01…100 atm. Seeded, so a failure names a state that repeats.
TEST_P(TraceStates, EveryStateSolvesAndPassesTheCheck)
{
    const TraceSystem& system = GetParam();
    ElementAmounts all;
    for (const char* symbol : system.symbols)
        all.push_back({ ElementBySymbol(symbol), 1 });
    const std::vector<const Substance*> candidates = CandidatesOf(List(), all);
    double lo = 0, hi = 1e30;
    for (const auto& [element, moles] : all) {
        double from = 1e30, to = 0;
        for (const Substance* s : candidates)
            for (std::size_t k = 0; k + 1 < 10; k += 2)
                if (s->Comp[k] == element) {
                    from = std::min(from, s->MinT());
                    to = std::max(to, s->MaxT());
                }
        lo = std::max(lo, from);
        hi = std::min(hi, to);
    }
    // Below the highest lower end some element may have no candidate but a solid of fixed
    // composition (Fe only in Fe3O4 at 220 K): a refusal there is right, not a fault.
    for (const Substance* s : candidates)
        lo = std::max(lo, s->MinT());
    ASSERT_LT(lo, hi);
    RecordProperty("T", std::to_string(lo) + "..." + std::to_string(hi));
    std::mt19937_64 random(20261214 + system.symbols.size() * 7 + static_cast<unsigned>(system.name[0]));
    std::uniform_real_distribution<double> unit(0, 1);
    const int states = TraceStateCount();
    int failed = 0;
    EquilibriumSolver solver;
    for (int k = 0; k < states; ++k) {
        EquilibriumProblem p;
        p.T = lo + (hi - lo) * unit(random);
        p.P = std::pow(10.0, -2 + 4 * unit(random));
        for (const auto& [element, moles] : all) {
            const bool trace = unit(random) < 0.2;
            p.Elements.push_back({ element, trace ? std::pow(10.0, -12 + 9 * unit(random)) : 0.05 + 0.95 * unit(random) });
        }
        p.Candidates = candidates;
        if (k % 2 == 0)
            solver.Reset(); // half from nothing, half from the previous state's answer
        try {
            const EquilibriumResult r = solver.Solve(p);
            const std::string fault = CheckEquilibrium(p, r);
            if (!fault.empty() && failed++ < 5)
                ADD_FAILURE() << Describe(p) << ": " << WinToUtf8(fault);
        } catch (const std::exception& e) {
            if (failed++ < 5)
                ADD_FAILURE() << Describe(p) << ": " << WinToUtf8(e.what());
        }
    }
    EXPECT_EQ(failed, 0) << "of " << states;
    RecordProperty("failed", failed);
}

INSTANTIATE_TEST_SUITE_P(Systems, TraceStates,
    ::testing::Values(TraceSystem { "CHON", { "C", "H", "O", "N" } }, TraceSystem { "CaCO", { "Ca", "C", "O" } },
        TraceSystem { "AlON", { "Al", "O", "N" } }, TraceSystem { "SiOC", { "Si", "O", "C" } },
        TraceSystem { "FeOC", { "Fe", "O", "C" } }, TraceSystem { "NaClHO", { "Na", "Cl", "H", "O" } }),
    [](const ::testing::TestParamInfo<TraceSystem>& info) { return std::string(info.param.name); });
