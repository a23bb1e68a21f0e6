/*
 * Tests number parsing and formatting, formula and exponent markup, text helpers, a
 * subtraction-based greatest common divisor and a secant root finder. Failures are raised as
 * MathError with fixed messages that the tests compare exactly, so changing a message breaks them.
 * Number output takes the decimal separator as an argument and writes exponents as a capital E,
 * with no plus sign and no leading zeros.
 */
#include "foundation/numtext.h"

#include "foundation/codepage.h"
#include "foundation/errors.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace termika;

TEST(StrToReal, AcceptsTheGrammarWithCommaOrPoint)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        { "1,5", 1.5 },
        { "1.5", 1.5 },
        { "-2,5E-3", -0.0025 },
        { " 7", 7 },
        { "   +3", 3 },
        { ".", 0 },
        { ".5", 0.5 },
        { "5.", 5 },
        { "E5", 0 },
        { "-.25", -0.25 },
        { "1e+2", 100 },
        { "12345678901234567890", 12345678901234567890.0 },
        { "1e-400", 0 }, // underflows quietly to zero
        { "1,7976931348623157e308", 1.7976931348623157e308 },
    };
    // Equality is exact, so each text must give the same double as the compiler gives for the
    // literal. Leading spaces are skipped, and a lone "." or "E5" gives 0 because the mantissa
    // digits are optional.
    for (const auto& c : cases)
        EXPECT_EQ(StrToReal(c.text), c.value) << c.text;
}

TEST(StrToReal, RefusesEverythingElse)
{
    // A tab or a trailing space is refused, as is a second separator in "1,2.3". "1e400" and
    // "-1e309" overflow a double and are refused, unlike "1e-400", which underflows to 0.
    for (const char* text : { "7 ", "", "   ", "+", "-", "1,2.3", "1,000.5", "1e", "1e+", "--1", "1x", "0x10", "inf",
             "nan", "1 000", "\t7", "1e400", "-1e309" }) {
        try {
            StrToReal(text);
            FAIL() << "accepted: '" << text << "'";
        } catch (const MathError& e) {
            // Every refusal carries the same message, whatever the fault.
            EXPECT_STREQ(e.what(), "Float point number error") << text;
        }
    }
}

TEST(NumberFormats, GeneralFormat)
{
    const struct {
        int precision;
        long double value;
        const char* text;
    } cases[] = {
        { 3, 18.015L, "18" },
        { 4, 0.00001L, "1E-5" },
        { 4, 0.0001L, "0,0001" },
        { 2, 241826, "2,4E5" },
        { 1, 241826, "2,4E5" }, // precision 1 acts as 2
        { 4, 0, "0" },
        { 4, -241.826L, "-241,8" },
        { 4, 188.83L, "188,8" },
        { 4, 1234.5L, "1235" }, // halves round up
        { 4, 12345, "1,235E4" }, // more digits than the precision
        { 4, 9999.7L, "1E4" },
        { 15, 1e15L, "1E15" },
        { 15, 1e14L, "100000000000000" },
        { 4, -0.000123456L, "-0,0001235" },
        { 4, 0.5L, "0,5" },
        { 30, 1.0L / 3, "0,333333333333333333" }, // precision above 18 acts as 18
        { 4, INFINITY, "INF" },
        { 4, -INFINITY, "-INF" },
    };
    // Precision counts significant digits. The E form is used once the exponent is below -4 or
    // reaches the precision: 0.00001 gives 1E-5 while 0.0001 stays fixed, and 12345 at 4 gives
    // 1,235E4. 9999.7 rounds to 10000, which has five digits, so it becomes 1E4 with trailing
    // zeros dropped.
    for (const auto& c : cases)
        EXPECT_EQ(RealToStrG(c.precision, c.value, ','), c.text) << c.precision << " " << static_cast<double>(c.value);
    // RealToStrG18 prints up to 18 significant digits. 2^-20 is exact in 14 digits and stops
    // there, while 0.1 shows its binary error in the last digits.
    EXPECT_EQ(RealToStrG18(std::ldexp(1.0, -20), ','), "9,5367431640625E-7");
    EXPECT_EQ(RealToStrG18(0.1, '.'), "0.100000000000000006");
    EXPECT_EQ(RealToStrG(4, 18.015L, '.'), "18.02");
}

TEST(NumberFormats, FixedFormat)
{
    EXPECT_EQ(RealToStrF1(298.16, ','), "298,2");
    EXPECT_EQ(RealToStrF1(298.15, ','), "298,1"); // 298.15 is stored a little below
    EXPECT_EQ(RealToStrF3(1.5, ','), "1,500");
    // Beyond a limit the fixed formats fall back to the general form, as 1e20 does.
    EXPECT_EQ(RealToStrF1(1e20, ','), "1E20");
    EXPECT_EQ(RealToStrF1(0, ','), "0,0");
    EXPECT_EQ(RealToStrF1(-0.01, ','), "0,0"); // no minus before a zero
    EXPECT_EQ(RealToStrF1(-3.25, ','), "-3,3");
    EXPECT_EQ(RealToStrF3(0.0004, ','), "0,000");
    EXPECT_EQ(RealToStrF3(0.0005, ','), "0,001");
    // Rounding can carry into a new integer digit: 9.96 gives 10,0.
    EXPECT_EQ(RealToStrF1(9.96, ','), "10,0");
    EXPECT_EQ(RealToStrF3(2.605f, '.'), "2.605");
    EXPECT_EQ(RealToStrF1(572.4f, '.'), "572.4");
    // Precision 10: digits beyond it are rounded away, more integer digits fall back to general.
    EXPECT_EQ(RealToStrF2(123456789.987, ','), "123456790,00");
    // 11 integer digits exceed the precision of 10, so the general form is used: 1,234567890
    // rounded to 10 digits, with the trailing zero dropped.
    EXPECT_EQ(RealToStrF2(12345678901.0, ','), "1,23456789E10");
    // 9999999999.999 rounds at 10 digits to 10000000000, which has 11 digits, so it falls back to
    // 1E10.
    EXPECT_EQ(RealToStrF2(9999999999.999, ','), "1E10");
    // Fixed form keeps trailing zeros to the places asked, unlike the general form.
    EXPECT_EQ(RealToStrF2(1234.5, '.'), "1234.50");
}

TEST(Markup, FormulaToMarkup)
{
    // A digit after a letter becomes a lowered blue count; after the underscore it is blue but not
    // lowered.
    EXPECT_EQ(FormulaToMarkup("H2O_1"), "H<SUB><FONT color=\"clblue\">2</SUB></FONT>O_<FONT color=\"clblue\">1</FONT>");
    EXPECT_EQ(FormulaToMarkup("Al2O3"),
        "Al<SUB><FONT color=\"clblue\">2</SUB></FONT>O<SUB><FONT color=\"clblue\">3</SUB></FONT>");
    // After the multiplication mark (code 164) the multiplier is blue but not lowered; the atom
    // count after it is lowered again.
    EXPECT_EQ(FormulaToMarkup("CuSO4\xA4" "5H2O"),
        "CuSO<SUB><FONT color=\"clblue\">4</SUB></FONT>\xA4<FONT color=\"clblue\">5</FONT>H<SUB><FONT "
        "color=\"clblue\">2</SUB></FONT>O");
    // Spaces are dropped, so the count attaches to the joined letters "Na".
    EXPECT_EQ(FormulaToMarkup("N a 12"), "Na<SUB><FONT color=\"clblue\">12</SUB></FONT>");
    EXPECT_EQ(FormulaToMarkup(""), "");
}

TEST(Markup, ExponentToMarkup)
{
    // The mantissa keeps its comma and the exponent goes into a raised red tag; text with no E
    // comes back unchanged.
    EXPECT_EQ(ExponentToMarkup("1,5E20"), "1,5x10<SUP><FONT height=\"7\" color=\"clred\">20</FONT></SUP>");
    EXPECT_EQ(ExponentToMarkup("2E-7"), "2x10<SUP><FONT height=\"7\" color=\"clred\">-7</FONT></SUP>");
    EXPECT_EQ(ExponentToMarkup("298,2"), "298,2");
}

TEST(TextServices, UpperCutTrim)
{
    // Only Latin letters change case; the Cyrillic ж stays lower case.
    EXPECT_EQ(UpperText(W("h2o_1.cp Ф ж")), W("H2O_1.CP Ф ж"));
    // The text before '[' is kept. A string that begins with '(' gives empty, yet the parenthesis
    // inside Fe(CO)5 survives.
    EXPECT_EQ(CutQualifier(W("H2O[ж]_1")), "H2O");
    EXPECT_EQ(CutQualifier("(abc"), "");
    EXPECT_EQ(CutQualifier("NaCl"), "NaCl");
    EXPECT_EQ(CutQualifier("Fe(CO)5[k]_1"), "Fe(CO)5");
    EXPECT_EQ(TrimText("    "), "");
    // The explicit length keeps the embedded NUL, which is trimmed along with the tab, newlines
    // and carriage return.
    EXPECT_EQ(TrimText(std::string("\t\n x y \0\r", 10)), "x y");
    EXPECT_EQ(TrimText(W("Водород    ")), W("Водород"));
}

TEST(SubtractGcd, GreatestCommonDivisor)
{
    const struct {
        int32_t a, b, gcd;
    } cases[] = { { 12, 8, 4 }, { 0, 5, 5 }, { 5, 0, 5 }, { 6, 6, 6 }, { 0, 0, 0 }, { 17, 5, 1 }, { -4, 6, 2 },
        { 2147483647, 1, 1 }, { -6, -6, 6 }, { -5, 0, 5 }, { 0, -7, 7 } };
    // Signs do not carry into the result: -4 and 6 give 2, -6 and -6 give 6, and 0 with 0 gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(SubtractGcd(c.a, c.b), c.gcd) << c.a << ", " << c.b;
}

TEST(SubtractGcd, FollowsTheSubtractionSequence)
{
    // The sequence itself, step by step in 64 bits: (a, b) := (b, |a − b|) until a = b.
    const auto literal = [](int64_t a, int64_t b) {
        do {
            const int64_t d = a - b;
            a = b;
            b = d < 0 ? -d : d;
        } while (a != b);
        return a;
    };
    for (int32_t a = -40; a <= 40; ++a)
        for (int32_t b = -40; b <= 40; ++b)
            ASSERT_EQ(SubtractGcd(a, b), literal(a, b)) << a << ", " << b;
}

TEST(SubtractGcd, OverflowFails)
{
    // Each pair needs a difference outside int32: INT32_MIN − 1, 2147483647 + 1 and 0 − INT32_MIN.
    // INT32_MIN with itself first gives (INT32_MIN, 0), whose next |a − b| cannot be held.
    for (auto [a, b] : { std::pair { INT32_MIN, 1 }, std::pair { 2147483647, -1 }, std::pair { 0, INT32_MIN }, std::pair { INT32_MIN, INT32_MIN } }) {
        try {
            SubtractGcd(a, b);
            FAIL() << a << ", " << b;
        } catch (const MathError& e) {
            EXPECT_STREQ(e.what(), "Integer overflow");
        }
    }
}

TEST(SecantRoot, FindsARootAndPassesDoubles)
{
    int calls = 0;
    const long double root = SecantRoot(
        [&](double x) -> long double {
            ++calls;
            EXPECT_EQ(static_cast<double>(static_cast<long double>(x)), x);
            return static_cast<long double>(x) * x - 2;
        },
        1e-12L, 2, 1);
    EXPECT_NEAR(static_cast<double>(root), std::sqrt(2.0), 1e-12);
    // The call count bounds the work: fewer than 20 evaluations to reach the tolerance.
    EXPECT_LT(calls, 20);
}

TEST(SecantRoot, EqualValuesAndNonConvergenceFail)
{
    try {
        // A constant function has equal values at both points, so the secant step divides by zero.
        SecantRoot([](double) -> long double { return 1; }, 1e-9L, 2, 1);
        FAIL();
    } catch (const MathError& e) {
        EXPECT_STREQ(e.what(), "Floating point division by zero");
    }
    // The secant steps on a cube root grow without end: the bound stops them.
    try {
        // The last argument is the step limit of 50, which the message repeats.
        SecantRoot([](double x) -> long double { return std::cbrt(static_cast<long double>(x)); }, 1e-15L, 2, 1, 50);
        FAIL();
    } catch (const MathError& e) {
        EXPECT_EQ(WinToUtf8(e.what()), "Метод секущих не сошёлся за 50 шагов");
    }
}
