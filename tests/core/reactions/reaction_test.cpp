/*
 * Tests the reaction layer against a fixture SubstanceList. The layer covers the exact Fraction
 * type, ParseReaction's balancing and its checks of typed coefficients, error messages with their
 * caret positions, the values that At returns, the calculator texts from FunctionText, equilibrium
 * temperatures, tables, and the window outcome of RecalculateReaction. The ReactionTest fixture
 * fills its list with constant-Cp substances, so each expected number has a closed form. Tests
 * that need joints or unusual polynomials build their own list. Energy unit and temperature scale
 * are process-wide settings: the fixture's destructor restores joules, and tests that switch to
 * Celsius switch back to kelvins.
 */
#include "foundation/numtext.h"
#include "reactions/reaction.h"
#include "reactions/reaction_model.h"

#include "expression/expr.h"
#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/units.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <tuple>

using namespace termika;
using namespace termika::testing;

namespace {

// Atomic numbers, used as the element half of each Composition pair.
constexpr uint8_t H = 1, C = 6, O = 8, Ca = 20, Fe = 26;

// One fixture substance: its stored name, its composition, and the constant Cp, enthalpy and
// entropy that ConstantCpPoly receives with 298.15 K as the reference temperature.
struct Made {
    const char* name;
    Composition comp;
    double cp, h298, s298;
};

// Constant-Cp substances: every function has a closed form. Cp of CaCO3 = Cp of CaO + Cp of CO2,
// so the decomposition has ΔrH = 178500 and ΔrS = 159.8 at every temperature.
const Made kMade[] = {
    { "H2_1", { H, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 29, 0, 130.7 },
    { "O2_1", { O, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 29.4, 0, 205.1 },
    { "H2O_1", { H, 2, O, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 33.6, -241800, 188.8 },
    { "H2O[к]_1", { H, 2, O, 1, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, 75.3, -285800, 70 },
    { "H2O2_1", { H, 2, O, 2, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 43, -136300, 232.7 },
    { "CO_1", { C, 1, O, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 29.1, -110500, 197.7 },
    { "CO2_1", { C, 1, O, 2, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 37, -393500, 213.8 },
    { "C3H8_1", { C, 3, H, 8, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 73.6, -104700, 270.3 },
    { "Fe[к]_1", { Fe, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, 25.1, 0, 27.3 },
    { "Fe2O3[к]_1", { Fe, 2, O, 3, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, 103.9, -824200, 87.4 },
    { "CaCO3[к]_1", { C, 1, O, 3, Ca, 1, 0, 0, 0, 0, kStateCondensed, 0 }, 80, -1207000, 92 },
    { "CaO[к]_1", { O, 1, Ca, 1, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, 43, -635000, 38 },
    { "CaO_1", { O, 1, Ca, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 34, 43900, 219.7 },
    // The same formula in the user's database comes before the main one.
    { "CO2_0", { C, 1, O, 2, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, 37, -393500, 213.8 },
    // Five element pairs: iron only in the fifth.
    { "CaFeCH2O3[к]_1", { Ca, 1, C, 1, O, 3, H, 2, Fe, 1, kStateCondensed, 0 }, 130, -1300000, 160 },
};

// Gives each test a fresh list of every kMade entry, each with one polynomial from 250 to 3000 K,
// so MinT and MaxT of any fixture reaction are 250 and 3000.
struct ReactionTest : ::testing::Test {
    SubstanceList list;
    ReactionTest()
    {
        // The kMade values are in joules, so joules must be in force before the polynomials are
        // built.
        ApplyEnergyUnit(false);
        for (const Made& m : kMade) {
            std::unique_ptr<Substance> s;
            // Index 10 is the state, after the five element/count pairs.
            if (m.comp[10] == kStateGas)
                s = std::make_unique<GasSubstance>();
            else
                s = std::make_unique<CondSubstance>();
            s->Name = W(m.name);
            s->Comp = m.comp;
            s->PolyCount = 1;
            // One constant-Cp piece over 250…3000 K, with the standard values at 298.15 K.
            s->Poly(1) = ConstantCpPoly(250, 3000, m.cp, 298.15, m.h298, m.s298);
            list.Add(std::move(s));
        }
    }
    // Several tests switch to calories and do not switch back themselves.
    ~ReactionTest() override { ApplyEnergyUnit(false); }

    // ParseReaction throws ReactionError on a fault, so tests that expect one must catch it.
    Reaction Parse(const char* utf8) { return ParseReaction(W(utf8), list); }
    // The coefficient text of each term in term order, left side first; for example, "1", "3",
    // "2", "3" for the iron oxide case.
    std::vector<std::string> Coefficients(const Reaction& r)
    {
        std::vector<std::string> c;
        for (const ReactionTerm& t : r.Terms)
            c.push_back(t.Coefficient.Text());
        return c;
    }
};

} // namespace

// Fraction keeps lowest terms with the sign on the numerator: 6/−4 becomes −3/2. Zero prints as
// "0", and a whole number prints without a denominator.
TEST(Fraction, LowestTermsAndArithmetic)
{
    EXPECT_EQ(Fraction(6, -4).Text(), "-3/2");
    EXPECT_EQ((Fraction(1, 2) + Fraction(1, 3)).Text(), "5/6");
    EXPECT_EQ((Fraction(1, 2) - Fraction(1, 2)).Text(), "0");
    EXPECT_EQ((Fraction(2, 3) / Fraction(4, 9)).Text(), "3/2");
    EXPECT_TRUE(Fraction(1, 3) < Fraction(1, 2));
    // A zero denominator throws MathError instead of producing a fraction.
    EXPECT_THROW(Fraction(1, 0), MathError);
    // INT64_MAX·2 does not fit in 64 bits, and the product throws instead of wrapping.
    EXPECT_THROW(Fraction(INT64_MAX) * Fraction(2), MathError);
}

// Terms with no typed coefficient get the smallest whole coefficients. A bare formula resolves to
// a stored name, and "CO2" becomes CO2_0 because the user's entry comes first. A typed "_1" keeps
// that entry.
TEST_F(ReactionTest, FindsTheSmallestWholeCoefficients)
{
    struct Case {
        const char* text;
        std::vector<std::string> coefficients;
        const char* equation;
    } cases[] = {
        { "Fe2O3[к] + CO = Fe[к] + CO2", { "1", "3", "2", "3" }, "Fe2O3[к]_1 + 3CO_1 = 2Fe[к]_1 + 3CO2_0" },
        { "C3H8 + O2 = CO2 + H2O", { "1", "5", "3", "4" }, "C3H8_1 + 5O2_1 = 3CO2_0 + 4H2O_1" },
        { "H2+O2->H2O", { "2", "1", "2" }, "2H2_1 + O2_1 = 2H2O_1" },
        { "  H2O[к]_1   =  H2_1 + O2_1 ", { "2", "2", "1" }, "2H2O[к]_1 = 2H2_1 + O2_1" },
        // Formulas as the database stores them, "(к)" for the condensed state.
        { "CaCO3(к) = CaO(к) + CO2_1", { "1", "1", "1" }, "CaCO3[к]_1 = CaO[к]_1 + CO2_1" },
        { "CaCO3(к)_1 = CaO[к]_1 + CO2_1", { "1", "1", "1" }, "CaCO3[к]_1 = CaO[к]_1 + CO2_1" },
        // Iron is the fifth pair of the first term: without it Fe[к] could not be balanced.
        { "CaFeCH2O3[к] = CaCO3[к] + H2 + Fe[к]", { "1", "1", "1", "1" },
            "CaFeCH2O3[к]_1 = CaCO3[к]_1 + H2_1 + Fe[к]_1" },
        // By hand: Ca, C: a = c; Fe: a = 2e; H: d = a; O: 3a + 2b = 3c + d + 3e, so b = 5a/4.
        { "CaFeCH2O3[к] + O2 = CaCO3[к] + H2O + Fe2O3[к]", { "4", "5", "4", "4", "2" },
            "4CaFeCH2O3[к]_1 + 5O2_1 = 4CaCO3[к]_1 + 4H2O_1 + 2Fe2O3[к]_1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Reaction r = Parse(c.text);
        // Balanced is true only when the coefficients were computed rather than typed.
        EXPECT_TRUE(r.Balanced);
        EXPECT_EQ(Coefficients(r), c.coefficients);
        // Equation prints resolved names and leaves out a coefficient of 1.
        EXPECT_EQ(WinToUtf8(r.Equation()), c.equation);
    }
}

// "1/2", "0.5", "0,5" and "0,5*" all read as 1/2. Written marks the terms whose coefficients were
// typed. Each case is already balanced, so Balanced stays false.
TEST_F(ReactionTest, ChecksGivenCoefficientsWholeDecimalAndFractions)
{
    struct Case {
        const char* text;
        std::vector<bool> written;
    } cases[] = {
        { "H2 + 1/2O2 = H2O", { false, true, false } },
        { "H2 + 0.5 O2 = H2O", { false, true, false } },
        { "H2 + 0,5*O2 = H2O", { false, true, false } },
        { "2H2 + O2 = 2 H2O", { true, false, true } },
        { "4H2 + 2 * O2 = 4H2O", { true, true, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Reaction r = Parse(c.text);
        EXPECT_FALSE(r.Balanced);
        // Only the ratio is fixed: in 4H2 + 2O2 the ratio is 2/4 = 1/2, the same as in H2 + 1/2O2.
        EXPECT_EQ(r.Terms[1].Coefficient / r.Terms[0].Coefficient, Fraction(1, 2));
        std::vector<bool> written;
        for (const ReactionTerm& t : r.Terms)
            written.push_back(t.Written);
        EXPECT_EQ(written, c.written);
    }
    // A typed fraction is printed as a fraction before the name.
    EXPECT_EQ(WinToUtf8(Parse("H2 + 1/2O2 = H2O").Equation()), "H2_1 + 1/2O2_1 = H2O_1");
    // Two independent reactions written with ones: printed as they stand, they would not read back
    // (two balances), so the first coefficient is written.
    const Reaction two = Parse("1CaCO3[к]_1 + CO_1 + H2O_1 = CaO[к]_1 + CO2_1 + CO2_0 + H2_1");
    EXPECT_EQ(WinToUtf8(two.Equation()), "1CaCO3[к]_1 + CO_1 + H2O_1 = CaO[к]_1 + CO2_1 + CO2_0 + H2_1");
    // Reading the printed equation back must give the same coefficients and the same substances,
    // term by term.
    const Reaction back = ParseReaction(two.Equation(), list);
    ASSERT_EQ(back.Terms.size(), two.Terms.size());
    for (std::size_t k = 0; k < two.Terms.size(); ++k)
        EXPECT_TRUE(back.Terms[k].Coefficient == two.Terms[k].Coefficient && back.Terms[k].Subject == two.Terms[k].Subject);
    EXPECT_EQ(WinToUtf8(Parse("CaCO3[к] = CaO[к] + CO2").Equation()), "CaCO3[к]_1 = CaO[к]_1 + CO2_0"); // unique: no 1
    // Seventeen decimals make a numerator of eighteen digits, up to the 64-bit limit.
    const Reaction longer = Parse("9.99999999999999999H2 + 9.99999999999999999/2O2 = 9.99999999999999999H2O");
    // 9.99999999999999999 is 999999999999999999/10^17. The numerator is odd and not a multiple of
    // 5, so it stays unreduced and fits below INT64_MAX.
    EXPECT_EQ(longer.Terms[0].Coefficient, Fraction(999999999999999999, 100000000000000000));
    // Leading zeros do not count towards the length limit.
    EXPECT_EQ(Parse("0000000000000000000000000000002H2 + O2 = 2H2O").Terms[0].Coefficient, Fraction(2));
    // Printing a long fraction and reading it back keeps it exact.
    const Reaction longerBack = ParseReaction(longer.Equation(), list);
    ASSERT_EQ(longerBack.Terms.size(), longer.Terms.size());
    for (std::size_t k = 0; k < longer.Terms.size(); ++k)
        EXPECT_EQ(longerBack.Terms[k].Coefficient, longer.Terms[k].Coefficient) << k;
    // A coefficient on one term makes every other one 1: then the balance is checked.
    try {
        // The typed 1 on H2O makes H2 and O2 count as 1 too. Hydrogen balances, 2 against 2, but
        // oxygen has 2 on the left and 1 on the right. Only oxygen is named, and position 0 marks
        // a fault of the whole reaction.
        Parse("H2 + O2 = 1H2O");
        FAIL() << "an unbalanced reaction was taken";
    } catch (const ReactionError& e) {
        EXPECT_EQ(WinToUtf8(e.what()), "Не сбалансирован O: слева 2, справа 1");
        EXPECT_EQ(e.Position, 0);
    }
    try {
        // C balances at 3 = 3 and is left out. H has 8 against 2·2 = 4, and O has 3·2 = 6 against
        // 3·2 + 2 = 8.
        Parse("C3H8 + 3O2 = 3CO2 + 2H2O");
        FAIL() << "an unbalanced reaction was taken";
    } catch (const ReactionError& e) {
        EXPECT_EQ(WinToUtf8(e.what()), "Не сбалансирован H: слева 8, справа 4; O: слева 6, справа 8");
    }
}

// Position is a 1-based caret column, and 0 marks a fault of the whole reaction. "H2 + O2" is
// seven characters long, so position 8 sits just past its end. In "H2 + = H2O" the "=" is the
// sixth character. Eleven-digit denominators are still read, so their fault comes from the balance
// check.
TEST_F(ReactionTest, FaultsNameTheTermAndWhereTheCaretGoes)
{
    struct Case {
        const char* text;
        const char* message; // the start of it
        int position;
    } cases[] = {
        { "", "Реакция не задана", 1 },
        { "H2 + O2", "Нет знака «=» между частями реакции", 8 },
        { "= H2O", "Пустая левая часть реакции", 1 },
        { "H2 + O2 = ", "Пустая правая часть реакции", 11 },
        { "H2 + = H2O", "Пропущено вещество", 6 },
        { "H2 + O2 +", "Пропущено вещество после «+»", 10 },
        { "H2 = H2O = O2", "Лишний знак «=» или «->»: у реакции две части", 10 },
        { "H2 = H2O -> O2", "Лишний знак «=» или «->»", 10 },
        { "-2H2 + O2 = H2O", "Коэффициент должен быть больше нуля", 1 },
        { "2. H2 + O2 = H2O", "Ожидается цифра после десятичного разделителя", 3 },
        { "1/99999999999 H2 + 1/99999999998 O2 = 1/99999999997 H2O", "Не сбалансирован", 0 },
        { "H2 + Xy2 = H2O", "Неизвестное вещество Xy2", 6 },
        { "CaCO3 = CaO + CO2", "Нет газа CaCO3 среди найденных веществ; конденсированное — CaCO3[к]_1", 1 },
        { "H2O = H2 + H2O", "Вещество H2O_1 в обеих частях реакции", 12 },
        { "H2 + H2_1 = H2O", "Вещество H2_1 указано дважды", 6 },
        { "0H2 + O2 = H2O", "Коэффициент должен быть больше нуля", 1 },
        { "H2 + 1/0O2 = H2O", "Деление на ноль в коэффициенте", 6 },
        { "9223372036854775808H2 + O2 = H2O", "Слишком длинный коэффициент", 1 },
        { "H2 + 0.1234567890123456789O2 = H2O", "Слишком длинный коэффициент", 8 },
        { "4611686018427387904.5H2 + O2 = H2O", "Слишком длинный коэффициент", 1 },
        { "H2 + 2 = H2O", "Ожидается вещество", 8 },
        { "CaFeCH2O3[к] = CaCO3[к] + H2 + 2Fe[к]", "Не сбалансирован Fe: слева 1, справа 2", 0 },
        { "H2 O2 = H2O", "Ожидается «+» или «=»", 4 },
        // Balances: the whole reaction's fault, or the term that stands on the wrong side.
        { "H2 = O2", "Реакция не уравнивается", 0 },
        { "H2 + O2 = H2O + H2O2", "Коэффициенты не определяются однозначно (независимых балансов: 2)", 0 },
        { "H2 = H2O + O2", "Реакция уравнивается, лишь если O2_1 перенести в другую часть", 12 },
        { "H2 + CO = H2O + O2 + CO2 + C3H8", "Коэффициенты не определяются однозначно", 0 },
    };
    // Every case must throw ReactionError, and nothing else may be raised.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            Parse(c.text);
            ADD_FAILURE() << "taken";
        } catch (const ReactionError& e) {
            // rfind at 0 tests only that the message starts with the expected text.
            EXPECT_EQ(WinToUtf8(e.what()).rfind(c.message, 0), 0u) << WinToUtf8(e.what());
            EXPECT_EQ(e.Position, c.position);
        }
    }
}

// ArrowsToEquals works on UTF-8 text and turns each arrow form into a single "=".
TEST_F(ReactionTest, ArrowsBecomeOneEqualsSign)
{
    EXPECT_EQ(ArrowsToEquals("H2 + O2 → H2O"), "H2 + O2 = H2O");
    EXPECT_EQ(ArrowsToEquals("A ⇌ B"), "A = B");
    // The converted text goes straight to the parser, which balances it as usual.
    EXPECT_EQ(WinToUtf8(Parse(ArrowsToEquals("H2 + O2 → H2O").c_str()).Equation()), "2H2_1 + O2_1 = 2H2O_1");
}

// The closed forms are as follows. ΔCp = 33.6 − 29 − 14.7 = −10.1, ΔH0 = −241800 and ΔS0 = 188.8 −
// 130.7 − 102.55 = −44.45. At 800 K, ΔH = −241800 − 10.1·501.85 ≈ −246868.7.
TEST_F(ReactionTest, FunctionsAgreeWithTheClosedFormOfConstantCp)
{
    // H2 + 1/2 O2 = H2O: ΔCp, ΔH and ΔS of constant heat capacities.
    const Reaction r = Parse("H2 + 1/2O2 = H2O");
    const double dCp = 33.6 - 29 - 0.5 * 29.4, dH0 = -241800, dS0 = 188.8 - 130.7 - 0.5 * 205.1;
    const double R = 8.314510; // the gas constant the NASA coefficients were fitted with
    for (double T : { 300.0, 800.0, 2500.0 }) {
        SCOPED_TRACE(T);
        const ReactionValues v = r.At(T);
        // With constant ΔCp, H grows linearly from 298.15 K and S grows with ln(T/298.15).
        const double dH = dH0 + dCp * (T - 298.15), dS = dS0 + dCp * std::log(T / 298.15), dG = dH - T * dS;
        EXPECT_NEAR(static_cast<double>(v.Cp), dCp, 1e-4);
        EXPECT_NEAR(static_cast<double>(v.H), dH, 0.05);
        EXPECT_NEAR(static_cast<double>(v.S), dS, 1e-4);
        EXPECT_NEAR(static_cast<double>(v.G), dG, 0.05);
        // Ф is −G/T, and ln K divides −G by R·T using the data's gas constant.
        EXPECT_NEAR(static_cast<double>(v.Phi), -dG / T, 1e-4);
        EXPECT_NEAR(static_cast<double>(v.LnK), -dG / (R * T), 1e-5);
        EXPECT_NEAR(static_cast<double>(v.LgK), -dG / (R * T) / std::log(10.0), 1e-5);
        // K is optional; it must be present at these temperatures.
        ASSERT_TRUE(v.K);
        // The comparison is on the log scale, with a relative tolerance, because K itself can be
        // far from 1.
        EXPECT_NEAR(std::log(static_cast<double>(*v.K)), static_cast<double>(v.LnK),
            1e-12 * std::fabs(static_cast<double>(v.LnK)));
        EXPECT_TRUE(v.InRange);
    }
    // In calories every energy is 4.1855 times smaller; ln K stays.
    const ReactionValues j = r.At(1000);
    // The fixture's destructor switches back to joules.
    ApplyEnergyUnit(true);
    const ReactionValues cal = r.At(1000);
    // H and S are divided by 4.1855, while ln K does not depend on the unit.
    EXPECT_NEAR(static_cast<double>(cal.H), static_cast<double>(j.H) / 4.1855, 1e-6);
    EXPECT_NEAR(static_cast<double>(cal.S), static_cast<double>(j.S) / 4.1855, 1e-9);
    EXPECT_NEAR(static_cast<double>(cal.LnK), static_cast<double>(j.LnK), 1e-6);
}

// FunctionText puts products with plus and reactants with minus, and drops a coefficient of 1. The
// gas constant is written out in the ln K and lg K texts.
TEST_F(ReactionTest, ExpressionTextsGiveTheSameValuesThroughTheCalculator)
{
    const Reaction r = Parse("C3H8 + O2 = CO2_1 + H2O");
    // CO2_1 was typed, so the text names CO2_1 rather than the user's CO2_0.
    EXPECT_EQ(WinToUtf8(r.FunctionText(ReactionFunction::G)), "3*CO2_1.G+4*H2O_1.G-C3H8_1.G-5*O2_1.G");
    EXPECT_EQ(
        WinToUtf8(r.FunctionText(ReactionFunction::LnK)), "-(3*CO2_1.G+4*H2O_1.G-C3H8_1.G-5*O2_1.G)/(8.31451*T)");
    EXPECT_EQ(WinToUtf8(r.FunctionText(ReactionFunction::Phi)), "3*CO2_1.Ф+4*H2O_1.Ф-C3H8_1.Ф-5*O2_1.Ф");
    // In joules and in calories, ln K, lg K and K (of H2 + 1/2 O2 = H2O at 1500 K) through the
    // calculator agree with the window's values, which use the gas constant of the data.
    for (const bool calorie : { false, true }) {
        // The unit is set before At and before each text is built, because both depend on it.
        ApplyEnergyUnit(calorie);
        const ReactionValues v = r.At(700);
        const Reaction water = Parse("H2 + 1/2O2 = H2O");
        const ReactionValues w = water.At(1500);
        ASSERT_TRUE(w.K);
        // Each entry gives a reaction, a temperature, a function and the window's value for it. K
        // comes from the water reaction, where it is present.
        const std::tuple<const Reaction*, double, ReactionFunction, long double> functions[] = {
            { &r, 700, ReactionFunction::Cp, v.Cp }, { &r, 700, ReactionFunction::H, v.H },
            { &r, 700, ReactionFunction::S, v.S }, { &r, 700, ReactionFunction::G, v.G },
            { &r, 700, ReactionFunction::Phi, v.Phi }, { &r, 700, ReactionFunction::LnK, v.LnK },
            { &r, 700, ReactionFunction::LgK, v.LgK }, { &water, 1500, ReactionFunction::K, *w.K } };
        for (const auto& [reaction, T, f, value] : functions) {
            // Expr resolves the names of the form "CO2_1.G" in the text through the same list.
            Expr e(list);
            e.SetText(reaction->FunctionText(f));
            // An empty ErrorText means the calculator accepted the text.
            ASSERT_EQ(e.ErrorText, "") << WinToUtf8(reaction->FunctionText(f));
            // T must be set before Evaluate, because the texts read it.
            e.T = T;
            // The relative tolerance has an absolute floor for values near zero.
            EXPECT_NEAR(static_cast<double>(e.Evaluate()), static_cast<double>(value),
                1e-9 * std::fabs(static_cast<double>(value)) + 1e-9)
                << calorie << " " << WinToUtf8(reaction->FunctionText(f));
        }
    }
    // The loop ends in calories, so the gas constant is divided by 4.1855, and lg K divides by
    // LN(10).
    EXPECT_EQ(WinToUtf8(r.FunctionText(ReactionFunction::LgK)),
        "-(3*CO2_1.G+4*H2O_1.G-C3H8_1.G-5*O2_1.G)/((8.31451/4.1855)*T*LN(10))");
    // Joules are restored before the next text is built.
    ApplyEnergyUnit(false);
    // Fractions stay exact in the text.
    EXPECT_EQ(WinToUtf8(Parse("H2 + 1/2O2 = H2O").FunctionText(ReactionFunction::H)), "H2O_1.H-H2_1.H-1/2*O2_1.H");
}

// Coefficients larger than 2147483647 are written as exponents, such as 5E9 and 2.5E9. 2147483647
// itself stays whole. The denominator 2^32 = 4294967296 becomes 4.294967296E9.
TEST_F(ReactionTest, CoefficientsBeyondTheCalculatorsWholeNumbersGoWithAnExponent)
{
    // The calculator's whole numbers end at 2^31 - 1; the reader takes 64-bit coefficients.
    const struct {
        const char* equation;
        const char* g;
    } cases[] = {
        { "5000000000H2 + 2500000000O2 = 5000000000H2O", "5E9*H2O_1.G-5E9*H2_1.G-2.5E9*O2_1.G" },
        { "2147483647H2 + 2147483647/2O2 = 2147483647H2O", "2147483647*H2O_1.G-2147483647*H2_1.G-2147483647/2*O2_1.G" },
        { "1/4294967296H2 + 1/8589934592O2 = 1/4294967296H2O",
            "1/4.294967296E9*H2O_1.G-1/4.294967296E9*H2_1.G-1/8.589934592E9*O2_1.G" },
    };
    for (const auto& c : cases) {
        const Reaction r = Parse(c.equation);
        const std::string g = r.FunctionText(ReactionFunction::G);
        EXPECT_EQ(WinToUtf8(g), c.g);
        Expr e(list);
        e.SetText(g);
        ASSERT_EQ(e.ErrorText, "") << c.equation;
        e.T = 700;
        const double value = static_cast<double>(r.At(700).G);
        // The exponent forms are exact for these values, so the calculator matches At to 1e-12.
        EXPECT_NEAR(static_cast<double>(e.Evaluate()), value, 1e-12 * std::fabs(value)) << c.equation;
    }
}

// Here ΔH = −635000 − 393500 + 1207000 = 178500 and ΔS = 38 + 213.8 − 92 = 159.8, both constant.
// So ln K crosses 0 once, at 178500/159.8 ≈ 1117.02 K.
TEST_F(ReactionTest, EquilibriumTemperatureOfTheDecomposition)
{
    const Reaction r = Parse("CaCO3[к] = CaO[к] + CO2_1");
    const auto roots = EquilibriumTemperatures(r);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_NEAR(roots[0], 178500 / 159.8, 0.01);
    // At the returned temperature, ln K is zero within 1e-6.
    EXPECT_NEAR(static_cast<double>(r.At(roots[0]).LnK), 0, 1e-6);
}

TEST_F(ReactionTest, ASignChangeAtAJointIsARootOnlyWithinAJoulePerTerm)
{
    // Fe[к] with two polynomials that meet at 1000 K with a jump of H (so of G) and Fe gas halfway
    // between: ΔrG of Fe[к] = Fe is +jump/2 below 1000 K and −jump/2 above (ΔCp = ΔS = 0). Fitted
    // polynomials miss each other by hundredths of a joule: such a crossing is K = 1, kept while the
    // miss stays within 1 J a term (2 J here); a larger jump is no root, whatever its size.
    const struct {
        double jump; // J/mol
        bool root;
    } cases[] = { { 0.2, true }, { 3, true }, { 6, false }, { 300, false }, { 100000, false } };
    for (const auto& c : cases) {
        // A separate list, so "Fe[к]" and "Fe" can resolve only to these _0 entries.
        SubstanceList own;
        auto cond = std::make_unique<CondSubstance>();
        cond->Name = W("Fe[к]_0");
        cond->Comp = { Fe, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 };
        cond->PolyCount = 2;
        cond->Poly(1) = ConstantCpPoly(250, 1000, 25, 298.15, 0, 30);
        // The second piece starts at the joint, and its enthalpy is shifted by the jump.
        cond->Poly(2) = ConstantCpPoly(1000, 3000, 25, 298.15, c.jump, 30);
        own.Add(std::move(cond));
        auto gas = std::make_unique<GasSubstance>();
        gas->Name = W("Fe_0");
        gas->Comp = { Fe, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 };
        gas->PolyCount = 1;
        gas->Poly(1) = ConstantCpPoly(250, 3000, 25, 298.15, c.jump / 2, 30);
        own.Add(std::move(gas));
        const Reaction r = ParseReaction(W("Fe[к] = Fe"), own);
        // ΔrG is ±jump/2 on the two sides. Jumps of 0.2 and 3 J give ±0.1 and ±1.5 J and a root; a
        // jump of 6 J gives ±3 J and no root.
        EXPECT_NEAR(static_cast<double>(r.DeltaG(900)), c.jump / 2, 1e-2) << c.jump;
        EXPECT_NEAR(static_cast<double>(r.DeltaG(1100)), -c.jump / 2, 1e-2) << c.jump;
        const auto roots = EquilibriumTemperatures(r);
        ASSERT_EQ(roots.size(), c.root ? 1u : 0u) << c.jump;
        if (c.root)
            EXPECT_NEAR(roots[0], 1000, 1e-3) << c.jump;
    }
}

// With w = T/10000, ΔrФ = 1 + (gasF4 − 0.25)/w is zero at w = 0.25 − gasF4. So 0.125 gives 1250 K,
// 0.1252 gives about 1248 K, and 0.19 gives about 600 K.
TEST_F(ReactionTest, KEqualsOneAtTheTopEndOfTheCommonInterval)
{
    // A[к] = A of Cp = 0 (only f1 and f4 of Ф): ΔrФ = Δf1 + Δf4/w, so K = 1 at
    // w = −Δf4/Δf1, with both substances known from 250 to 1250 K (steps of 5 K).
    const auto poly = [](float f1, float f4) {
        // Value-initialised, so every coefficient other than f1 and f4 is zero.
        PolyRec p {};
        p.Tmin = 250;
        p.Tmax = 1250;
        p.f[0] = f1;
        p.f[3] = f4;
        return p;
    };
    const struct {
        float gasF4;
        // The expected root is computed from the float value that is actually stored, not from the
        // decimal literal.
        double root;
    } cases[] = {
        // Ф of both is 4 exactly at w = 0.125: ΔrG(1250 K) is 0, the top end itself.
        { 0.125f, 1250 },
        // Inside the last step of the scan.
        { 0.1252f, 10000 * (0.25 - static_cast<double>(0.1252f)) },
        // For comparison, well inside.
        { 0.19f, 10000 * (0.25 - static_cast<double>(0.19f)) },
    };
    for (const auto& c : cases) {
        SubstanceList own;
        auto cond = std::make_unique<CondSubstance>();
        cond->Name = W("A[к]_0");
        cond->Comp = { Fe, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 };
        cond->PolyCount = 1;
        cond->Poly(1) = poly(2, 0.25f);
        own.Add(std::move(cond));
        auto gas = std::make_unique<GasSubstance>();
        gas->Name = W("A_0");
        gas->Comp = { Fe, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 };
        gas->PolyCount = 1;
        gas->Poly(1) = poly(3, c.gasF4);
        own.Add(std::move(gas));
        const Reaction r = ParseReaction(W("A[к] = A"), own);
        // Both substances end at 1250 K, so the scan's last step ends exactly at the root of the
        // first case.
        ASSERT_EQ(r.MaxT(), 1250);
        const auto roots = EquilibriumTemperatures(r);
        ASSERT_EQ(roots.size(), 1u) << c.root;
        EXPECT_NEAR(roots[0], c.root, 1e-3);
    }
}

// ln K ≈ −819 puts K near 10^-356, below the smallest double, so K is held in a type with a wider
// exponent range.
TEST_F(ReactionTest, KBeyondTheRangeOfADouble)
{
    // The reverse of propane's combustion at 300 K: ln K ≈ −819, K ≈ 10^-356.
    const Reaction r = Parse("3CO2_1 + 4H2O = C3H8 + 5O2");
    const ReactionValues v = r.At(300);
    ASSERT_TRUE(v.K);
    EXPECT_LT(v.LnK, -800);
    // log of K gives back ln K to 1e-15, so K was not flushed to zero.
    EXPECT_NEAR(static_cast<double>(std::log(*v.K) / v.LnK), 1, 1e-15);
    EXPECT_LT(*v.K, DBL_MIN);
    // The text rows for 300…300 K by 1 give one row, and column 6 of that row is K.
    const auto rows = ReactionTableRows(r, 300, 300, 1, '.');
    EXPECT_EQ(rows[0][6], RealToStrG(7, *v.K, '.'));
    // The exponent is printed with three digits, which a double could not reach.
    EXPECT_NE(rows[0][6].find("E-3"), std::string::npos) << rows[0][6];
    // The window outcome formats K exactly as the table does.
    EXPECT_EQ(RecalculateReaction(W("3CO2_1 + 4H2O = C3H8 + 5O2"), "300", '.', list).K, rows[0][6]);
}

TEST_F(ReactionTest, NoTemperatureBelowZeroAndNoCommonInterval)
{
    const Reaction r = Parse("CaCO3[к] = CaO[к] + CO2");
    // Tables refuse a start at 0 K.
    EXPECT_THROW(ReactionTable(r, 0, 100, 10), Error);
    EXPECT_EQ(WinToUtf8(RecalculateReaction(W("CaCO3[к] = CaO[к] + CO2"), "0", '.', list).Error),
        "Температура должна быть выше абсолютного нуля");
    auto hot = std::make_unique<GasSubstance>();
    hot->Name = W("C2O4_0");
    hot->Comp = { C, 2, O, 4, 0, 0, 0, 0, 0, 0, kStateGas, 0 };
    hot->PolyCount = 1;
    // This gas is known only from 4000 to 5000 K, above the 3000 K end of the other substances.
    hot->Poly(1) = ConstantCpPoly(4000, 5000, 60, 298.15, 0, 300);
    list.Add(std::move(hot));
    // 1/2 C2O4 carries one C and two O, so the decomposition still balances.
    const Reaction apart = Parse("CaCO3[к] = CaO[к] + 1/2C2O4");
    // MinT 4000 is above MaxT 3000, which means there is no common interval and no equilibrium
    // temperature.
    EXPECT_GT(apart.MinT(), apart.MaxT());
    EXPECT_TRUE(EquilibriumTemperatures(apart).empty());
    EXPECT_EQ(WinToUtf8(RecalculateReaction(W("CaCO3[к] = CaO[к] + 1/2C2O4"), "300", '.', list).Equilibrium),
        "Общего интервала температур у веществ реакции нет");
}

TEST_F(ReactionTest, OutsideAPolynomialTheTermIsFlagged)
{
    const Reaction r = Parse("CaCO3[к] = CaO[к] + CO2");
    // The limits come from the common interval of the three 250…3000 K polynomials.
    EXPECT_DOUBLE_EQ(r.MinT(), 250);
    EXPECT_DOUBLE_EQ(r.MaxT(), 3000);
    const ReactionValues in = r.At(1000), out = r.At(3500);
    EXPECT_TRUE(in.InRange);
    EXPECT_FALSE(out.InRange);
    // TermInRange has one flag per term in term order, and 3500 K lies outside all three.
    EXPECT_EQ(out.TermInRange, (std::vector<bool> { false, false, false }));
    // At throws MathError at 0 K, where Ф and ln K would divide by zero.
    EXPECT_THROW(r.At(0), MathError);
}

// The end is included when it lies on a step, despite rounding error. 200…300 by 0.3 gives 334
// rows ending at 200 + 333·0.3 = 299.9, because 300 does not lie on a step.
TEST_F(ReactionTest, TableRowsAndTheirLimits)
{
    const Reaction r = Parse("CO + H2O = CO2 + H2");
    // Every temperature of the range, the end included, though (to − from)/step falls a hair
    // below the whole number in doubles (300.1…300.7 by 0.1: 5.999999999999659).
    const struct {
        double from, to, step;
        std::size_t rows;
        double last;
    } ranges[] = { { 300.1, 300.7, 0.1, 7, 300.7 }, { 0.1, 0.7, 0.1, 7, 0.7 }, { 300, 301, 0.1, 11, 301 },
        { 200, 300, 0.3, 334, 299.9 }, { 500, 500, 1, 1, 500 } };
    for (const auto& c : ranges) {
        // Each row is optional, so its presence is checked before T is read.
        const auto table = ReactionTable(r, c.from, c.to, c.step);
        ASSERT_EQ(table.size(), c.rows) << c.from << ".." << c.to;
        ASSERT_TRUE(table.back()) << c.from << ".." << c.to;
        EXPECT_NEAR(table.back()->T, c.last, 1e-9) << c.from << ".." << c.to;
    }
    // 300…1300 by 0.1 gives 10001 rows, and row 5000 is at 300 + 500 = 800 K.
    const auto rows = ReactionTable(r, 300, 1300, 0.1);
    ASSERT_EQ(rows.size(), 10001u);
    ASSERT_TRUE(rows.back());
    EXPECT_NEAR(rows.back()->T, 1300, 1e-9);
    EXPECT_NEAR(static_cast<double>(rows[5000]->G), static_cast<double>(r.At(800).G), 1e-6);
    // Tables refuse an end below the start and a zero step.
    EXPECT_THROW(ReactionTable(r, 300, 200, 1), Error);
    EXPECT_THROW(ReactionTable(r, 300, 400, 0), Error);
    EXPECT_THROW(ReactionTable(r, 0, 1e7, 1), Error);
}

// FormulaHtml puts digit runs in <sub>, turns square brackets into round ones, drops the "_N"
// suffix, and escapes "<".
TEST(ReactionModel, FormulaMarkup)
{
    const std::pair<const char*, const char*> cases[] = {
        { "H2O_1", "H<sub>2</sub>O" },
        { "CaCO3[к]_1", "CaCO<sub>3</sub>(к)" },
        { "Fe[CO]5_1", "Fe(CO)<sub>5</sub>" },
        { "C10H8[naphthale]_1", "C<sub>10</sub>H<sub>8</sub>(naphthale)" },
        { "A<B_0", "A&lt;B" },
    };
    for (const auto& [name, html] : cases)
        EXPECT_EQ(WinToUtf8(FormulaHtml(W(name))), html) << name;
}

// The window outcome reads the temperature with the given decimal separator, and all numbers it
// shows use that separator too.
TEST_F(ReactionTest, WindowOutcomeOfEquationAndTemperature)
{
    const char sep = ',';
    // A blank equation leaves Parsed false and gives no error message.
    ReactionOutcome o = RecalculateReaction(W("  "), "298,15", sep, list);
    EXPECT_FALSE(o.Parsed);
    EXPECT_EQ(o.Error, "") << "an empty field is no fault";

    o = RecalculateReaction(W("CaCO3[к] = CaO[к] + CO2_1"), "298,15", sep, list);
    ASSERT_TRUE(o.Parsed);
    EXPECT_EQ(WinToUtf8(o.EquationHtml), "CaCO<sub>3</sub>(к) = CaO(к) + CO<sub>2</sub>");
    // ΔH is constant for this reaction, so it prints 178500 at any temperature.
    EXPECT_EQ(WinToUtf8(o.H), "178500");
    EXPECT_EQ(WinToUtf8(o.Equilibrium), "K = 1 при T = 1117,02 K");
    EXPECT_FALSE(o.OutOfRange);

    o = RecalculateReaction(W("CaCO3[к] = CaO[к] + CO2_1"), "4000", sep, list);
    // 4000 K is beyond all three polynomials, and OutOfRangeTerms names each of them.
    EXPECT_TRUE(o.OutOfRange);
    EXPECT_EQ(WinToUtf8(o.OutOfRangeTerms), "CaCO3[к]_1, CaO[к]_1, CO2_1");

    o = RecalculateReaction(W("CaCO3[к] = CaO[к] + CO2_1"), "x", sep, list);
    EXPECT_EQ(WinToUtf8(o.Error), "Величина температуры указана неверно");
    EXPECT_EQ(o.H, "");
    o = RecalculateReaction(W("CaCO3[к] = CaO[к] + CO2_1"), "0", sep, list);
    EXPECT_NE(o.Error, "") << "no function has a value at 0 K";

    o = RecalculateReaction(W("H2 + 1/2O2 = H2O"), "298,15", sep, list);
    EXPECT_EQ(WinToUtf8(o.Equilibrium), "K = 1 не достигается в интервале 250,00…3000,00 K");

    o = RecalculateReaction(W("H2 + Q = H2O"), "298,15", sep, list);
    EXPECT_FALSE(o.Parsed);
    // ErrorPosition carries the parser's caret, which is 6 here, at "Q".
    EXPECT_EQ(o.ErrorPosition, 6);

    // In Celsius the typed 25 means 298.15 K, and the equilibrium at 1117.02 K shows as 1117.02 −
    // 273.15 = 843.87 °C.
    SetCelsius();
    o = RecalculateReaction(W("CaCO3[к] = CaO[к] + CO2_1"), "25", sep, list);
    EXPECT_EQ(WinToUtf8(o.H), "178500");
    EXPECT_EQ(WinToUtf8(o.Equilibrium), "K = 1 при T = 843,87 °C");
    SetKelvin();
}

// In Celsius, 0…3000 by 1000 gives four rows. The first column is in the shown unit, while the
// values are computed at kelvins; for example, 1000 °C is 1273.15 K.
TEST_F(ReactionTest, WindowTableRowsInTheShownUnit)
{
    const Reaction r = Parse("CaCO3[к] = CaO[к] + CO2");
    SetCelsius();
    std::vector<bool> marked;
    // The optional out vector receives one out-of-range flag per row.
    const auto rows = ReactionTableRows(r, 0, 3000, 1000, ',', &marked);
    // Kelvins are restored before any ASSERT can end the test early.
    SetKelvin();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1][0], "1000,00");
    EXPECT_EQ(rows[1][4], RealToStrG(7, r.At(1273.15).G, ','));
    EXPECT_EQ(rows[1][6], RealToStrG(7, *r.At(1273.15).K, ','));
    EXPECT_EQ(marked, (std::vector<bool> { false, false, false, true })); // 3273.15 K is beyond 3000 K
    // The line name wraps the printed equation in the function's name.
    EXPECT_EQ(WinToUtf8(ReactionLineName(r, ReactionFunction::LgK)), "lgK(CaCO3[к]_1 = CaO[к]_1 + CO2_0)");
}
