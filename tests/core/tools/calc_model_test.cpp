/*
 * Tests the calculator model. CalcRecalculate compiles an expression text and evaluates it at a
 * temperature text using the given decimal separator. It returns the shown value, an out-of-range
 * flag, the warnings and whether the result may be sent. ErrorCaret gives the position where a
 * text set on an Expr goes wrong. Expressions name substances from a one-gas list built once. The
 * fixture resets the temperature unit to kelvin after every test, because SetCelsius changes
 * global state that later tests would read.
 */
#include "tools/calc_model.h"

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/units.h"

#include <gtest/gtest.h>

using namespace termika;
using namespace termika::testing;

namespace {

// Built on first use and reused: gas A_1 has a constant Cp of 30 over 300–1000 K. A_1.Cp therefore
// reads 30 at any temperature, including 1500 K where it is flagged as out of range.
const SubstanceList& List()
{
    static SubstanceList list;
    if (list.Count() == 0) {
        auto gas = std::make_unique<GasSubstance>();
        gas->Name = "A_1";
        gas->PolyCount = 1;
        gas->Poly(1) = ConstantCpPoly(300, 1000, 30, 300, 0, 200);
        list.Add(std::move(gas));
    }
    return list;
}

struct CalcTest : ::testing::Test {
    void TearDown() override { SetKelvin(); }
};

} // namespace

TEST_F(CalcTest, LiveEvaluation)
{
    const struct {
        const char* text;
        const char* temperature;
        const char* value;
        bool blue;
        const char* warning; // "" for none
        bool canSend;
    } cases[] = {
        { "2+", "298,15", "", false, "Нет баланса скобок либо незавершенная строка", false },
        { "2+3", "298,15", "5", false, "", true },
        { "2+3", "abc", "", false, "Величина температуры указана неверно", true }, // sending follows the compilation
        { "LN(0)", "298,15", "", false, "Попытка вычислить логарифм неположительного числа", true },
        { "A_1.Cp", "500", "30", false, "", true },
        { "A_1.Cp", "1500", "30", true, "", true }, // above the last polynomial: blue
        { "T", "-10", "-10", false, "", true }, // below 0 K is no error here
        { "", "298,15", "", false, "", false }, // an empty text is not evaluated
        { "B_1.Cp", "300", "", false, "Неизвестное вещество", false },
    };
    // A fresh Expr per case, so no compiled text carries over.
    for (const auto& c : cases) {
        Expr e(List());
        const CalcOutcome o = CalcRecalculate(e, W(c.text), W(c.temperature), ',');
        EXPECT_EQ(o.Value, c.value) << c.text << " @ " << c.temperature;
        EXPECT_EQ(o.OutOfRange, c.blue) << c.text;
        EXPECT_EQ(o.CanSend, c.canSend) << c.text;
        if (*c.warning) {
            ASSERT_EQ(o.Warnings.size(), 1u) << c.text;
            EXPECT_EQ(WinToUtf8(o.Warnings[0]), c.warning) << c.text;
        } else {
            EXPECT_TRUE(o.Warnings.empty()) << c.text << ": " << WinToUtf8(o.Warnings.front());
        }
    }
    // A text longer than the field takes is refused whole, never evaluated in part.
    std::string ones = "1";
    // Both texts exceed 255 characters, and the warning reports the actual length.
    while (ones.size() < 10001)
        ones += "+1";
    for (const std::string& text : { ones, std::string(255, '1') + "+" }) {
        Expr e(List());
        const CalcOutcome o = CalcRecalculate(e, text, "298,15", ',');
        EXPECT_EQ(o.Value, "");
        EXPECT_FALSE(o.CanSend);
        ASSERT_EQ(o.Warnings.size(), 1u);
        EXPECT_EQ(WinToUtf8(o.Warnings[0]), "Выражение длиннее 255 символов (" + std::to_string(text.size()) + ")");
    }
    // "1" and then 127 times "+1" make exactly 255 characters, summing to 128.
    std::string longest = "1";
    while (longest.size() < 255)
        longest += "+1";
    Expr e(List());
    EXPECT_EQ(CalcRecalculate(e, longest, "298,15", ',').Value, "128"); // the longest text is taken
}

TEST_F(CalcTest, TemperatureFollowsTheUnit)
{
    EXPECT_EQ(StandardTemperatureText(','), "298,15");
    SetCelsius();
    EXPECT_EQ(StandardTemperatureText(','), "25,00");
    Expr e(List());
    // 25 °C is converted to 298.15 K, shown with the point separator.
    EXPECT_EQ(CalcRecalculate(e, "T", "25", '.').Value, "298.15"); // typed in °C, evaluated in K
}

TEST_F(CalcTest, ErrorCaret)
{
    const struct {
        const char* text;
        int caret;
    } cases[] = { { "LN(2", 4 }, { "2+*3", 2 }, { "LN(0)", 5 }, { "A_1.Cp+", 6 }, { "H2X.Cp", 3 }, { "2+3", 3 } };
    for (const auto& c : cases) {
        Expr e(List());
        e.SetText(c.text);
        // The second argument is the text length; a text with no error, like "2+3", puts the caret
        // at that length.
        EXPECT_EQ(ErrorCaret(e, std::string(c.text).size()), c.caret) << c.text;
    }
}
