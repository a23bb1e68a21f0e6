/*
 * Implements the keypad of the numeric fields as pure string transforms. KeypadParse is the single
 * reader of field text, used by ClassifyField for colouring, by Keys for enabling buttons, and by
 * KeypadState for arithmetic. KeypadState keeps a two-operand calculation: Operator stores the
 * field's number in Accumulator and remembers the operator, Digit then starts a fresh entry, and
 * Equals combines Accumulator with the field and writes either the result or the error's message
 * back as the text. Floating-point failures go through Checked and Divide, so they surface as
 * MathError and never as NaN or infinity.
 */
#include "tools/keypad_model.h"

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"

#include <charconv>
#include <cmath>

namespace termika {
namespace {

    bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    [[noreturn]] void NotANumber() { throw Error(W("Ошибка")); }

    // The result of an operation, checked as the platform's floating-point unit would trap.
    long double Checked(long double v)
    {
        // NaN is reported as an invalid operation and either infinity as overflow, so an
        // overflowing product ends up as an error message in the field rather than as a number.
        if (std::isnan(v))
            throw MathError(kFloatInvalid);
        if (std::isinf(v))
            throw MathError(kFloatOverflow);
        return v;
    }

    long double Divide(long double a, long double b)
    {
        // Zero over zero counts as invalid and any other number over zero as division by zero: 0/0
        // gives kFloatInvalid, 5/0 gives kFloatDivByZero.
        if (b == 0)
            throw MathError(a == 0 ? kFloatInvalid : kFloatDivByZero);
        return Checked(a / b);
    }

} // namespace

long double KeypadParse(const std::string& text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t mantissa = i;
    bool digits = false, point = false;
    // Digits and at most one separator may come in any order, so "5.", ".5" and "1,2" all pass. A
    // second separator ends the mantissa, and "1.2.3" then fails the trailing-text check.
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i]))
            digits = true;
        else if ((text[i] == ',' || text[i] == '.') && !point)
            point = true;
        else
            break;
    }
    if (!digits)
        NotANumber();
    // The exponent needs at least one digit, so "1E" and "1E+" throw. Keys still allows the sign
    // key after a trailing E for this reason.
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        if (i == start)
            NotANumber();
    }
    if (i != text.size())
        NotANumber();
    // from_chars takes no leading "+" and reads the point whatever the C locale says.
    std::string canon = text.substr(mantissa);
    for (char& c : canon)
        if (c == ',')
            c = '.';
    long double value = 0;
    const auto res = std::from_chars(canon.data(), canon.data() + canon.size(), value);
    // Out of range covers both overflow and underflow, and canon has no leading sign, so a "-"
    // after the E marks underflow: "1E-99999" reads as 0, while "1E99999" throws.
    if (res.ec == std::errc::result_out_of_range) {
        const auto e = canon.find_first_of("Ee");
        if (e == std::string::npos || canon.find('-', e) == std::string::npos)
            NotANumber(); // beyond the extended range
        value = 0; // underflow
    } else if (res.ec != std::errc() || res.ptr != canon.data() + canon.size()) {
        NotANumber();
    }
    // The sign is taken from the original text because canon starts after it. text[0] exists here
    // because a digit was found.
    return text[0] == '-' ? -value : value;
}

FieldColour ClassifyField(const std::string& text, const std::function<bool(long double)>& validator)
{
    long double x;
    try {
        x = KeypadParse(text);
    } catch (const Error&) {
        return FieldColour::Invalid;
    }
    // Without a validator, every number that parses is Normal.
    return validator && !validator(x) ? FieldColour::Refused : FieldColour::Normal;
}

std::optional<char> FilterTypedKey(char key, char separator)
{
    if (key == ' ')
        return std::nullopt;
    // The keypad types the locale's separator, so a typed point becomes that separator. A comma
    // passes unchanged, and KeypadParse accepts both.
    return key == '.' ? separator : key;
}

std::string KeypadState::Digit(const std::string& text, char key)
{
    std::string out = text;
    // After an operator or "=", a digit replaces the field: "12", "+", "3" shows "3", not "123".
    if (NewEntry) {
        NewEntry = false;
        out.clear();
    }
    out += key;
    return out;
}

std::string KeypadState::Operator(const std::string& text, char op, char separator)
{
    std::string out = text;
    // Chained operators finish the earlier operation first: "2" "+" "3" "*" evaluates 2+3, shows
    // 5, and makes 5 the first operand of "*".
    if (PendingOp != ' ') {
        out = Equals(out, separator);
        if (failed_)
            return out; // the error stays in the field and no operation starts on a stale operand
    }
    NewEntry = true;
    try {
        // When the text is no number, nothing is left pending. NewEntry is already true, so the
        // next digit still replaces the text.
        Accumulator = KeypadParse(out);
    } catch (const Error&) {
        PendingOp = ' '; // nothing to go on with
        return out;
    }
    PendingOp = op;
    return out;
}

std::string KeypadState::Equals(const std::string& text, char separator)
{
    std::string out;
    failed_ = false;
    try {
        const long double x = KeypadParse(text);
        // Accumulator is the first operand and x the field, so "-" and "/" keep that order: 10 "-"
        // 3 "=" gives 7.
        switch (PendingOp) {
        case '+':
            Accumulator = Checked(x + Accumulator);
            break;
        case '*':
            Accumulator = Checked(x * Accumulator);
            break;
        case '-':
            Accumulator = Checked(Accumulator - x);
            break;
        case '/':
            // NewEntry still true means no digit was typed after "/": "4" "/" "=" gives 1/4 =
            // 0.25, not 4/4.
            Accumulator = NewEntry ? Divide(1, x) : Divide(Accumulator, x);
            break;
        default:
            Accumulator = x; // nothing pending: the number itself
            break;
        }
        out = RealToStrG(7, Accumulator, separator);
    } catch (const Error& e) {
        // The message replaces the text, and failed_ records this so that Operator can stop.
        out = e.what();
        failed_ = true;
    }
    NewEntry = true;
    PendingOp = ' ';
    return out;
}

std::string KeypadState::Clear()
{
    // Accumulator is left as it is. With nothing pending, the next Operator or Equals overwrites
    // it before it is used.
    PendingOp = ' ';
    NewEntry = true;
    return "0";
}

std::string KeypadState::Backspace(const std::string& text)
{
    // The next digit appends to the shortened text instead of replacing it.
    NewEntry = false;
    return text.empty() ? text : text.substr(0, text.size() - 1);
}

std::string KeypadState::ToggleSign(const std::string& text)
{
    // After an operator or "=", the sign key begins a new entry "-". KeypadParse rejects it until
    // a digit follows.
    if (NewEntry) {
        NewEntry = false;
        return "-";
    }
    std::string out = text;
    auto e = out.find('E');
    if (e == std::string::npos)
        e = out.find('e');
    // The sign goes right after the E, else at the front: "1,5E3" becomes "1,5E-3" and back again,
    // and "-2" becomes "2".
    const std::size_t place = e == std::string::npos ? 0 : e + 1;
    if (place < out.size() && out[place] == '-')
        out.erase(place, 1);
    else
        out.insert(place, 1, '-');
    return out;
}

KeypadKeys KeypadState::Keys(const std::string& text) const
{
    bool parses = true;
    try {
        KeypadParse(text);
    } catch (const Error&) {
        parses = false;
    }
    const bool exponent = text.find_first_of("Ee") != std::string::npos;
    KeypadKeys k;
    // A separator is allowed only while the text has neither a separator nor an exponent, so the
    // exponent stays an integer.
    k.Separator = text.find_first_of(",.Ee") == std::string::npos;
    k.Exponent = !text.empty() && !exponent && !NewEntry;
    k.Operators = parses;
    k.Equals = parses && PendingOp != ' ';
    k.Backspace = !text.empty();
    k.Sign = parses || (!text.empty() && (text.back() == 'E' || text.back() == 'e'));
    return k;
}

} // namespace termika
