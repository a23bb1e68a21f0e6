#include "equilibrium/equilibrium.h"

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/units.h"
#include "reactions/reaction.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace termika;
using namespace termika::testing;

namespace {

constexpr uint8_t H = 1, C = 6, O = 8, Ca = 20;

struct EquilibriumTest : ::testing::Test {
    SubstanceList list;
    EquilibriumTest() { ApplyEnergyUnit(false); }
    const Substance* Add(const char* name, Composition comp, double cp, double h298, double s298, float tMin = 200,
        float tMax = 6000)
    {
        std::unique_ptr<Substance> s;
        if (comp[10] == kStateGas)
            s = std::make_unique<GasSubstance>();
        else
            s = std::make_unique<CondSubstance>();
        s->Name = W(name);
        s->Comp = comp;
        s->PolyCount = 1;
        s->Poly(1) = ConstantCpPoly(tMin, tMax, cp, 298.15, h298, s298);
        return &list.Add(std::move(s));
    }
    static double Moles(const EquilibriumResult& r, const Substance* s)
    {
        for (const EquilibriumSpecies& sp : r.Species)
            if (sp.Subject == s)
                return sp.Moles;
        return -1;
    }
};

// ΔG/RT of a reaction of constant heat capacities, by hand.
double ReducedDeltaG(double T, double dCp, double dH, double dS)
{
    const double h = dH + dCp * (T - 298.15), s = dS + dCp * std::log(T / 298.15);
    return (h - T * s) / (8.31441 * T);
}

} // namespace

TEST_F(EquilibriumTest, DissociationFollowsItsEquilibriumConstant)
{
    // H2 ⇌ 2H from 1 mol H2: Kp = 4ξ²P/(1 − ξ²), so ξ = √(K/(K + 4P)).
    const Substance* h2 = Add("H2_1", { H, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 28.84, 0, 130.68);
    const Substance* h = Add("H_1", { H, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 20.8, 218000, 114.7);
    EquilibriumSolver solver;
    for (const double T : { 2500.0, 4000.0, 5500.0 })
        for (const double P : { 0.01, 1.0, 100.0 }) {
            SCOPED_TRACE(::testing::Message() << T << " K, " << P << " atm");
            const double K = std::exp(-ReducedDeltaG(T, 2 * 20.8 - 28.84, 436000, 2 * 114.7 - 130.68));
            const double xi = std::sqrt(K / (K + 4 * P));
            EquilibriumProblem p;
            p.T = T;
            p.P = P;
            p.Elements = { { H, 2 } };
            p.Candidates = { h2, h };
            const EquilibriumResult r = solver.Solve(p);
            EXPECT_NEAR(Moles(r, h2) / (1 - xi), 1, 1e-5);
            EXPECT_NEAR(Moles(r, h) / (2 * xi), 1, 1e-5);
            EXPECT_LE(r.Residual, 1e-12);
            EXPECT_EQ(CheckEquilibrium(p, r), "");
        }
}

TEST_F(EquilibriumTest, TracesFarBelowTheMainSpecies)
{
    // At 300 K water barely dissociates: x(H2)²·x(O2) = x(H2O)²·exp(2ΔG/RT)/P, ΔG ≈ 228.6 kJ.
    const Substance* h2 = Add("H2_1", { H, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 28.84, 0, 130.68);
    const Substance* o2 = Add("O2_1", { O, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 29.38, 0, 205.15);
    const Substance* w = Add("H2O_1", { H, 2, O, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 33.6, -241826, 188.83);
    EquilibriumProblem p;
    p.T = 300;
    p.Elements = AmountsOfMixture({ { w, 1 } });
    p.Candidates = CandidatesOf(list, p.Elements);
    ASSERT_EQ(p.Candidates.size(), 3u);
    const EquilibriumResult r = EquilibriumSolver().Solve(p);
    // 2H2O ⇌ 2H2 + O2 with ξ ≪ 1: n(O2) = ξ, n(H2) = 2ξ, 4ξ³ = K (total ≈ 1, P = 1).
    const double dG = ReducedDeltaG(300, 2 * 28.84 + 29.38 - 2 * 33.6, 2 * 241826.0, 2 * 130.68 + 205.15 - 2 * 188.83);
    const double xi = std::cbrt(std::exp(-dG) / 4);
    EXPECT_LT(xi, 1e-25);
    EXPECT_NEAR(Moles(r, o2) / xi, 1, 1e-4);
    EXPECT_NEAR(Moles(r, h2) / (2 * xi), 1, 1e-4);
    EXPECT_NEAR(Moles(r, w), 1, 1e-12);
}

TEST_F(EquilibriumTest, CondensedPhasesComeAndGo)
{
    // CaCO3 = CaO + CO2 with ΔCp = 0: ΔH = 178500, ΔS = 159.8, so K = 1 (1 atm of CO2) at 1117.02 K.
    const Substance* calcite = Add("CaCO3[к]_1", { C, 1, O, 3, Ca, 1, 0, 0, 0, 0, kStateCondensed, 0 }, 80, -1207000, 92);
    const Substance* lime = Add("CaO[к]_1", { O, 1, Ca, 1, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, 43, -635000, 38);
    const Substance* co2 = Add("CO2_1", { C, 1, O, 2, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 37, -393500, 213.8);
    EquilibriumSolver solver;
    EquilibriumProblem p;
    p.Elements = AmountsOfMixture({ { calcite, 2 } });
    p.Candidates = { calcite, lime, co2 };
    // Below: calcite alone and no gas (its CO2 pressure is under 1 atm); above: lime and CO2.
    p.T = 1100;
    EquilibriumResult r = solver.Solve(p);
    EXPECT_NEAR(Moles(r, calcite), 2, 1e-12);
    EXPECT_EQ(Moles(r, lime), 0);
    EXPECT_EQ(r.GasMoles, 0);
    p.T = 1130;
    r = solver.Solve(p);
    EXPECT_EQ(Moles(r, calcite), 0);
    EXPECT_NEAR(Moles(r, lime), 2, 1e-12);
    EXPECT_NEAR(Moles(r, co2), 2, 1e-12);
    // Under 0.5 atm the calcite goes at a lower temperature: ΔH/(ΔS + R ln 2) = 1076.8 K.
    p.P = 0.5;
    p.T = 1070;
    EXPECT_NEAR(Moles(solver.Solve(p), calcite), 2, 1e-12);
    p.T = 1085;
    EXPECT_EQ(Moles(solver.Solve(p), calcite), 0);
    // With extra CO2 both solids stand at 1117 K only; a little above, all calcite is gone.
    p.P = 1;
    p.Elements = AmountsOfMixture({ { calcite, 2 }, { co2, 1 } });
    p.T = 1117.5;
    r = solver.Solve(p);
    EXPECT_EQ(Moles(r, calcite), 0);
    EXPECT_NEAR(Moles(r, co2), 3, 1e-12);
}

TEST_F(EquilibriumTest, FaultsOfTheInput)
{
    const Substance* calcite = Add("CaCO3[к]_1", { C, 1, O, 3, Ca, 1, 0, 0, 0, 0, kStateCondensed, 0 }, 80, -1207000, 92);
    const Substance* co2 = Add("CO2_1", { C, 1, O, 2, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 37, -393500, 213.8, 300, 2000);
    EquilibriumSolver solver;
    EquilibriumProblem p;
    p.T = 1000;
    p.Candidates = { calcite, co2 };
    struct Case {
        ElementAmounts elements;
        const char* message;
    } cases[] = {
        { { { Ca, 1 }, { C, -1 }, { O, 3 } }, "Отрицательное или нечисловое количество элемента C" },
        { { { Ca, 1 }, { O, 1 } }, "Нет вещества-кандидата с элементом" }, // calcite needs C
        { { { Ca, 1 }, { C, 2 }, { O, 1 } }, "Состав нельзя составить из веществ-кандидатов" },
        { { { H, 1 } }, "Нет вещества-кандидата с элементом H" },
        { { { C, 0 } }, "Не задано ни одного элемента с положительным количеством" },
    };
    for (const Case& c : cases) {
        p.Elements = c.elements;
        try {
            solver.Solve(p);
            ADD_FAILURE() << c.message;
        } catch (const EquilibriumError& e) {
            EXPECT_EQ(WinToUtf8(e.what()).rfind(c.message, 0), 0u) << WinToUtf8(e.what());
        }
    }
    // Outside its polynomials a substance is left out and reported; extrapolated on request.
    p.Elements = { { C, 1 }, { O, 2 } };
    p.T = 2500;
    EXPECT_THROW(solver.Solve(p), EquilibriumError);
    p.Extrapolate = true;
    const EquilibriumResult r = solver.Solve(p);
    EXPECT_NEAR(Moles(r, co2), 1, 1e-12);
    ASSERT_EQ(r.Species.size(), 1u); // calcite has Ca, which is not given
    EXPECT_TRUE(r.Species[0].Extrapolated);
    p.Extrapolate = false;
    p.Elements = { { C, 1 }, { O, 3 }, { Ca, 1 } };
    EXPECT_EQ(solver.Solve(p).LeftOut, std::vector<const Substance*> { co2 });
    p.T = 0;
    EXPECT_THROW(solver.Solve(p), EquilibriumError);
}

TEST_F(EquilibriumTest, ASweepStartsFromThePreviousAnswer)
{
    const Substance* h2 = Add("H2_1", { H, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 28.84, 0, 130.68);
    const Substance* h = Add("H_1", { H, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 20.8, 218000, 114.7);
    const Substance* o2 = Add("O2_1", { O, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 29.38, 0, 205.15);
    const Substance* w = Add("H2O_1", { H, 2, O, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 33.6, -241826, 188.83);
    const Substance* ice = Add("H2O[к]_1", { H, 2, O, 1, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, 75.3, -285830, 69.95);
    EquilibriumProblem p;
    p.Elements = AmountsOfMixture({ { w, 1 }, { o2, 0.25 } });
    p.Candidates = { h2, h, o2, w, ice };
    EquilibriumSolver warm;
    int warmStarts = 0;
    for (double T = 300; T <= 3000; T += 100) {
        p.T = T;
        const EquilibriumResult a = warm.Solve(p);
        warmStarts += warm.WarmStarted;
        EquilibriumSolver cold;
        const EquilibriumResult b = cold.Solve(p);
        for (std::size_t k = 0; k < a.Species.size(); ++k)
            EXPECT_NEAR(a.Species[k].Moles, b.Species[k].Moles, 1e-12 + 1e-9 * b.Species[k].Moles) << T;
    }
    EXPECT_GT(warmStarts, 20);
    // Water condenses below its boiling point at 1 atm (≈ 373 K for these constants).
    p.T = 300;
    EXPECT_GT(Moles(warm.Solve(p), ice), 0.9);
}

TEST_F(EquilibriumTest, TraceElementsAreKeptAndSpeciesThatMustVanishDo)
{
    const Substance* co = Add("CO_1", { C, 1, O, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 29.1, -110500, 197.7);
    const Substance* co2 = Add("CO2_1", { C, 1, O, 2, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 37, -393500, 213.8);
    const Substance* o2 = Add("O2_1", { O, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 29.38, 0, 205.15);
    const Substance* graphite = Add("C[к]_1", { C, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, 8.5, 0, 5.74);
    EquilibriumSolver solver;
    EquilibriumProblem p;
    p.T = 923;
    p.Candidates = { co, co2, o2, graphite };
    // 10⁻²⁰ mol of carbon in a mole of oxygen is all CO2, not lost to the graphite's barrier.
    p.Elements = { { C, 1e-20 }, { O, 2 } };
    EquilibriumResult r = solver.Solve(p);
    EXPECT_NEAR(Moles(r, co2) / 1e-20, 1, 1e-9);
    EXPECT_EQ(Moles(r, graphite), 0);
    // Oxygen traces over graphite make a gas of their own.
    p.Elements = { { C, 1 }, { O, 1e-25 } };
    r = solver.Solve(p);
    EXPECT_NEAR(Moles(r, graphite), 1, 1e-15);
    EXPECT_NEAR((Moles(r, co) + 2 * Moles(r, co2) + 2 * Moles(r, o2)) / 1e-25, 1, 1e-9);
    // With only CO and CO2 to hold C:O = 1:2, CO must vanish.
    p.Candidates = { co, co2 };
    p.Elements = { { C, 1 }, { O, 2 } };
    r = solver.Solve(p);
    EXPECT_NEAR(Moles(r, co2), 1, 1e-12);
    EXPECT_LT(Moles(r, co), 1e-29);
}

TEST_F(EquilibriumTest, AtTheBoilingPointEitherSideIsFound)
{
    // Liquid and vapour of equal G at T_b: on a grid of 10⁻⁵ K around it every state is found and
    // checked, liquid below and vapour above (beyond the check's hair of 10⁻⁸ RT).
    const Substance* vapour = Add("H2O_1", { H, 2, O, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 33.6, -241826, 188.83);
    const Substance* liquid
        = Add("H2O[к]_1", { H, 2, O, 1, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, 75.3, -285830, 69.95);
    const Substance* h2 = Add("H2_1", { H, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 28.84, 0, 130.68);
    const Substance* o2 = Add("O2_1", { O, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 29.38, 0, 205.15);
    // T_b from the reaction module's own search (ΔG of H2O[к] = H2O changes sign there).
    const auto roots = EquilibriumTemperatures(ParseReaction(W("H2O[к]_1 = H2O_1"), list));
    ASSERT_EQ(roots.size(), 1u);
    const double lo = roots[0];
    EXPECT_NEAR(lo, 370, 5);
    EquilibriumProblem p;
    p.Elements = { { H, 2 }, { O, 1 } };
    p.Candidates = { vapour, liquid, h2, o2 };
    EquilibriumSolver solver;
    for (int k = -5; k <= 5; ++k) {
        p.T = lo + k * 1e-5;
        SCOPED_TRACE(k);
        EquilibriumResult r;
        ASSERT_NO_THROW(r = solver.Solve(p));
        if (k <= -2)
            EXPECT_NEAR(Moles(r, liquid), 1, 1e-9);
        if (k >= 2)
            EXPECT_NEAR(Moles(r, vapour), 1, 1e-9);
    }
}

TEST_F(EquilibriumTest, TheCheckRefusesAWrongAnswer)
{
    const Substance* calcite
        = Add("CaCO3[к]_1", { C, 1, O, 3, Ca, 1, 0, 0, 0, 0, kStateCondensed, 0 }, 80, -1207000, 92);
    const Substance* lime = Add("CaO[к]_1", { O, 1, Ca, 1, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, 43, -635000, 38);
    const Substance* co2 = Add("CO2_1", { C, 1, O, 2, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 37, -393500, 213.8);
    EquilibriumProblem p;
    p.T = 1000;
    p.Elements = AmountsOfMixture({ { calcite, 1 } });
    p.Candidates = { calcite, lime, co2 };
    const EquilibriumResult right = EquilibriumSolver().Solve(p);
    ASSERT_EQ(CheckEquilibrium(p, right), "");
    // A lost atom, a phase at the wrong potential, an absent phase that would lower G.
    EquilibriumResult lost = right;
    lost.Species[0].Moles *= 1 - 1e-9;
    EXPECT_EQ(WinToUtf8(CheckEquilibrium(p, lost)).rfind("Баланс элемента", 0), 0u);
    EquilibriumResult shifted = right;
    for (auto& [element, lambda] : shifted.Potentials)
        lambda += 1e-6;
    EXPECT_EQ(WinToUtf8(CheckEquilibrium(p, shifted)).rfind("Конденсированная фаза CaCO3[к]_1", 0), 0u);
    EquilibriumResult hotter = right; // the calcite of 1000 K said to stand at 1200 K
    hotter.T = 1200;
    EXPECT_NE(CheckEquilibrium(p, hotter), "");
}

TEST_F(EquilibriumTest, AdiabaticTemperatureOfConstantHeatCapacities)
{
    // H2 + ½O2 → H2O with the gases only and no dissociation candidates: the products' enthalpy
    // 33.6·(T − 298.15) − 241826 equals the reactants' 0, so T = 298.15 + 241826/33.6.
    const Substance* h2 = Add("H2_1", { H, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 28.84, 0, 130.68);
    const Substance* o2 = Add("O2_1", { O, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 29.38, 0, 205.15);
    const Substance* w
        = Add("H2O_1", { H, 2, O, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 33.6, -241826, 188.83, 200, 20000);
    const AdiabaticResult a = AdiabaticTemperature({ { h2, 1 }, { o2, 0.5 } }, 298.15, 1, { w });
    EXPECT_NEAR(a.T, 298.15 + 241826 / 33.6, 1e-3); // the coefficients are stored in single precision
    EXPECT_FALSE(a.PartialTransition);
    EXPECT_NEAR(Moles(a.State, w), 1, 1e-12);
}
