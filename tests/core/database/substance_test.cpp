/*
 * Tests the thermodynamic functions of a substance and the code around them. PolyIndex picks the
 * polynomial for a temperature, and the Cp, S, H, G, Ф and dФ/dT evaluators take w = T/10000.
 * Further tests cover the calorie switch, phase numbering of condensed substances, loading from
 * database files, SubstanceList ownership, the standard values shown to the user and phase
 * letters. ApplyEnergyUnit sets a process-wide unit, so the fixture resets it to joules after each
 * test that changes it.
 */
#include "database/substance.h"

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/units.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>

using namespace termika;
using namespace termika::testing;

namespace {

// PolyIndex reads only the temperature bounds, so the coefficients keep their defaults.
PolyRec Range(float tmin, float tmax)
{
    PolyRec p;
    p.Tmin = tmin;
    p.Tmax = tmax;
    return p;
}

// A polynomial using every coefficient, with magnitudes like those of real substances.
PolyRec FullPoly()
{
    PolyRec p;
    p.Tmin = 300;
    p.Tmax = 3000;
    p.f = { 250.0f, 35.0f, -0.02f, -24.0f, 8.0f, -1.5f, 0.4f };
    return p;
}

struct SubstanceTest : ::testing::Test {
    // Restores joules so that a calorie setting left by one test does not shift the values of the
    // next.
    void TearDown() override { ApplyEnergyUnit(false); }
};

} // namespace

TEST(PolyIndex, PicksThePolynomialThatCoversTheTemperature)
{
    GasSubstance s;
    s.PolyCount = 2;
    s.Poly(1) = Range(300, 1000);
    s.Poly(2) = Range(1000, 3000);
    GasSubstance gap;
    gap.PolyCount = 2;
    gap.Poly(1) = Range(300, 800);
    gap.Poly(2) = Range(900, 1500);
    const struct {
        const Substance* s;
        double T;
        int poly;
        bool inRange;
    } cases[] = {
        { &s, 1000, 1, true }, // a bound belongs to the lower polynomial
        { &s, 1001, 2, true },
        { &s, 300, 1, true },
        { &s, 250, 1, false },
        { &s, 3000, 2, true },
        { &s, 3500, 2, false },
        { &gap, 850, 2, true }, // a gap belongs to the higher one and stays in range
        { &gap, 299.99, 1, false },
    };
    for (const auto& c : cases) {
        // The flag starts true so a clearing shows. Each case is also run without a flag, which
        // must pick the same polynomial; below the first bound that is polynomial 1, above the
        // last the last one.
        bool inRange = true;
        EXPECT_EQ(c.s->PolyIndex(c.T, &inRange), c.poly) << c.T;
        EXPECT_EQ(inRange, c.inRange) << c.T;
        EXPECT_EQ(c.s->PolyIndex(c.T), c.poly) << "without a flag, " << c.T;
    }
    // The flag is only ever cleared.
    bool flag = false;
    s.PolyIndex(500, &flag);
    EXPECT_FALSE(flag);
    // Bounds are single precision: 298.15 K lies just above the stored 298.15f.
    GasSubstance std298;
    std298.PolyCount = 1;
    std298.Poly(1) = Range(298.15f, 1000);
    bool in = true;
    std298.PolyIndex(298.15, &in);
    EXPECT_TRUE(in);
}

TEST(PolyIndex, NoPolynomialsFail)
{
    GasSubstance s;
    try {
        // With PolyCount 0 no polynomial covers any temperature, so the lookup throws a MathError
        // instead of returning an index.
        s.PolyIndex(300);
        FAIL();
    } catch (const MathError& e) {
        EXPECT_EQ(WinToUtf8(e.what()), "Указанная температура лежит вне области определения полиномов");
    }
    EXPECT_THROW(s.MinT(), Error); // a message for the user, in Russian
    EXPECT_THROW(s.MaxT(), Error);
    s.PolyCount = 2;
    s.Poly(1) = Range(200, 1000);
    s.Poly(2) = Range(1000, 6000);
    // MinT is the lower bound of the first polynomial and MaxT the upper bound of the last.
    EXPECT_EQ(s.MinT(), 200);
    EXPECT_EQ(s.MaxT(), 6000);
}

TEST_F(SubstanceTest, FunctionsAgreeWithTheirIdentities)
{
    GasSubstance s;
    s.PolyCount = 1;
    s.Poly(1) = FullPoly();
    for (double T : { 300.0, 650.0, 1000.0, 2200.0, 3000.0 }) {
        // Every evaluator takes w = T/10000, so 300 K is w = 0.03.
        const double w = T / 10000;
        const double h = s.CalcH(1, w), S = s.CalcS(1, w), g = s.CalcG(1, w), phi = s.CalcPhi(1, w);
        // The identities G = H − T·S and Φ = −G/T are checked to a relative tolerance.
        EXPECT_NEAR(g, h - T * S, 1e-9 * std::fabs(h)) << T;
        EXPECT_NEAR(phi, -g / T, 1e-12 * std::fabs(phi)) << T;
        // Cp = dH/dT, S = −dG/dT and dФ/dT by central differences.
        const double dT = 1e-3, wp = (T + dT) / 10000, wm = (T - dT) / 10000;
        EXPECT_NEAR(s.CalcCp(1, w), (s.CalcH(1, wp) - s.CalcH(1, wm)) / (2 * dT), 1e-5) << T;
        EXPECT_NEAR(S, -(s.CalcG(1, wp) - s.CalcG(1, wm)) / (2 * dT), 1e-5) << T;
        EXPECT_NEAR(s.CalcDPhiDT(1, w), (s.CalcPhi(1, wp) - s.CalcPhi(1, wm)) / (2 * dT), 1e-8) << T;
    }
}

// The functions in extended precision, written term by term from the coefficients widened first,
// with every term's magnitude summed for a tolerance that survives cancellation.
struct Reference {
    long double value = 0, scale = 0;
    void Add(long double term)
    {
        value += term;
        scale += std::fabs(term);
    }
};

TEST_F(SubstanceTest, FunctionsAreComputedInExtendedPrecision)
{
    // Coefficients whose products with 3, 6 and 12 are not exact in single precision.
    const struct {
        std::array<float, 7> f;
        double T;
    } cases[] = {
        { { 250.1f, 35.3f, -0.0213f, -24.7f, 8.13f, -1.537f, 0.4411f }, 650 },
        { { 92.77f, 75.31f, 0.000917f, 28.61f, 41.93f, -13.37f, 7.771f }, 531.945 },
        { { -11.3f, 27.9f, -0.1171f, 3.33f, -0.777f, 0.1113f, -0.0333f }, 2713.7 },
    };
    for (const auto& c : cases) {
        GasSubstance s;
        s.PolyCount = 1;
        s.Poly(1).Tmin = 100;
        s.Poly(1).Tmax = 6000;
        s.Poly(1).f = c.f;
        // f[0] stays unused so that f[1] to f[7] match the coefficients of the formulas. w is
        // rounded to double first, so the reference uses the same argument the code under test
        // gets.
        long double f[8];
        for (int k = 1; k <= 7; ++k)
            f[k] = c.f[static_cast<std::size_t>(k - 1)];
        const long double w = static_cast<double>(c.T / 10000), ln = std::log(w);
        Reference phi, S, H, cp, dphi;
        // Ф = f1 + f2·ln w + f3/w² + f4/w + f5·w + f6·w² + f7·w³. The other lists follow from it:
        // S = Ф + w·dФ/dw, H = 10000·w²·dФ/dw and Cp = dH/dT = (dH/dw)/10000.
        for (long double t : { f[1], f[2] * ln, f[3] / (w * w), f[4] / w, f[5] * w, f[6] * w * w, f[7] * w * w * w })
            phi.Add(t);
        for (long double t : { f[1], f[2] * (ln + 1), -f[3] / (w * w), 2 * f[5] * w, 3 * f[6] * w * w,
                 4 * f[7] * w * w * w })
            S.Add(t);
        for (long double t : { 10000 * f[2] * w, -20000 * f[3] / w, -10000 * f[4], 10000 * f[5] * w * w,
                 20000 * f[6] * w * w * w, 30000 * f[7] * w * w * w * w })
            H.Add(t);
        for (long double t : { f[2], 2 * f[3] / (w * w), 2 * f[5] * w, 6 * f[6] * w * w, 12 * f[7] * w * w * w })
            cp.Add(t);
        for (long double t : { f[2] / w, -2 * f[3] / (w * w * w), -f[4] / (w * w), f[5], 2 * f[6] * w,
                 3 * f[7] * w * w })
            dphi.Add(t / 10000);
        const double wd = static_cast<double>(w);
        // The bound scales with the summed magnitudes of the terms, not with the result, so
        // cancellation between large terms does not demand more than double precision per term can
        // give.
        const auto near = [](double got, const Reference& r) {
            return std::fabs(got - static_cast<double>(r.value)) <= 1e-15 * static_cast<double>(r.scale);
        };
        EXPECT_TRUE(near(s.CalcPhi(1, wd), phi)) << c.T << ": " << s.CalcPhi(1, wd);
        EXPECT_TRUE(near(s.CalcS(1, wd), S)) << c.T << ": " << s.CalcS(1, wd);
        EXPECT_TRUE(near(s.CalcH(1, wd), H)) << c.T << ": " << s.CalcH(1, wd);
        EXPECT_TRUE(near(s.CalcCp(1, wd), cp)) << c.T << ": " << s.CalcCp(1, wd);
        EXPECT_TRUE(near(s.CalcDPhiDT(1, wd), dphi)) << c.T << ": " << s.CalcDPhiDT(1, wd);
        Reference g;
        // G = −T·Ф with T = 10000·w; its scale follows the same factor.
        g.value = -10000 * w * phi.value;
        g.scale = 10000 * w * phi.scale;
        EXPECT_TRUE(near(s.CalcG(1, wd), g)) << c.T << ": " << s.CalcG(1, wd);
        // And the identity G = H − T·S now holds to the last digits.
        EXPECT_NEAR(s.CalcG(1, wd), s.CalcH(1, wd) - 10000 * wd * s.CalcS(1, wd), 1e-14 * static_cast<double>(H.scale))
            << c.T;
    }
}

TEST_F(SubstanceTest, ConstantCpFixtureHitsItsReferenceValues)
{
    // Values checked by hand from the closed forms: H(T) = Cp·(T − Tref) + Href, S likewise.
    GasSubstance s;
    s.PolyCount = 1;
    s.Poly(1) = ConstantCpPoly(298.15f, 3000, 33.6, 298.15, -241826, 188.83);
    // w = 0.029815 is 298.15 K, the fixture's reference temperature, so Cp, H and S there return
    // its inputs; w = 0.1 is 1000 K.
    const double w = 0.029815;
    EXPECT_NEAR(s.CalcCp(1, w), 33.6, 1e-5);
    EXPECT_NEAR(s.CalcH(1, w), -241826, 0.05);
    EXPECT_NEAR(s.CalcS(1, w), 188.83, 1e-4);
    EXPECT_NEAR(s.CalcH(1, 0.1), -241826 + 33.6 * (1000 - 298.15), 0.05);
    EXPECT_NEAR(s.CalcS(1, 0.1), 188.83 + 33.6 * std::log(1000 / 298.15), 1e-4);
}

TEST_F(SubstanceTest, CalorieValuesAreJouleValuesOver4_1855)
{
    GasSubstance s;
    s.PolyCount = 1;
    s.Poly(1) = FullPoly();
    // dФ/dT has no kind number, so its SubstanceFunction is built from the member pointer
    // directly; the calorie switch must reach it as well.
    const SubstanceFunction fns[] = { s.FunctionOf(kFuncCp), s.FunctionOf(kFuncS), s.FunctionOf(kFuncH),
        s.FunctionOf(kFuncG), s.FunctionOf(kFuncPhi), { &s, &Substance::CalcDPhiDT } };
    double joule[6];
    ApplyEnergyUnit(false);
    for (int k = 0; k < 6; ++k)
        joule[k] = fns[k](1, 0.123);
    ApplyEnergyUnit(true);
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(fns[k](1, 0.123), joule[k] / 4.1855, 1e-12 * std::fabs(joule[k])) << k;
}

TEST(Functions, KindsAndNames)
{
    GasSubstance s;
    s.PolyCount = 1;
    s.Poly(1) = FullPoly();
    // Kinds 1 to 5 map to Cp, S, H, G and Ф, and 6 throws. FunctionName returns an empty string
    // for 0 and 6 instead.
    EXPECT_EQ(s.FunctionOf(1)(1, 0.1), s.CalcCp(1, 0.1));
    EXPECT_EQ(s.FunctionOf(2)(1, 0.1), s.CalcS(1, 0.1));
    EXPECT_EQ(s.FunctionOf(3)(1, 0.1), s.CalcH(1, 0.1));
    EXPECT_EQ(s.FunctionOf(4)(1, 0.1), s.CalcG(1, 0.1));
    EXPECT_EQ(s.FunctionOf(5)(1, 0.1), s.CalcPhi(1, 0.1));
    EXPECT_THROW(s.FunctionOf(6), std::out_of_range);
    EXPECT_EQ(FunctionName(1), "Cp");
    EXPECT_EQ(FunctionName(4), "G");
    EXPECT_EQ(FunctionName(5), W("Ф"));
    EXPECT_EQ(FunctionName(0), "");
    EXPECT_EQ(FunctionName(6), "");
}

TEST(Functions, TemperaturesOfZeroAndBelowFail)
{
    GasSubstance s;
    s.PolyCount = 1;
    s.Poly(1) = FullPoly();
    // w = 0 divides by zero in every kind, which must surface as a MathError with this exact text.
    for (int kind = 1; kind <= 5; ++kind) {
        try {
            s.FunctionOf(kind)(1, 0);
            ADD_FAILURE() << kind;
        } catch (const MathError& e) {
            EXPECT_STREQ(e.what(), "Floating point division by zero") << kind;
        }
    }
    EXPECT_THROW(s.CalcPhi(1, -0.1), MathError);
    EXPECT_THROW(s.CalcS(1, -0.1), MathError);
    EXPECT_THROW(s.CalcDPhiDT(1, 0), MathError);
    // A tiny w drives f3/w² beyond the range of a double.
    try {
        // With f3 = −0.02, the term 2·f3/w² comes to about −4e398, past the largest double of
        // about 1.8e308.
        s.CalcCp(1, 1e-200);
        FAIL();
    } catch (const MathError& e) {
        EXPECT_STREQ(e.what(), "Floating point overflow");
    }
}

namespace {

// A condensed substance of database 1 whose polynomials meet at the given enthalpy jumps.
CondSubstance Condensed(double h0, std::vector<double> jumps)
{
    // Polynomials are 500 K wide from 300 K, with Cp 40. Each one starts at the enthalpy the
    // previous one reached at its end, plus the jump between them. Example: h0 = 100000 with jumps
    // {0, 12000} gives starts of 100000, 120000 and 152000.
    CondSubstance s;
    s.DbIndex = 1;
    double h = h0, t = 300;
    s.PolyCount = static_cast<int>(jumps.size()) + 1;
    for (int i = 1; i <= s.PolyCount; ++i) {
        const double tmax = t + 500;
        s.Poly(i) = ConstantCpPoly(static_cast<float>(t), static_cast<float>(tmax), 40, t, h, 100);
        h += 40 * (tmax - t);
        if (i <= static_cast<int>(jumps.size()))
            h += jumps[static_cast<std::size_t>(i - 1)];
        t = tmax;
    }
    return s;
}

std::vector<int> Phases(const Substance& s)
{
    std::vector<int> p;
    for (int i = 1; i <= s.PolyCount; ++i)
        p.push_back(s.Poly(i).Phase);
    return p;
}

} // namespace

TEST_F(SubstanceTest, PhaseNumbering)
{
    const struct {
        const char* name;
        double h0;
        std::vector<double> jumps;
        std::vector<int> phases;
    } cases[] = {
        { "continuous, then 5 % jump", 100000, { 0, 12000 }, { 1, 1, 9 } },
        { "jump at both boundaries", 100000, { 8000, 8000 }, { 1, 2, 9 } },
        { "single polynomial", 100000, {}, { 9 } },
        { "a drop starts no phase", 100000, { -8000 }, { 1, 9 } },
        // Compounds have negative enthalpies: a melting is still a rise and starts a phase.
        { "negative enthalpy, melting", -300000, { 6010, 0 }, { 1, 2, 9 } },
        { "negative enthalpy, continuous", -300000, { 0, 0, 0 }, { 1, 1, 1, 9 } },
    };
    // In every case the last polynomial carries 9. Both units must give the same numbers, so the
    // comparison at a boundary cannot depend on the unit.
    for (const auto& c : cases) {
        for (bool calorie : { false, true }) {
            ApplyEnergyUnit(calorie);
            CondSubstance s = Condensed(c.h0, c.jumps);
            s.NumberPhases();
            EXPECT_EQ(Phases(s), c.phases) << c.name << (calorie ? ", calories" : ", joules");
        }
    }
    // Enthalpies of zero sum at a boundary: a rise starts a phase, no rise does not, and nothing
    // divides by zero.
    ApplyEnergyUnit(false);
    const auto constantH = [](std::vector<float> f4) {
        CondSubstance s;
        s.DbIndex = 1;
        s.PolyCount = static_cast<int>(f4.size());
        for (int i = 1; i <= s.PolyCount; ++i) {
            s.Poly(i).Tmin = static_cast<float>(300 * i);
            s.Poly(i).Tmax = static_cast<float>(300 * (i + 1));
            s.Poly(i).f[3] = f4[static_cast<std::size_t>(i - 1)]; // H = −10000·f4
        }
        return s;
    };
    // f4 values of 1 and −1 give H = −10000 and +10000 on either side of the first boundary: a
    // rise, although the two sum to zero.
    CondSubstance rise = constantH({ 1, -1, -1 });
    ASSERT_EQ(rise.CalcH(1, 0.06) + rise.CalcH(2, 0.06), 0.0);
    rise.NumberPhases();
    EXPECT_EQ(Phases(rise), (std::vector<int> { 1, 2, 9 }));
    // Equal zero enthalpies at the first boundary start no phase.
    CondSubstance flat = constantH({ 0, 0, -1 });
    flat.NumberPhases();
    EXPECT_EQ(Phases(flat), (std::vector<int> { 1, 1, 9 }));
}

TEST_F(SubstanceTest, LoadNumbersPhasesExceptInTheUsersDatabaseAndComputesDensity)
{
    TempDir dir;
    const CondSubstance model = Condensed(-300000, { 6010 });
    // Two polynomials of the model, with a melting-sized jump between them.
    const std::vector<PolyRec> polys(model.Polys.begin(), model.Polys.begin() + 2);
    for (int db : { 0, 1 }) {
        WriteDatabase(dir.Path(), db,
            { { "H2O(к)", { { 1, 2 }, { 8, 1 } }, kStateCondensed, "Вода", "Water", 18.015f, 0, polys },
                { "Fe(к)", { { 26, 1 } }, kStateCondensed, "Железо", "Iron", 0, 0, polys } });
    }
    const DatabaseSet set(dir.Path());
    for (int db : { 0, 1 }) {
        CondSubstance s;
        s.DbIndex = static_cast<uint8_t>(db);
        s.Load(set, 0);
        // Phases are numbered on load only outside the user's database 0, whose polynomials keep
        // phase 0.
        const std::vector<int> expected = db == 0 ? std::vector<int> { 0, 0 } : std::vector<int> { 1, 9 };
        EXPECT_EQ(Phases(s), expected) << db;
        // Density is computed on load from the fixture's data: water gets 1, and iron, given
        // zeros, gets 0.
        EXPECT_FLOAT_EQ(s.Density, 1.0f);
        CondSubstance noVolume;
        noVolume.DbIndex = static_cast<uint8_t>(db);
        // 49 is the byte offset of the second index record, the iron entry.
        noVolume.Load(set, 49);
        EXPECT_EQ(noVolume.Density, 0.0f);
    }
}

TEST(SubstanceListTest, ClearDestroysEverySubstance)
{
    // Counted writes its Name into the outside log when destroyed, so the log records the order of
    // deletion.
    struct Counted : GasSubstance {
        explicit Counted(std::vector<std::string>& log)
            : log_(log)
        {
        }
        ~Counted() override { log_.push_back(Name); }
        std::vector<std::string>& log_;
    };
    std::vector<std::string> destroyed;
    SubstanceList list;
    for (const char* name : { "A_1", "B_1", "C_1" }) {
        auto s = std::make_unique<Counted>(destroyed);
        s->Name = name;
        list.Add(std::move(s));
    }
    EXPECT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.At(1).Name, "B_1");
    EXPECT_EQ(list.FindByName("C_1"), &list.At(2));
    EXPECT_EQ(list.FindByName("D_1"), nullptr);
    list.ClearSubstances();
    EXPECT_EQ(list.Count(), 0u);
    // ClearSubstances deletes the substances and empties the list; FindByName returns the address
    // of the stored element, or nullptr for an unknown name.
    EXPECT_EQ(destroyed, (std::vector<std::string> { "C_1", "B_1", "A_1" })) << "from the last to the first";
}

TEST_F(SubstanceTest, StandardValuesAsTheInformationWindowShowsThem)
{
    GasSubstance s;
    s.PolyCount = 2;
    s.Poly(1) = ConstantCpPoly(200, 1000, 33.6, 298.15, -241826, 188.83);
    s.Poly(2) = ConstantCpPoly(1000, 3000, 41.3, 1000, -218244, 229.5);
    // 298.15 K lies in the first polynomial (200 to 1000 K), so Poly is 1. G = H − T·S, and GRT =
    // −G/(R·T) with R = 8.31441.
    const StandardValues v = ComputeStandardValues(s);
    EXPECT_EQ(v.Poly, 1);
    ASSERT_TRUE(v.H && v.S && v.Cp && v.G && v.GRT);
    EXPECT_NEAR(*v.H, -241826, 0.1);
    EXPECT_NEAR(*v.G, -241826 - 298.15 * 188.83, 0.2);
    EXPECT_NEAR(*v.GRT, -*v.G / (8.31441 * 298.15), 1e-4);
    // With ',' as the decimal separator, H is shown in thousands (−241826 as −241,8). G = −298126
    // switches to exponent form, and GRT = 298126/2478.9 ≈ 120.26 rounds to 120,3.
    const StandardTexts t = FormatStandardValues(v, ',');
    EXPECT_EQ(t.H, "-241,8");
    EXPECT_EQ(t.S, "188,8");
    EXPECT_EQ(t.Cp, "33,6");
    EXPECT_EQ(t.G, "-2,981E5");
    EXPECT_EQ(t.GRT, "120,3");

    ApplyEnergyUnit(true);
    const StandardTexts cal = FormatStandardValues(ComputeStandardValues(s), ',');
    // −241826 / 4.1855 is about −57777, shown in thousands as −57,78.
    EXPECT_EQ(cal.H, "-57,78");
    EXPECT_EQ(cal.GRT, "120,3") << "a ratio of energies does not depend on the unit";

    // An enthalpy below 0.001 shows as "0"; a failing polynomial leaves its fields empty.
    GasSubstance o2;
    o2.PolyCount = 1;
    o2.Poly(1) = ConstantCpPoly(298.15f, 3000, 29.38, 298.15, 0, 205.15);
    EXPECT_EQ(FormatStandardValues(ComputeStandardValues(o2), ',').H, "0");
    GasSubstance broken;
    broken.PolyCount = 1;
    broken.Poly(1) = FullPoly();
    broken.Poly(1).f[4] = std::nanf(""); // a damaged coefficient: every function fails
    const StandardValues b = ComputeStandardValues(broken);
    EXPECT_FALSE(b.S);
    EXPECT_FALSE(b.H);
    EXPECT_FALSE(b.Cp);
    EXPECT_FALSE(b.G);
    EXPECT_FALSE(b.GRT);
    EXPECT_EQ(FormatStandardValues(b, ',').Cp, "");
}

TEST(PhaseNames, Letters)
{
    // Phase 0 has no letter; 1 and 8 map to A and H, and 9 maps to L.
    EXPECT_EQ(PhaseName(0), "");
    EXPECT_EQ(PhaseName(1), "A");
    EXPECT_EQ(PhaseName(8), "H");
    EXPECT_EQ(PhaseName(9), "L");
}
