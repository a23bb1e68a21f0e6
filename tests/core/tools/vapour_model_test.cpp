#include "tools/vapour_model.h"

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/units.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace termika;
using namespace termika::testing;

namespace {

constexpr double kR = 8.31441;

// A liquid and its vapour of one constant Cp: ln(P/atm) = −ΔH/(R·T) + ΔS/R, so 1 atm at
// ΔH/ΔS = 400 K.
template <class T> std::unique_ptr<Substance> Made(const char* name, double h298, double s298, Composition comp)
{
    auto s = std::make_unique<T>();
    s->Name = W(name);
    s->PolyCount = 1;
    s->Poly(1) = ConstantCpPoly(200, 1000, 50, 298.15, h298, s298);
    s->Comp = comp;
    return s;
}

constexpr Composition kW { 1, 2, 8, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 };
constexpr Composition kWc { 1, 2, 8, 1, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 };

struct VapourTest : ::testing::Test {
    SubstanceList list;
    const Substance *decoy, *liquid, *vapour, *lonely;
    VapourTest()
    {
        // A gas of the same name as the vapour but another composition comes first.
        decoy = &list.Add(Made<GasSubstance>("W_1", 0, 0, Composition { 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }));
        liquid = &list.Add(Made<CondSubstance>("W[к]_1", -40000, 100, kWc));
        vapour = &list.Add(Made<GasSubstance>("W_1", 0, 200, kW));
        lonely = &list.Add(
            Made<CondSubstance>("X[к]_1", 0, 10, Composition { 26, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }));
    }
    ~VapourTest() override
    {
        ApplyEnergyUnit(false);
        SetKelvin();
    }
    // ln(P/atm) at T from the closed form: ΔH = 40000, ΔS = 100.
    static double LnP(double T) { return -40000 / (kR * T) + 100 / kR; }
};

} // namespace

TEST(Vapour, SameComposition)
{
    const Composition h2o { 1, 2, 8, 1, 0, 0, 0, 0, 0, 0, 2, 0 };
    auto other = h2o;
    other[10] = 1; // the state byte is not part of it
    EXPECT_TRUE(SameComposition(h2o, other));
    other = h2o;
    other[5] = 7; // after the terminator nothing counts
    EXPECT_TRUE(SameComposition(h2o, other));
    other = h2o;
    other[3] = 2;
    EXPECT_FALSE(SameComposition(h2o, other));
    const Composition oh2 { 8, 1, 1, 2, 0, 0, 0, 0, 0, 0, 2, 0 };
    EXPECT_FALSE(SameComposition(h2o, oh2)); // the order counts
    const Composition five { 11, 1, 19, 1, 1, 1, 6, 1, 8, 4, 1, 0 };
    auto fiveGas = five;
    fiveGas[10] = 2;
    EXPECT_TRUE(SameComposition(five, fiveGas)); // five pairs, no terminator
    fiveGas[9] = 3;
    EXPECT_FALSE(SameComposition(five, fiveGas));
}

TEST_F(VapourTest, PartnerAndTexts)
{
    EXPECT_EQ(FindGasPartner(list, *liquid), vapour); // not the decoy of the same name
    EXPECT_EQ(FindGasPartner(list, *lonely), nullptr);
    const std::string b = VapourBaseText(*vapour, *liquid);
    EXPECT_EQ(WinToUtf8(b), "(W_1.Ф-W[к]_1.Ф)/R");
    const struct {
        PressureUnit unit;
        bool log;
        const char* text;
        const char* name;
    } cases[] = {
        { PressureUnit::Pascal, true, "(B+LN(101325))/LN(10)", "log P(W, Па)" },
        { PressureUnit::Pascal, false, "101325*EXP(B)", "P(W), Па" },
        { PressureUnit::MillimetreHg, true, "(B+LN(760))/LN(10)", "log P(W, мм.рт.ст)" },
        { PressureUnit::MillimetreHg, false, "760*EXP(B)", "P(W), мм.рт.ст" },
        { PressureUnit::Atmosphere, true, "B/LN(10)", "log P(W, атм)" },
        { PressureUnit::Atmosphere, false, "EXP(B)", "P(W), атм" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VapourExpressionText("B", c.unit, c.log), c.text);
        EXPECT_EQ(WinToUtf8(VapourLineName(*liquid, c.unit, c.log)), c.name);
    }
}

TEST_F(VapourTest, PressureInThreeUnits)
{
    for (double T : { 300.0, 400.0, 550.5 }) {
        const double x = LnP(T);
        const struct {
            PressureUnit unit;
            bool log;
            double value;
        } cases[] = {
            { PressureUnit::Pascal, false, 101325 * std::exp(x) },
            { PressureUnit::MillimetreHg, false, 760 * std::exp(x) },
            { PressureUnit::Atmosphere, false, std::exp(x) },
            { PressureUnit::Pascal, true, std::log10(101325 * std::exp(x)) },
            { PressureUnit::MillimetreHg, true, std::log10(760 * std::exp(x)) },
            { PressureUnit::Atmosphere, true, x / std::log(10.0) },
        };
        for (const auto& c : cases) {
            const VapourReading r = VapourRecalculate(liquid, vapour, std::to_string(T), c.unit, c.log, '.');
            ASSERT_EQ(r.Kind, VapourReading::State::Value) << T;
            EXPECT_NEAR(std::stod(r.Text), c.value, 1e-4 * std::fabs(c.value) + 1e-6) << T << " " << r.Text;
            EXPECT_TRUE(r.InRange);
            // The expression sent to a graph gives the same, over the very same substances.
            const auto e = VapourExpression(*vapour, *liquid, c.unit, c.log);
            e->T = T;
            // (The closed form holds to the single-precision coefficients: about 1e-7.)
            EXPECT_NEAR(static_cast<double>(e->Evaluate()), c.value, 1e-6 * std::fabs(c.value) + 1e-6) << T;
        }
    }
    // Calories give the same pressure, degrees Celsius the same temperature.
    const std::string joule = VapourRecalculate(liquid, vapour, "400", PressureUnit::Pascal, false, '.').Text;
    ApplyEnergyUnit(true);
    EXPECT_EQ(VapourRecalculate(liquid, vapour, "400", PressureUnit::Pascal, false, '.').Text, joule);
    SetCelsius();
    EXPECT_EQ(VapourRecalculate(liquid, vapour, "126,85", PressureUnit::Pascal, false, '.').Text, joule); // 400 K
}

TEST_F(VapourTest, NoDataAndErrors)
{
    const auto kind = [](const VapourReading& r) { return r.Kind; };
    EXPECT_EQ(kind(VapourRecalculate(nullptr, nullptr, "300", PressureUnit::Pascal, true, '.')), VapourReading::State::NoData);
    EXPECT_EQ(WinToUtf8(VapourRecalculate(nullptr, nullptr, "300", PressureUnit::Pascal, true, '.').Text), "нет данных");
    EXPECT_EQ(kind(VapourRecalculate(lonely, nullptr, "300", PressureUnit::Pascal, true, '.')), VapourReading::State::NoData);
    EXPECT_EQ(kind(VapourRecalculate(liquid, vapour, "abc", PressureUnit::Pascal, true, '.')), VapourReading::State::NoData);
    // A fractional temperature with either separator, whatever the locale.
    EXPECT_EQ(kind(VapourRecalculate(liquid, vapour, "300,5", PressureUnit::Pascal, true, '.')), VapourReading::State::Value);
    // At 0 K and below there is no logarithm of w: "Error".
    for (const char* T : { "0", "-300" }) {
        const VapourReading r = VapourRecalculate(liquid, vapour, T, PressureUnit::Pascal, false, '.');
        EXPECT_EQ(r.Kind, VapourReading::State::Error) << T;
        EXPECT_EQ(r.Text, "Error");
    }
    // A pressure beyond the extended range (x ≈ 12 000) is "Error" too, never inf; its logarithm is
    // still a number.
    auto boundless = Made<CondSubstance>("V[к]_1", 0, -1e5, kWc);
    EXPECT_EQ(kind(VapourRecalculate(boundless.get(), vapour, "400", PressureUnit::Pascal, false, '.')),
        VapourReading::State::Error);
    EXPECT_EQ(kind(VapourRecalculate(boundless.get(), vapour, "400", PressureUnit::Pascal, true, '.')),
        VapourReading::State::Value);
    // Outside the polynomials' intervals: the value, not in range (blue).
    const VapourReading hot = VapourRecalculate(liquid, vapour, "1500", PressureUnit::Atmosphere, false, '.');
    EXPECT_EQ(hot.Kind, VapourReading::State::Value);
    EXPECT_FALSE(hot.InRange);
    // A condensed substance of the gas's own name: the expression could not tell them apart.
    auto twin = Made<CondSubstance>("W_1", -40000, 100, kWc);
    EXPECT_FALSE(PairUsable(*vapour, *twin));
    EXPECT_EQ(kind(VapourRecalculate(twin.get(), vapour, "400", PressureUnit::Atmosphere, false, '.')),
        VapourReading::State::Error);
    EXPECT_THROW(PressureFromLn(20000, PressureUnit::Atmosphere, false), MathError);
    EXPECT_NEAR(static_cast<double>(PressureFromLn(20000, PressureUnit::Atmosphere, true)), 20000 / std::log(10.0), 1e-9);
    // A name the language cannot read.
    auto spaced = Made<CondSubstance>("W x_1", -40000, 100, kWc);
    EXPECT_EQ(kind(VapourRecalculate(spaced.get(), vapour, "400", PressureUnit::Pascal, true, '.')), VapourReading::State::Error);
}

TEST_F(VapourTest, BoilingTemperature)
{
    // (Within what the single-precision coefficients of the fixture allow: about 1e-5 K.)
    const auto t1 = BoilingTemperature(*vapour, *liquid, 101325, PressureUnit::Pascal);
    ASSERT_TRUE(t1);
    EXPECT_NEAR(*t1, 400, 1e-4);
    const auto t2 = BoilingTemperature(*vapour, *liquid, 0.5, PressureUnit::Atmosphere);
    ASSERT_TRUE(t2);
    EXPECT_NEAR(*t2, 40000 / (100 - kR * std::log(0.5)), 1e-4);
    EXPECT_NEAR(*BoilingTemperature(*vapour, *liquid, 760, PressureUnit::MillimetreHg), *t1, 1e-8);
    // Not reached within the polynomials' common range (200..1000 K), or no pressure at all.
    EXPECT_FALSE(BoilingTemperature(*vapour, *liquid, 1e-30, PressureUnit::Atmosphere));
    EXPECT_FALSE(BoilingTemperature(*vapour, *liquid, 0, PressureUnit::Atmosphere));
    // The range both cover, not either's: a liquid known only up to 350 K (the vapour to 1000 K)
    // never boils at 1 atm (400 K), from either side; below 350 K it does.
    for (const bool liquidShort : { true, false }) {
        auto shortLiquid = Made<CondSubstance>("W[к]_1", -40000, 100, kWc);
        auto shortVapour = Made<GasSubstance>("W_1", 0, 200, kW);
        (liquidShort ? shortLiquid : shortVapour)->Poly(1).Tmax = 350;
        EXPECT_FALSE(BoilingTemperature(*shortVapour, *shortLiquid, 1, PressureUnit::Atmosphere)) << liquidShort;
        const auto low = BoilingTemperature(*shortVapour, *shortLiquid, 0.1, PressureUnit::Atmosphere);
        ASSERT_TRUE(low) << liquidShort;
        EXPECT_NEAR(*low, 40000 / (100 - kR * std::log(0.1)), 1e-4);
    }
}
