#include "tools/vapour_model.h"

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "foundation/units.h"

#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>
#include <tuple>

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

namespace {

// A dimer W2 of the fixture's W, stored with its pairs in the other order, Cp twice W's (so that
// ΔCp = 0 and the closed form stays exact): ΔH = 60000, ΔS = 150 from two W[к].
constexpr Composition kW2 { 8, 2, 1, 4, 0, 0, 0, 0, 0, 0, kStateGas, 0 };
constexpr Composition kW3 { 1, 6, 8, 3, 0, 0, 0, 0, 0, 0, kStateGas, 0 };

std::unique_ptr<Substance> Dimer(double tmax = 1000)
{
    auto s = std::make_unique<GasSubstance>();
    s->Name = W("W2_1");
    s->PolyCount = 1;
    s->Poly(1) = ConstantCpPoly(200, tmax, 100, 298.15, -20000, 350);
    s->Comp = kW2;
    s->Mass = 36;
    return s;
}

double LnP2(double T)
{
    return -60000 / (kR * T) + 150 / kR;
}

} // namespace

TEST_F(VapourTest, EveryFormOfTheSameElementRatio)
{
    list.Add(Dimer());
    // Not forms: another ratio (W with one O more), and a condensed multiple.
    list.Add(Made<GasSubstance>("WO_1", 0, 0, Composition { 1, 2, 8, 2, 0, 0, 0, 0, 0, 0, kStateGas, 0 }));
    // Nor H3O (3 H is no whole multiple of 2, though 3/2 rounds down to the O's 1), nor H4O2C (an
    // element more), nor H4 (an element less).
    list.Add(Made<GasSubstance>("H3O_1", 0, 0, Composition { 1, 3, 8, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 }));
    list.Add(Made<GasSubstance>("H4O2C_1", 0, 0, Composition { 1, 4, 8, 2, 6, 1, 0, 0, 0, 0, kStateGas, 0 }));
    list.Add(Made<GasSubstance>("H4_1", 0, 0, Composition { 1, 4, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }));
    list.Add(Made<CondSubstance>("W2[к]_1", 0, 0, Composition { 1, 4, 8, 2, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }));
    const auto forms = VapourForms(list, *liquid);
    ASSERT_EQ(forms.size(), 2u);
    EXPECT_EQ(forms[0].Gas, vapour); // the monomer; the decoy of the same name is H only
    EXPECT_EQ(forms[0].N, 1);
    EXPECT_EQ(forms[1].Gas->Name, W("W2_1"));
    EXPECT_EQ(forms[1].N, 2);
    EXPECT_TRUE(VapourForms(list, *lonely).empty());
    // One formula in two databases is one gas: the first counts.
    list.Add(Made<GasSubstance>("W_0", 0, 200, kW));
    auto again = Dimer();
    again->Name = W("W2_0");
    list.Add(std::move(again));
    EXPECT_EQ(VapourForms(list, *liquid).size(), 2u);
    // Over a condensed W2 the dimer is the gas of its own composition; the monomer is no form.
    const Substance& pair = list.Add(
        Made<CondSubstance>("W4[к]_1", 0, 0, Composition { 1, 4, 8, 2, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }));
    const auto ofPair = VapourForms(list, pair);
    ASSERT_EQ(ofPair.size(), 1u);
    EXPECT_EQ(ofPair[0].Gas->Name, W("W2_1"));
    EXPECT_EQ(ofPair[0].N, 1);

    // Partial pressures, total, shares and mean molar mass against the closed forms.
    const_cast<Substance*>(vapour)->Mass = 18;
    for (const double T : { 350.0, 400.0, 600.0 }) {
        const FormsVapour v = VapourOfForms(forms, *liquid, T);
        ASSERT_TRUE(v.AnyCovered);
        const double p1 = std::exp(LnP(T)), p2 = std::exp(LnP2(T));
        EXPECT_NEAR(v.Parts[0].LnPressure, LnP(T), 1e-5) << T;
        EXPECT_NEAR(v.Parts[1].LnPressure, LnP2(T), 1e-5) << T;
        EXPECT_NEAR(v.LnTotal, std::log(p1 + p2), 1e-5) << T;
        EXPECT_NEAR(v.Share(v.Parts[1]), p2 / (p1 + p2), 1e-5) << T;
        EXPECT_NEAR(v.MeanMass, (18 * p1 + 36 * p2) / (p1 + p2), 1e-4) << T;
    }
    // At 400 K both forms give 1 atm: the total is 2, the boiling point at 1 atm lies below, where
    // p1 + p2 = 1 (found here by bisection of the closed forms).
    EXPECT_NEAR(std::exp(VapourOfForms(forms, *liquid, 400).LnTotal), 2, 1e-4);
    double lo = 300, hi = 400;
    for (int i = 0; i < 100; ++i) {
        const double m = (lo + hi) / 2;
        (std::exp(LnP(m)) + std::exp(LnP2(m)) < 1 ? lo : hi) = m;
    }
    const auto boiling = BoilingTemperatureOfForms(forms, *liquid, 1, PressureUnit::Atmosphere);
    ASSERT_TRUE(boiling);
    EXPECT_NEAR(*boiling, lo, 1e-4);
    EXPECT_LT(*boiling, *BoilingTemperature(*vapour, *liquid, 1, PressureUnit::Atmosphere) - 1);
    // The monomer alone is the partner's answer.
    EXPECT_NEAR(*BoilingTemperatureOfForms({ forms[0] }, *liquid, 101325, PressureUnit::Pascal),
        *BoilingTemperature(*vapour, *liquid, 101325, PressureUnit::Pascal), 1e-9);
}

TEST_F(VapourTest, AFormBeyondItsPolynomialsIsLeftOut)
{
    auto dimer = Dimer(350); // known only up to 350 K
    const VapourForm monomer { vapour, 1 }, shortDimer { dimer.get(), 2 };
    const FormsVapour at400 = VapourOfForms({ monomer, shortDimer }, *liquid, 400);
    EXPECT_TRUE(at400.Parts[0].Covered);
    EXPECT_FALSE(at400.Parts[1].Covered);
    EXPECT_EQ(at400.Share(at400.Parts[1]), 0);
    EXPECT_NEAR(at400.LnTotal, LnP(400), 1e-5); // the monomer alone
    const FormsVapour at340 = VapourOfForms({ monomer, shortDimer }, *liquid, 340);
    EXPECT_NEAR(at340.LnTotal, std::log(std::exp(LnP(340)) + std::exp(LnP2(340))), 1e-5);
    // With only the short form, nothing is defined beyond 350 K, and the range says so.
    EXPECT_FALSE(VapourOfForms({ shortDimer }, *liquid, 400).AnyCovered);
    EXPECT_EQ(FormsRange({ shortDimer }, *liquid), (std::pair<double, double>(200, 350)));
    EXPECT_FALSE(BoilingTemperatureOfForms({ shortDimer }, *liquid, 1, PressureUnit::Atmosphere)); // 400 K
    EXPECT_FALSE(BoilingTemperatureOfForms({}, *liquid, 1, PressureUnit::Atmosphere));
    // A dimer that begins at 700 K with a pressure far above the target: the total jumps over
    // 1000 atm there (the monomer gives 174 atm at 700 K), so no temperature boils at 1000 atm,
    // and the jump is no boiling point.
    auto late = Dimer();
    late->Poly(1) = ConstantCpPoly(700, 1000, 100, 298.15, -80000, 350);
    EXPECT_FALSE(BoilingTemperatureOfForms({ monomer, { late.get(), 2 } }, *liquid, 1000, PressureUnit::Atmosphere));
    EXPECT_NEAR(*BoilingTemperatureOfForms({ monomer, { late.get(), 2 } }, *liquid, 10, PressureUnit::Atmosphere),
        40000 / (100 - kR * std::log(10)), 1e-3); // below 700 K, the monomer alone
}

TEST_F(VapourTest, TotalAndFormExpressions)
{
    list.Add(Dimer());
    const auto forms = VapourForms(list, *liquid);
    EXPECT_EQ(FormBaseText(forms[1], *liquid), W("(W2_1.Ф-2*W[к]_1.Ф)/R"));
    // Each text compiled over the list gives the reading's numbers, in every unit and as logarithms.
    const FormsVapour v = VapourOfForms(forms, *liquid, 450);
    for (const auto unit : { PressureUnit::Pascal, PressureUnit::MillimetreHg, PressureUnit::Atmosphere })
        for (const bool logarithm : { false, true }) {
            const auto total = TotalExpression(forms, *liquid, unit, logarithm); // not the decoy W_1
            ASSERT_EQ(total->ErrorText, "") << total->Text;
            total->T = 450;
            EXPECT_NEAR(static_cast<double>(total->Evaluate()),
                static_cast<double>(PressureFromLn(v.LnTotal, unit, logarithm)),
                1e-6 * std::abs(static_cast<double>(PressureFromLn(v.LnTotal, unit, logarithm))))
                << total->Text;
        }
    EXPECT_EQ(TotalLineName(*liquid, PressureUnit::Atmosphere, false), W("P(W, все формы), атм"));
    EXPECT_EQ(FormLineName(forms[1], *liquid, PressureUnit::Pascal, true), W("log P(W2_1, Па)"));
}

TEST_F(VapourTest, TheWindowsReadingOverEveryForm)
{
    auto dimer = Dimer(), shortDimer = Dimer(350);
    const std::vector<VapourForm> forms { { vapour, 1 }, { dimer.get(), 2 } };
    // At 400 K each form gives 1 atm: the total is 2 atm, each half of it.
    FormsReading r = VapourRecalculateForms(liquid, forms, "400", PressureUnit::Atmosphere, false, ',');
    EXPECT_EQ(r.Total.Kind, VapourReading::State::Value);
    EXPECT_EQ(r.Total.Text, "2");
    EXPECT_TRUE(r.Total.InRange);
    ASSERT_EQ(r.Rows.size(), 2u);
    EXPECT_EQ(r.Rows[1].Name, W("W2_1"));
    EXPECT_EQ(r.Rows[0].Pressure, "1");
    EXPECT_EQ(r.Rows[1].Share, "50,0");
    r = VapourRecalculateForms(liquid, forms, "400", PressureUnit::Pascal, true, '.');
    EXPECT_EQ(r.Total.Text, RealToStrG(5, std::log10(2 * 101325.0L), '.'));
    // A form beyond its polynomials: left out of the total, which is then marked.
    r = VapourRecalculateForms(
        liquid, { { vapour, 1 }, { shortDimer.get(), 2 } }, "400", PressureUnit::Atmosphere, false, '.');
    EXPECT_EQ(r.Total.Text, "1");
    EXPECT_FALSE(r.Total.InRange);
    EXPECT_EQ(r.Rows[1].Pressure, W("вне интервала"));
    EXPECT_EQ(r.Rows[1].Share, "");
    // No temperature, no substance, no form: no data, the rows named and empty.
    for (const auto& [cond, text] :
        { std::pair { liquid, "" }, { liquid, "abc" }, { liquid, "-300" }, { nullptr, "400" } }) {
        r = VapourRecalculateForms(cond, forms, text, PressureUnit::Atmosphere, false, '.');
        EXPECT_EQ(r.Total.Kind, VapourReading::State::NoData) << text;
        EXPECT_EQ(r.Rows.size(), 2u);
        EXPECT_EQ(r.Rows[0].Pressure, "");
    }
    EXPECT_EQ(VapourRecalculateForms(liquid, {}, "400", PressureUnit::Atmosphere, false, '.').Total.Kind,
        VapourReading::State::NoData);
    // Beyond every form's polynomials (the fixture's end at 1000 K): no data.
    EXPECT_EQ(VapourRecalculateForms(liquid, forms, "1500", PressureUnit::Pascal, false, '.').Total.Kind,
        VapourReading::State::NoData);
    // The condensed substance beyond its own polynomials (known from 200 to 1000 K) under a gas
    // known from 100 to 2000 K: a value, marked; inside them, unmarked.
    auto longVapour = Made<GasSubstance>("W_1", 0, 200, kW);
    longVapour->Poly(1).Tmin = 100;
    longVapour->Poly(1).Tmax = 2000;
    const std::vector<VapourForm> far { { longVapour.get(), 1 } };
    for (const auto& [T, inRange] : { std::pair { "1200", false }, { "150", false }, { "900", true } }) {
        r = VapourRecalculateForms(liquid, far, T, PressureUnit::Atmosphere, false, '.');
        EXPECT_EQ(r.Total.Kind, VapourReading::State::Value) << T;
        EXPECT_EQ(r.Total.InRange, inRange) << T;
        EXPECT_EQ(VapourOfForms(far, *liquid, std::stod(T)).CondensedInRange, inRange) << T;
    }
}

// Near 0 K a condensed substance with a 1/T² term in Ф overflows a double (f2/w² at w = 1e-204
// is 1e408): both readings are "Error" with the overflow's own message, nothing thrown out of
// them, and no row keeps a value.
TEST_F(VapourTest, ReadingsNearZeroKelvinAreErrors)
{
    auto cold = Made<CondSubstance>("W[к]_1", -40000, 100, kWc);
    cold->Poly(1).f[2] = 1;
    std::string overflow;
    try {
        cold->CalcPhi(1, 1e-204);
    } catch (const MathError& e) {
        overflow = e.what();
    }
    ASSERT_FALSE(overflow.empty()); // the fixture does overflow there
    auto dimer = Dimer();
    const std::vector<VapourForm> forms { { vapour, 1 }, { dimer.get(), 2 } };
    for (const char* T : { "1e-200", "1E-160", "2e-154" }) {
        FormsReading all;
        ASSERT_NO_THROW(all = VapourRecalculateForms(cold.get(), forms, T, PressureUnit::Pascal, false, '.')) << T;
        EXPECT_EQ(all.Total.Kind, VapourReading::State::Error) << T;
        EXPECT_EQ(all.Total.Text, "Error");
        EXPECT_EQ(all.Total.Reason, overflow) << T;
        ASSERT_EQ(all.Rows.size(), 2u);
        for (const auto& row : all.Rows)
            EXPECT_EQ(row.Pressure + row.Share, "") << T;
        VapourReading one;
        ASSERT_NO_THROW(one = VapourRecalculate(cold.get(), vapour, T, PressureUnit::Atmosphere, true, '.')) << T;
        EXPECT_EQ(one.Kind, VapourReading::State::Error) << T;
        EXPECT_FALSE(one.Reason.empty()) << T;
    }
    // A value has no reason attached.
    EXPECT_EQ(VapourRecalculateForms(cold.get(), forms, "400", PressureUnit::Pascal, false, '.').Total.Reason, "");
}

namespace {

const SubstanceList& ShippedDatabase()
{
    static SubstanceList list;
    if (list.Count() == 0)
        LoadWholeDatabase(TERMIKA_SOURCE_DATA_DIR, DatabaseMask(0b0010), list);
    return list;
}

const Substance& Shipped(const char* name)
{
    const Substance* s = ShippedDatabase().FindByName(W(name));
    if (!s)
        throw std::runtime_error(std::string("no ") + name);
    return *s;
}

// ln(p/atm) of one form, from the Gibbs energies: −(G_N − N·G_cond)/(R·T).
double LnPartial(const Substance& gas, int n, const Substance& cond, double T)
{
    const double w = T / 10000;
    const double g = gas.CalcG(gas.PolyIndex(T), w), gc = cond.CalcG(cond.PolyIndex(T), w);
    return -(g - n * gc) / (kR * T);
}

} // namespace

TEST(VapourForms, ShippedSulfurAlkaliMetalsAndWater)
{
    const SubstanceList& db = ShippedDatabase();
    // Sulfur evaporates as S2 … S8: at its normal boiling point, 717.8 K, they add up to nearly
    // 1 atm, where S alone is some 5e-14 atm.
    const Substance& sulfur = Shipped("S[к]_1");
    const auto forms = VapourForms(db, sulfur);
    ASSERT_EQ(forms.size(), 8u);
    double total = 0;
    for (int n = 1; n <= 8; ++n) {
        const Substance& gas = Shipped(n == 1 ? "S_1" : ("S" + std::to_string(n) + "_1").c_str());
        EXPECT_EQ(forms[static_cast<std::size_t>(n - 1)].Gas, &gas);
        EXPECT_EQ(forms[static_cast<std::size_t>(n - 1)].N, n);
        total += std::exp(LnPartial(gas, n, sulfur, 717.8));
    }
    const FormsVapour v = VapourOfForms(forms, sulfur, 717.8);
    EXPECT_NEAR(std::exp(v.LnTotal), total, 1e-6 * total);
    EXPECT_NEAR(total, 0.92, 0.05);
    EXPECT_LT(std::exp(v.Parts[0].LnPressure), 1e-6);
    const auto boiling = BoilingTemperatureOfForms(forms, sulfur, 1, PressureUnit::Atmosphere);
    ASSERT_TRUE(boiling);
    // 0.92 atm at 717.8 K: a few kelvins above it, 723.937 K by a bisection of the partial
    // pressures computed from the coefficients outside the program.
    EXPECT_NEAR(*boiling, 723.937, 0.01);
    // Sodium and potassium boil a little lower with their dimers than their atoms alone would.
    for (const auto& [name, atom, known] : { std::tuple { "Na[к]_1", "Na_1", 1156.0 }, { "K[к]_1", "K_1", 1032.0 } }) {
        const Substance& metal = Shipped(name);
        const auto metalForms = VapourForms(db, metal);
        ASSERT_EQ(metalForms.size(), 2u) << name;
        const auto all = BoilingTemperatureOfForms(metalForms, metal, 1, PressureUnit::Atmosphere);
        const auto alone = BoilingTemperature(Shipped(atom), metal, 1, PressureUnit::Atmosphere);
        ASSERT_TRUE(all && alone) << name;
        EXPECT_NEAR(*all, known, 5) << name;
        EXPECT_LT(*all, *alone - 3) << name;
    }
    // Water has no other form of its composition: nothing changes.
    const Substance& water = Shipped("H2O[к]_1");
    const auto waterForms = VapourForms(db, water);
    ASSERT_EQ(waterForms.size(), 1u);
    EXPECT_EQ(waterForms[0].Gas, &Shipped("H2O_1"));
    EXPECT_EQ(*BoilingTemperatureOfForms(waterForms, water, 1, PressureUnit::Atmosphere),
        *BoilingTemperature(Shipped("H2O_1"), water, 1, PressureUnit::Atmosphere));
}
