/*
 * Converts between real numbers and decimal text for a Windows-1251 interface, and holds small
 * text and numeric helpers. Output goes through Decimal: ToDecimal takes 18 significant digits and
 * a decimal exponent, and RoundDigits cuts them to the wanted count. General or RealToStrFixed
 * then lays them out with the caller's separator, and General switches to Scientific for large or
 * small exponents. Input goes through Canonical, which accepts a comma or a point and rewrites the
 * text for std::from_chars in StrToReal. The markup functions wrap digit runs and exponents in
 * grid tags, and SubtractGcd and SecantRoot throw MathError on overflow or a failed step.
 */
#include "foundation/numtext.h"

#include "foundation/codepage.h"
#include "foundation/errors.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <optional>
#include <cstdlib>
#include <numeric>

namespace termika {
namespace {

    constexpr const char* kFloatNumberError = "Float point number error";
    // Longest text UpperText returns; longer input is cut before any letter is converted.
    constexpr std::size_t kMaxText = 255;

    // A plain range test, so Windows-1251 letters, negative as char, are never digits.
    bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // A value as decimal digits: value = 0.D × 10^exp, D without leading zeros; empty D is zero.
    struct Decimal {
        // Taken from the sign bit, so -0.0 keeps its minus here even though its digits are empty.
        bool negative = false;
        std::string digits;
        // Power of ten for the 0.D form: 1234.5 gives digits "123450000000000000" and exp 4.
        int exp = 0;
    };

    // 18 significant digits, correctly rounded from the extended value.
    Decimal ToDecimal(long double v)
    {
        Decimal d;
        d.negative = std::signbit(v);
        // Zero of either sign leaves the digits empty, which every caller reads as zero.
        if (v == 0)
            return d;
        char buf[64];
        // A value a double holds exactly has the same digits as that double, found much faster.
        const long double magnitude = std::fabs(v);
        const auto narrow = static_cast<double>(magnitude);
        const auto res = static_cast<long double>(narrow) == magnitude
            ? std::to_chars(buf, buf + sizeof buf, narrow, std::chars_format::scientific, 17)
            : std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 17);
        // Scientific with 17 decimals, one digit before the point, so 18 significant digits:
        // 1234.5 gives "1.23450000000000000e+03".
        const std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
        const auto e = s.find('e');
        // Only the digits are kept and the point is dropped; trailing zeros stay until RoundDigits
        // removes them.
        for (char c : s.substr(0, e))
            if (IsDigit(c))
                d.digits += c;
        // The written exponent is for the d.ddd form, and adding 1 moves it to the 0.ddd form:
        // e+03 becomes exp 4.
        d.exp = std::atoi(std::string(s.substr(e + 1)).c_str()) + 1;
        return d;
    }

    // Keeps `keep` leading digits, rounding half up (keep may be 0 or negative), and drops
    // trailing zeros.
    void RoundDigits(Decimal& d, int keep)
    {
        // A negative count leaves no digit, so the value rounds to zero and exp is reset below.
        if (keep < 0)
            d.digits.clear();
        if (!d.digits.empty() && keep < static_cast<int>(d.digits.size())) {
            // Only the first dropped digit decides: "12345" with keep 3 sees '4' and becomes
            // "123".
            const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
            d.digits.resize(static_cast<std::size_t>(keep));
            if (up) {
                // The carry moves left through nines: "1995" with keep 3 becomes "199", then
                // "200", then "2" after trimming, with exp unchanged.
                int i = keep - 1;
                while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9')
                    d.digits[static_cast<std::size_t>(i--)] = '0';
                if (i >= 0) {
                    ++d.digits[static_cast<std::size_t>(i)];
                } else {
                    // Every kept digit was a nine, or keep was 0: "999" with keep 2 becomes "100"
                    // with exp one higher, so "1". With keep 0, 0.6 becomes digits "1" and exp 1,
                    // the value 1.
                    d.digits.insert(d.digits.begin(), '1');
                    ++d.exp;
                }
            }
        }
        while (!d.digits.empty() && d.digits.back() == '0')
            d.digits.pop_back();
        // Zero always has exp 0, so the layout code below treats it the same however it arose.
        if (d.digits.empty())
            d.exp = 0;
    }

    std::string NonFinite(long double v)
    {
        if (std::isnan(v))
            return "NAN";
        return v < 0 ? "-INF" : "INF";
    }

    // Needs at least one digit. 0.D×10^exp equals D0.D1…×10^(exp−1), so digits "123" with exp 5
    // give "1.23E4". A single digit gets no separator, as in "1E4".
    std::string Scientific(const Decimal& d, char sep)
    {
        std::string out = d.negative ? "-" : "";
        out += d.digits[0];
        if (d.digits.size() > 1) {
            out += sep;
            out.append(d.digits, 1);
        }
        out += 'E';
        out += std::to_string(d.exp - 1);
        return out;
    }

    std::string General(long double v, int precision, char sep)
    {
        if (!std::isfinite(v))
            return NonFinite(v);
        // Values outside 2..18 are pulled to the nearest end rather than rejected.
        precision = std::clamp(precision, 2, 18);
        Decimal d = ToDecimal(v);
        RoundDigits(d, precision);
        // A value that rounds to nothing, or a zero of either sign, prints as "0" without a sign.
        if (d.digits.empty())
            return "0";
        // 12345 at precision 3 rounds to "123" with exp 5 > 3 and gives "1.23E4". 0.00001 has exp
        // -4 and gives "1E-5".
        if (d.exp < -3 || d.exp > precision)
            return Scientific(d, sep);
        std::string out = d.negative ? "-" : "";
        const int n = static_cast<int>(d.digits.size());
        // Below 1: -exp zeros follow the separator, so digits "12" with exp -3 print "0.00012".
        if (d.exp <= 0) {
            out += '0';
            out += sep;
            out.append(static_cast<std::size_t>(-d.exp), '0');
            out += d.digits;
        } else {
            // The integer part is padded with zeros when the digits run out: "12" with exp 4
            // prints "1200" and no fraction.
            for (int i = 0; i < d.exp; ++i)
                out += i < n ? d.digits[static_cast<std::size_t>(i)] : '0';
            if (n > d.exp) {
                out += sep;
                out.append(d.digits, static_cast<std::size_t>(d.exp));
            }
        }
        return out;
    }

} // namespace

// Takes the C locale's decimal point only when it is a single ',' or '.'; anything else yields
// '.'.
char DefaultDecimalSeparator()
{
    const lconv* lc = std::localeconv();
    if (lc && lc->decimal_point && (lc->decimal_point[0] == ',' || lc->decimal_point[0] == '.')
        && lc->decimal_point[1] == '\0')
        return lc->decimal_point[0];
    return '.';
}

namespace {

    // The text in the form the C++ conversion reads ("-0123.5e7"), or nothing when it is no
    // number of the plain conversion's grammar.
    std::optional<std::string> Canonical(std::string_view text)
    {
        // Only spaces are skipped, so a leading tab makes the text no number.
        std::size_t i = 0;
        while (i < text.size() && text[i] == ' ')
            ++i;
        std::string canon;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            canon += text[i++];
        if (i == text.size()) // empty, blanks only, or a sign alone
            return std::nullopt;
        // With this zero, "-.5" becomes "-0.5", and a lone "," becomes "0.", which from_chars
        // reads as zero.
        canon += '0'; // the mantissa's digit runs may both be empty
        while (i < text.size() && IsDigit(text[i]))
            canon += text[i++];
        // Either separator becomes '.', whatever the locale says.
        if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
            canon += '.';
            ++i;
            while (i < text.size() && IsDigit(text[i]))
                canon += text[i++];
        }
        if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
            ++i;
            std::string exp;
            if (i < text.size() && (text[i] == '+' || text[i] == '-'))
                exp += text[i++];
            const std::size_t digitsStart = i;
            while (i < text.size() && IsDigit(text[i]))
                exp += text[i++];
            // An exponent marker needs at least one digit, so "1e" and "1e+" are rejected.
            if (i == digitsStart)
                return std::nullopt;
            canon += 'e';
            canon += exp;
        }
        if (i != text.size())
            return std::nullopt;
        return canon;
    }

} // namespace

bool IsNumberText(std::string_view text) { return Canonical(text).has_value(); }

double StrToReal(std::string_view text)
{
    const std::optional<std::string> form = Canonical(text);
    if (!form)
        throw MathError(kFloatNumberError);
    const std::string& canon = *form;
    long double value = 0;
    // std::from_chars takes no leading '+', so it is skipped; a '-' stays.
    const char* first = canon.data() + (canon[0] == '+' ? 1 : 0);
    const auto res = std::from_chars(first, canon.data() + canon.size(), value);
    // from_chars reports both overflow and underflow this way, and a '-' after the 'e' tells them
    // apart: "1e-5000" returns 0.0 (or -0.0 after a minus), while "1e5000" throws.
    if (res.ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is an error.
        if (canon.find('e') != std::string::npos && canon[canon.find('e') + 1] == '-')
            return canon[0] == '-' ? -0.0 : 0.0;
        throw MathError(kFloatNumberError);
    }
    if (res.ec != std::errc() || res.ptr != canon.data() + canon.size())
        throw MathError(kFloatNumberError);
    // A long double holds values beyond a double's range; these throw instead of becoming infinity
    // in the cast below.
    if (std::fabs(value) > static_cast<long double>(DBL_MAX))
        throw MathError(kFloatNumberError);
    return static_cast<double>(value);
}

std::string RealToStrG(int precision, long double value, char separator)
{
    return General(value, precision, separator);
}

std::string RealToStrFixed(long double value, int precision, int decimals, char separator)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    Decimal d = ToDecimal(value);
    // An integer part longer than precision digits goes to the general format before any rounding.
    if (d.exp > precision)
        return General(value, precision, separator);
    // Keeps the integer digits plus `decimals` more, capped at precision: 3.14159 with precision
    // 15 and 3 decimals keeps 4 digits, "3142", and prints "3.142".
    RoundDigits(d, std::min(precision, d.exp + decimals));
    // Rounding can add an integer digit (9.9996 with 3 decimals becomes "10" with exp 2), so the
    // limit is checked again.
    if (d.exp > precision)
        return General(value, precision, separator);
    // A value that rounded to zero gets no minus: -0.0004 with 3 decimals prints "0.000".
    std::string out = (d.negative && !d.digits.empty()) ? "-" : "";
    const int n = static_cast<int>(d.digits.size());
    if (d.exp <= 0) {
        out += '0';
    } else {
        for (int i = 0; i < d.exp; ++i)
            out += i < n ? d.digits[static_cast<std::size_t>(i)] : '0';
    }
    if (decimals > 0) {
        out += separator;
        for (int k = 0; k < decimals; ++k) {
            // Negative indexes come before the first digit and print as zeros: 0.0006 with 3
            // decimals rounds to "1" with exp -2 and prints "0.001".
            const int i = d.exp + k; // digit index of the k-th decimal
            out += (i >= 0 && i < n) ? d.digits[static_cast<std::size_t>(i)] : '0';
        }
    }
    return out;
}

std::string RealToStrG18(double value, char separator) { return General(value, 18, separator); }
std::string RealToStrF3(double value, char separator) { return RealToStrFixed(value, 15, 3, separator); }
std::string RealToStrF1(double value, char separator) { return RealToStrFixed(value, 15, 1, separator); }
// Only this format allows just 10 integer digits: 12345678901.5 falls back to General and prints
// "1.23456789E10".
std::string RealToStrF2(double value, char separator) { return RealToStrFixed(value, 10, 2, separator); }

// Each digit run gets a blue FONT tag, and also a SUB tag unless it comes straight after '_' or
// kMultiplier; spaces are dropped. In "H2O" the tags open before the 2 and close before the O.
std::string FormulaToMarkup(std::string_view text)
{
    constexpr char kMultiplier = static_cast<char>(164);
    std::string out;
    bool runOpen = false;
    bool subscript = true;
    std::string input(text);
    // The appended space is a non-digit that closes a run at the end of the text, and it is not
    // copied.
    input += ' ';
    for (char c : input) {
        if (IsDigit(c)) {
            if (subscript && !runOpen)
                out += "<SUB>";
            if (!runOpen)
                out += "<FONT color=\"clblue\">";
            runOpen = true;
        } else if (runOpen) {
            if (subscript)
                out += "</SUB>";
            out += "</FONT>";
            runOpen = false;
            // Any non-digit turns subscript back on, so only the run directly after '_' or
            // kMultiplier stays unlowered.
            subscript = true;
        } else {
            subscript = true;
        }
        if (c != ' ')
            out += c;
        // Set after the character is copied, so it affects only a digit run that starts at the
        // next character.
        if (subscript && (c == '_' || c == kMultiplier))
            subscript = false;
    }
    return out;
}

std::string ExponentToMarkup(std::string_view text)
{
    // The last 'E' or 'e' is the exponent marker: "1.5E-3" becomes "1.5x10" followed by "-3" in a
    // small red superscript. Text without one is returned unchanged.
    const auto n = text.find_last_of("Ee");
    if (n == std::string_view::npos)
        return std::string(text);
    std::string out(text.substr(0, n));
    out += "x10<SUP><FONT height=\"7\" color=\"clred\">";
    out += text.substr(n + 1);
    out += "</FONT></SUP>";
    return out;
}

std::string UpperText(std::string_view text)
{
    std::string out(text.substr(0, kMaxText));
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return out;
}

std::string CutQualifier(std::string_view text)
{
    // Keeps everything before the last opening bracket, including a space before it: "Water
    // (liquid)" gives "Water ".
    const auto n = text.find_last_of("([");
    if (n == std::string_view::npos)
        return std::string(text);
    return std::string(text.substr(0, n));
}

std::string TrimText(std::string_view text)
{
    // Compared as unsigned, so Windows-1251 letters, whose codes are above 127, are never trimmed.
    const auto low = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && low(text.back()))
        text.remove_suffix(1);
    while (!text.empty() && low(text.front()))
        text.remove_prefix(1);
    return std::string(text);
}

int32_t SubtractGcd(int32_t a, int32_t b)
{
    // The sequence takes at least one step, so (−6, −6) goes on to (−6, 0), (0, 6), (6, 6).
    // The subtractions can overflow only while an argument is negative, in the first steps;
    // from two non-negative values on they end in gcd(a, b), so Euclid gives the same result
    // without 2^31 subtractions.
    do {
        int32_t diff;
        // INT32_MIN is refused too, because its negation on the next line would not fit.
        if (__builtin_sub_overflow(a, b, &diff) || diff == INT32_MIN)
            throw MathError(kIntOverflow);
        a = b;
        b = diff < 0 ? -diff : diff;
    } while (a != b && a < 0);
    // Equal values are the result; otherwise both values are non-negative here and std::gcd
    // finishes. (12, 18) takes one step to (18, 6) and returns 6.
    return a == b ? a : std::gcd(a, b);
}

// With dx = x1 − x0, each step is f1·dx/(f0 − f1), the usual x1 − f1(x1 − x0)/(f1 − f0). f0 keeps
// the previous value, so F runs once per iteration.
long double SecantRoot(
    const std::function<long double(double)>& F, long double eps, long double x1, long double x0, int maxIterations)
{
    long double dx = x1 - x0;
    long double f0 = F(static_cast<double>(x0));
    for (int iter = 0; iter < maxIterations; ++iter) {
        const long double f1 = F(static_cast<double>(x1));
        const long double num = f1 * dx;
        const long double den = f0 - f1;
        // Both factors zero is an invalid operation; a non-zero numerator over zero is a division
        // by zero.
        if (den == 0)
            throw MathError(num == 0 ? kFloatInvalid : kFloatDivByZero);
        dx = num / den;
        if (!std::isfinite(dx))
            throw MathError(kFloatOverflow);
        f0 = f1;
        x1 += dx;
        // The point returned already includes the last, small step.
        if (std::fabs(dx) < eps)
            return x1;
    }
    throw MathError(W("Метод секущих не сошёлся за ") + std::to_string(maxIterations) + W(" шагов"));
}

} // namespace termika
