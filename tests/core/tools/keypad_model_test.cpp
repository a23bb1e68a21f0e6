#include "tools/keypad_model.h"

#include "foundation/codepage.h"
#include "foundation/errors.h"

#include <gtest/gtest.h>

using namespace termika;

namespace {

// Presses keypad keys on a field: digits, ',' and 'E' append, "+-*/" operate, '=' '<' 'C', and
// '~' for "/-/". Returns the field's text; a comma is the decimal separator.
std::string Press(KeypadState& k, std::string text, const std::string& keys)
{
    for (char c : keys) {
        switch (c) {
        case '+':
        case '-':
        case '*':
        case '/':
            text = k.Operator(text, c, ',');
            break;
        case '=':
            text = k.Equals(text, ',');
            break;
        case 'C':
            text = k.Clear();
            break;
        case '<':
            text = k.Backspace(text);
            break;
        case '~':
            text = k.ToggleSign(text);
            break;
        default:
            text = k.Digit(text, c);
        }
    }
    return text;
}

} // namespace

TEST(KeypadParse, NumbersInEitherNotation)
{
    const struct {
        const char* text;
        long double value;
    } good[] = { { "2,5", 2.5L }, { "2.5", 2.5L }, { "-3", -3 }, { "+4", 4 }, { "1E5", 1e5L }, { "1e-3", 1e-3L },
        { ",5", 0.5L }, { "5.", 5 }, { "0", 0 }, { "12345678901234567890", 12345678901234567890.0L },
        { "1E4000", 1e4000L }, { "1E-5000", 0 } };
    for (const auto& c : good)
        EXPECT_EQ(KeypadParse(c.text), c.value) << c.text;
    for (const char* bad : { "", "abc", "E5", ".", ",", "1E", "1E+", "1,2,3", "1 ", " 1", "--1", "1E5000", "1-",
             "0x10", "inf", "nan" }) {
        try {
            KeypadParse(bad);
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            EXPECT_EQ(WinToUtf8(e.what()), "Ошибка") << bad;
        }
    }
}

TEST(KeypadField, ColourAndTypedKeys)
{
    const auto positive = [](long double x) { return x > 0; };
    EXPECT_EQ(ClassifyField("2,5", positive), FieldColour::Normal);
    EXPECT_EQ(ClassifyField("2.5", nullptr), FieldColour::Normal);
    EXPECT_EQ(ClassifyField("0", positive), FieldColour::Refused);
    EXPECT_EQ(ClassifyField("-3", positive), FieldColour::Refused);
    EXPECT_EQ(ClassifyField("-3", nullptr), FieldColour::Normal);
    EXPECT_EQ(ClassifyField("abc", positive), FieldColour::Invalid);
    EXPECT_EQ(ClassifyField("", nullptr), FieldColour::Invalid);
    EXPECT_EQ(FilterTypedKey(' ', ','), std::nullopt);
    EXPECT_EQ(FilterTypedKey('.', ','), ',');
    EXPECT_EQ(FilterTypedKey('.', '.'), '.');
    EXPECT_EQ(FilterTypedKey('7', ','), '7');
    EXPECT_EQ(FilterTypedKey(',', '.'), ',');
}

TEST(KeypadKeysPressed, Sequences)
{
    const struct {
        const char* start; // the field's text before the first key
        const char* keys;
        const char* field;
    } cases[] = {
        { "", "C6*7=", "42" },
        { "", "C5/=", "0,2" }, // no second number: the reciprocal
        { "", "C8/2=", "4" },
        { "", "C1-4=", "-3" },
        { "", "C2,5*2=", "5" },
        { "", "C2+3*4=", "20" }, // a pending operation is finished by the next operator
        { "", "C1/3=", "0,3333333" },
        { "", "C1/0=", "Floating point division by zero" },
        { "", "C0/0=", "Invalid floating point operation" },
        { "", "C0/=", "Floating point division by zero" },
        { "", "C1E4000*1E4000=", "Floating point overflow" },
        { "", "C1/0=3", "3" }, // after an error the next digit starts a new entry
        { "", "C5/0*3=", "3" }, // a failed chain starts no operation on the stale operand 5
        { "", "C1E5~", "1E-5" },
        { "", "C1E5~~", "1E5" },
        { "12", "~", "-12" },
        { "-12", "~", "12" },
        { "", "C~5", "-5" },
        { "", "C", "0" },
        { "", "C12<", "1" },
        { "", "C1<<", "" },
        { "", "C6*7=<5", "45" }, // "<" edits the result, and the next digit goes on from it
        { "300", "5", "3005" }, // a field typed by hand goes on
        { "", "C9=", "9" },
    };
    for (const auto& c : cases) {
        KeypadState k;
        EXPECT_EQ(Press(k, c.start, c.keys), c.field) << c.start << " | " << c.keys;
    }
}

TEST(KeypadKeysPressed, ErrorsLeaveNothingPending)
{
    KeypadState k;
    const std::string text = Press(k, "", "C1/0=");
    EXPECT_EQ(k.PendingOp, ' ');
    EXPECT_TRUE(k.NewEntry);
    EXPECT_FALSE(k.Keys(text).Operators); // the message is no number
    EXPECT_FALSE(k.Keys(text).Equals);
}

TEST(KeypadKeysPressed, WhichKeysAreEnabled)
{
    // Separator, Exponent, Operators, Equals, Backspace, Sign.
    const struct {
        const char* keys; // pressed after "C"
        KeypadKeys enabled;
    } cases[] = {
        { "", { true, false, true, false, true, true } }, // "0" as a new entry
        { "12", { true, true, true, false, true, true } },
        { "1,5", { false, true, true, false, true, true } },
        { "1E", { false, false, false, false, true, true } },
        { "1E5", { false, false, true, false, true, true } },
        { "2+", { true, false, true, true, true, true } }, // "2" still shown, a new entry pending
        { "2+3", { true, true, true, true, true, true } },
        { "<", { true, false, false, false, false, false } },
    };
    for (const auto& c : cases) {
        KeypadState k;
        const std::string text = Press(k, "", std::string("C") + c.keys);
        EXPECT_EQ(k.Keys(text), c.enabled) << c.keys << " -> " << text;
    }
    // "/-/" on a text ending in E, which is no number yet.
    KeypadState k;
    EXPECT_TRUE(k.Keys("1e").Sign);
    EXPECT_FALSE(k.Keys("abc").Sign);
}
