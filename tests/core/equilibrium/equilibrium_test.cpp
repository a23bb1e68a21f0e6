#include "equilibrium/equilibrium.h"

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/units.h"
#include "reactions/reaction.h"

#include <algorithm>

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

// NASA's gas constant, with which the data were fitted [J/(mol·K)].
constexpr double kR = 8.314510;

// ΔG/RT of a reaction of constant heat capacities, by hand.
double ReducedDeltaG(double T, double dCp, double dH, double dS)
{
    const double h = dH + dCp * (T - 298.15), s = dS + dCp * std::log(T / 298.15);
    return (h - T * s) / (kR * T);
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

TEST_F(EquilibriumTest, AnswersScaleWithTheAmountsWhateverTheirSize)
{
    // H2 ⇌ 2H from s mol H2: n(H2) = s(1 − ξ), n(H) = 2sξ with ξ = √(K/(K + 4P)) at every scale,
    // down to 1e-300 and up to 1e307 mol.
    const Substance* h2 = Add("H2_1", { H, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 28.84, 0, 130.68);
    const Substance* h = Add("H_1", { H, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 20.8, 218000, 114.7);
    const double T = 4000;
    const double K = std::exp(-ReducedDeltaG(T, 2 * 20.8 - 28.84, 436000, 2 * 114.7 - 130.68));
    const double xi = std::sqrt(K / (K + 4));
    // (The closed form within the single precision of the stored coefficients; one scale against
    // another to the last digits.)
    EquilibriumSolver solver;
    double unitH = 0;
    for (const double scale : { 1.0, 1e-300, 1e-150, 1e-20, 1e20, 1e150, 1e307 }) {
        SCOPED_TRACE(scale);
        EquilibriumProblem p;
        p.T = T;
        p.Elements = { { H, 2 * scale } };
        p.Candidates = { h2, h };
        const EquilibriumResult r = solver.Solve(p);
        EXPECT_NEAR(Moles(r, h2) / (scale * (1 - xi)), 1, 1e-5);
        EXPECT_NEAR(Moles(r, h) / (scale * 2 * xi), 1, 1e-5);
        if (scale == 1)
            unitH = Moles(r, h);
        EXPECT_NEAR(Moles(r, h) / scale / unitH, 1, 1e-12);
        EXPECT_EQ(CheckEquilibrium(p, r), "");
    }
}

TEST_F(EquilibriumTest, AmountsNearTheLargestNumberSolveOrAreRefused)
{
    // 1.5e308 mol each of H and O over H2, O2 and H2O at 300 K: H2O = H/2, O2 = (O − H/2)/2.
    const Substance* h2 = Add("H2_1", { H, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 28.84, 0, 130.68);
    const Substance* o2 = Add("O2_1", { O, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 29.38, 0, 205.15);
    const Substance* w = Add("H2O_1", { H, 2, O, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 33.6, -241826, 188.83);
    EquilibriumProblem p;
    p.T = 300;
    p.Elements = { { H, 1.5e308 }, { O, 1.5e308 } };
    p.Candidates = { h2, o2, w };
    const EquilibriumResult r = EquilibriumSolver().Solve(p);
    EXPECT_NEAR(Moles(r, w) / 7.5e307, 1, 1e-12);
    EXPECT_NEAR(Moles(r, o2) / 3.75e307, 1, 1e-12);
    EXPECT_EQ(CheckEquilibrium(p, r), "");
    // Only atoms to choose from: 3e308 mol of gas is no number, and so no answer.
    const Substance* hAtom = Add("H_1", { H, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 20.8, 218000, 114.7);
    const Substance* oAtom = Add("O_1", { O, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 21.9, 249175, 161.06);
    p.Candidates = { hAtom, oAtom };
    EXPECT_THROW(EquilibriumSolver().Solve(p), EquilibriumError);
    p.Elements = { { H, 1.5e308 }, { H, 1.5e308 } }; // one element named twice: its sum overflows
    EXPECT_THROW(EquilibriumSolver().Solve(p), EquilibriumError);
}

TEST_F(EquilibriumTest, TheCheckWeighsEachElementAgainstItsOwnAmount)
{
    // 1e-30 mol of carbon in 2 mol of oxygen at 923 K is CO2; carbon off by a part in 10⁸ or by
    // half (with its potential moved to match) is refused although against the total of atoms
    // it is nothing.
    const Substance* co = Add("CO_1", { C, 1, O, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 29.1, -110500, 197.7);
    const Substance* co2 = Add("CO2_1", { C, 1, O, 2, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 37, -393500, 213.8);
    const Substance* o2 = Add("O2_1", { O, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 29.38, 0, 205.15);
    EquilibriumProblem p;
    p.T = 923;
    p.Elements = { { C, 1e-30 }, { O, 2 } };
    p.Candidates = { co, co2, o2 };
    const EquilibriumResult right = EquilibriumSolver().Solve(p);
    ASSERT_EQ(CheckEquilibrium(p, right), "");
    EXPECT_NEAR(Moles(right, co2) / 1e-30, 1, 1e-9);
    for (const double factor : { 1.54, 0.5, 1 + 1e-8 }) {
        EquilibriumResult wrong = right;
        for (EquilibriumSpecies& sp : wrong.Species)
            if (sp.Subject != o2)
                sp.Moles *= factor;
        for (auto& [element, lambda] : wrong.Potentials) // the gases stay at their potentials
            if (element == C)
                lambda += std::log(factor);
        EXPECT_EQ(WinToUtf8(CheckEquilibrium(p, wrong)).rfind("Баланс элемента C", 0), 0u) << factor;
    }
}

TEST_F(EquilibriumTest, OnlyCondensedCandidates)
{
    // No gas to hold anything: the answer is what the balance leaves. Si:C:O = 1:1:2 can only be
    // SiO2 + C; 1:1:1 is SiO2 0.5 with SiC 0.5 and C 0.5, as ΔG of Si + C = SiC is
    // −73000 + 1500·7.94 < 0 (ΔCp = 0).
    const Substance* calcite
        = Add("CaCO3[к]_1", { C, 1, O, 3, Ca, 1, 0, 0, 0, 0, kStateCondensed, 0 }, 80, -1207000, 92);
    const Substance* lime = Add("CaO[к]_1", { O, 1, Ca, 1, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, 43, -635000, 38);
    constexpr uint8_t Si = 14;
    const Substance* silica = Add("SiO2[к]_1", { Si, 1, O, 2, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, 44, -910700, 41.5);
    const Substance* carbide = Add("SiC[к]_1", { Si, 1, C, 1, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, 28.5, -73000, 16.6);
    const Substance* graphite = Add("C[к]_1", { C, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, 8.5, 0, 5.74);
    const Substance* silicon = Add("Si[к]_1", { Si, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, 20, 0, 18.8);
    struct Case {
        double T;
        ElementAmounts elements;
        std::vector<const Substance*> candidates;
        std::vector<std::pair<const Substance*, double>> expected;
    } cases[] = {
        { 1000, { { Ca, 1 }, { C, 1 }, { O, 3 } }, { calcite, lime }, { { calcite, 1 }, { lime, 0 } } },
        { 1500, { { Si, 1 }, { C, 1 }, { O, 2 } }, { silica, carbide, graphite, silicon },
            { { silica, 1 }, { graphite, 1 }, { carbide, 0 }, { silicon, 0 } } },
        { 1500, { { Si, 1 }, { C, 1 }, { O, 1 } }, { silica, carbide, graphite, silicon },
            { { silica, 0.5 }, { carbide, 0.5 }, { graphite, 0.5 }, { silicon, 0 } } },
    };
    for (const Case& c : cases) {
        EquilibriumProblem p;
        p.T = c.T;
        p.Elements = c.elements;
        p.Candidates = c.candidates;
        EquilibriumResult r;
        ASSERT_NO_THROW(r = EquilibriumSolver().Solve(p)) << c.T;
        for (const auto& [s, moles] : c.expected)
            EXPECT_NEAR(Moles(r, s), moles, 1e-12) << WinToUtf8(s->Name);
        EXPECT_EQ(r.GasMoles, 0);
    }
}

TEST_F(EquilibriumTest, ACandidateNamedTwiceCountsOnce)
{
    // H2 ⇌ 2H with H offered three times (twice the same substance, once another of its name):
    // the closed form of one H, and one row of it.
    const Substance* h2 = Add("H2_1", { H, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 28.84, 0, 130.68);
    const Substance* h = Add("H_1", { H, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 20.8, 218000, 114.7);
    const Substance* namesake = Add("H_1", { H, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 20.8, 218000, 114.7);
    const double T = 4000, K = std::exp(-ReducedDeltaG(T, 2 * 20.8 - 28.84, 436000, 2 * 114.7 - 130.68));
    const double xi = std::sqrt(K / (K + 4));
    EquilibriumProblem p;
    p.T = T;
    p.Elements = { { H, 2 } };
    p.Candidates = { h2, h, h, namesake };
    const EquilibriumResult r = EquilibriumSolver().Solve(p);
    ASSERT_EQ(r.Species.size(), 2u);
    EXPECT_EQ(r.Species[1].Subject, h);
    EXPECT_NEAR(Moles(r, h) / (2 * xi), 1, 1e-5);
    EXPECT_NEAR(Moles(r, h2) / (1 - xi), 1, 1e-5);
}

TEST_F(EquilibriumTest, ACondensedPhaseIsNeverExtrapolatedAboveItsTop)
{
    // Calcite's data end at 1000 K; at 1100 K it would still be stable by its extrapolated G (its
    // K = 1 temperature is 1117 K), but above its top it is left out even with extrapolation:
    // the answer is lime and CO2. Below its bottom it is extrapolated on request, and marked.
    const Substance* calcite
        = Add("CaCO3[к]_1", { C, 1, O, 3, Ca, 1, 0, 0, 0, 0, kStateCondensed, 0 }, 80, -1207000, 92, 400, 1000);
    const Substance* lime = Add("CaO[к]_1", { O, 1, Ca, 1, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, 43, -635000, 38);
    const Substance* co2 = Add("CO2_1", { C, 1, O, 2, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 37, -393500, 213.8);
    EquilibriumProblem p;
    p.Elements = AmountsOfMixture({ { calcite, 1 } });
    p.Candidates = { calcite, lime, co2 };
    p.Extrapolate = true;
    p.T = 1100;
    EquilibriumResult r = EquilibriumSolver().Solve(p);
    EXPECT_EQ(r.LeftOut, std::vector<const Substance*> { calcite });
    EXPECT_NEAR(Moles(r, lime), 1, 1e-12);
    EXPECT_NEAR(Moles(r, co2), 1, 1e-12);
    EXPECT_FALSE(r.Extrapolated());
    p.T = 350;
    r = EquilibriumSolver().Solve(p);
    EXPECT_NEAR(Moles(r, calcite), 1, 1e-12);
    EXPECT_TRUE(r.Extrapolated());
    p.Extrapolate = false;
    EXPECT_FALSE(EquilibriumSolver().Solve(p).Extrapolated()); // lime and CO2 make up calcite's atoms
}

TEST_F(EquilibriumTest, TheCheckRefusesAnAbsentPhaseJustBelowItsPotential)
{
    // Calcite alone at 1000 K; moving λ along (Ca, C, O) = (d, −4d, d) keeps calcite's potential and
    // raises lime's by 2d. Lime's driving force set to 1e-7 (ten times the check's 1e-8) is refused,
    // 0.5e-8 passes. Lime's G/RT is the data's, evaluated here.
    const Substance* calcite
        = Add("CaCO3[к]_1", { C, 1, O, 3, Ca, 1, 0, 0, 0, 0, kStateCondensed, 0 }, 80, -1207000, 92);
    const Substance* lime = Add("CaO[к]_1", { O, 1, Ca, 1, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, 43, -635000, 38);
    EquilibriumProblem p;
    p.T = 1000;
    p.Elements = AmountsOfMixture({ { calcite, 1 } });
    p.Candidates = { calcite, lime };
    const EquilibriumResult right = EquilibriumSolver().Solve(p);
    ASSERT_EQ(CheckEquilibrium(p, right), "");
    const double gLime = lime->CalcG(lime->PolyIndex(p.T), p.T / 10000) / (kR * p.T);
    const auto lambda = [&](const EquilibriumResult& r, int element) {
        return std::find_if(r.Potentials.begin(), r.Potentials.end(), [&](const auto& e) { return e.first == element; })->second;
    };
    const double force = lambda(right, Ca) + lambda(right, O) - gLime;
    ASSERT_LT(force, 0);
    for (const auto& [target, refused] : { std::pair { 1e-7, true }, { 0.5e-8, false } }) {
        EquilibriumResult moved = right;
        const double d = (target - force) / 2;
        for (auto& [element, l] : moved.Potentials)
            l += element == C ? -4 * d : d;
        const std::string fault = WinToUtf8(CheckEquilibrium(p, moved));
        if (refused)
            EXPECT_EQ(fault.rfind("Отсутствующая фаза CaO[к]_1", 0), 0u) << fault;
        else
            EXPECT_EQ(fault, "");
    }
}

TEST_F(EquilibriumTest, AdiabaticPartWayThroughBoiling)
{
    // 0.01 mol of vapour supercooled 100 K below the boiling point condenses and warms back to it:
    // its enthalpy lies 33.6 J above the liquid's side and about 410 J below the vapour's, so the
    // temperature is T_b, met part way through the change (a flag that a 1 kJ tolerance would miss).
    const Substance* vapour = Add("H2O_1", { H, 2, O, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 33.6, -241826, 188.83);
    const Substance* liquid
        = Add("H2O[к]_1", { H, 2, O, 1, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, 75.3, -285830, 69.95);
    const auto roots = EquilibriumTemperatures(ParseReaction(W("H2O[к]_1 = H2O_1"), list));
    ASSERT_EQ(roots.size(), 1u);
    const double Tb = roots[0];
    const AdiabaticResult a = AdiabaticTemperature({ { vapour, 0.01 } }, Tb - 100, 1, { vapour, liquid });
    EXPECT_NEAR(a.T, Tb, 1e-6);
    EXPECT_TRUE(a.PartialTransition);
    EXPECT_NEAR(Moles(a.State, vapour) + Moles(a.State, liquid), 0.01, 1e-14);
    EXPECT_FALSE(a.Extrapolated);
}

TEST_F(EquilibriumTest, AdiabaticReactantsOutsideTheirPolynomials)
{
    // H2 whose data begin at 300 K, taken at 250 K: refused, unless extrapolated (then marked).
    // The products' 33.6·(T − 298.15) − 241826 equal the reactants' 28.84·(250 − 298.15)
    // + 0.5·29.38·(250 − 298.15) = −2095.9 J.
    const Substance* h2 = Add("H2_1", { H, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 28.84, 0, 130.68, 300);
    const Substance* o2 = Add("O2_1", { O, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 29.38, 0, 205.15);
    const Substance* w
        = Add("H2O_1", { H, 2, O, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 33.6, -241826, 188.83, 200, 20000);
    const std::vector<std::pair<const Substance*, double>> mixture { { h2, 1 }, { o2, 0.5 } };
    EXPECT_THROW(AdiabaticTemperature(mixture, 250, 1, { w }), EquilibriumError);
    const AdiabaticResult a = AdiabaticTemperature(mixture, 250, 1, { w }, true);
    const double h0 = 28.84 * (250 - 298.15) + 0.5 * 29.38 * (250 - 298.15);
    EXPECT_NEAR(a.T, 298.15 + (241826 + h0) / 33.6, 1e-3);
    EXPECT_TRUE(a.Extrapolated);
    EXPECT_FALSE(AdiabaticTemperature(mixture, 300, 1, { w }).Extrapolated);
}

TEST_F(EquilibriumTest, EitherSideOfTheBoilingPointWithinAMicrokelvin)
{
    // 1e-6 K from T_b the other phase's driving force is ΔH·δT/(R·T_b²) ≈ 0.039·δT = 3.9e-8,
    // above the check's 1e-8: the stable phase is found from nothing and from the state just
    // across T_b.
    const Substance* vapour = Add("H2O_1", { H, 2, O, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 33.6, -241826, 188.83);
    const Substance* liquid
        = Add("H2O[к]_1", { H, 2, O, 1, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, 75.3, -285830, 69.95);
    const auto roots = EquilibriumTemperatures(ParseReaction(W("H2O[к]_1 = H2O_1"), list));
    ASSERT_EQ(roots.size(), 1u);
    const double Tb = roots[0];
    EquilibriumProblem p;
    p.Elements = { { H, 2 }, { O, 1 } };
    p.Candidates = { vapour, liquid };
    for (const double dT : { 1e-6, 2e-6 }) {
        SCOPED_TRACE(dT);
        EquilibriumSolver solver;
        for (const double T : { Tb - dT, Tb + dT, Tb - dT }) {
            p.T = T;
            EquilibriumResult r;
            ASSERT_NO_THROW(r = solver.Solve(p)) << T - Tb;
            EXPECT_NEAR(Moles(r, T < Tb ? liquid : vapour), 1, 1e-9) << T - Tb;
            EquilibriumResult cold;
            ASSERT_NO_THROW(cold = EquilibriumSolver().Solve(p)) << T - Tb;
            EXPECT_NEAR(Moles(cold, T < Tb ? liquid : vapour), 1, 1e-9) << T - Tb;
        }
    }
}
