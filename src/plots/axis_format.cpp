/*
 * Turns a value into an axis label by a number pattern without any printf-style routine.
 * SplitSections divides the pattern at ";" outside quotes, FormatAxisLabel picks the section for
 * the value's sign, and Parse reads that section into a Section. Fixed or Scientific then builds
 * the digits from ToDigits, which gives the double's 17 significant digits as decimal text with an
 * exponent. Round rounds that text half up, so no binary rounding of the double enters the label.
 * Prefix, suffix and a minus sign are added last.
 */
#include "plots/axis_format.h"

#include "foundation/numtext.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace termika {
namespace {

    // One section of a pattern, read once.
    struct Section {
        std::string prefix, suffix; // literal text before the first and after the last placeholder
        int intZeros = 0; // "0" placeholders before the point: the least integer digits
        int intPlaces = 0; // all placeholders before the point
        int decZeros = 0, decPlaces = 0; // after the point: least and most decimals
        bool grouping = false;
        bool scientific = false;
        bool expPlus = false; // "E+": the exponent's sign always
        int expZeros = 0; // least exponent digits
        std::string expLetter = "E";
    };

    // The quote characters stay in each section so that Parse can still tell literal text apart; a
    // ";" inside quotes does not split. There is always at least one section, which may be empty.
    std::vector<std::string> SplitSections(std::string_view pattern)
    {
        std::vector<std::string> out(1);
        char quote = 0;
        for (char c : pattern) {
            if (quote) {
                if (c == quote)
                    quote = 0;
                out.back() += c;
            } else if (c == '\'' || c == '"') {
                quote = c;
                out.back() += c;
            } else if (c == ';') {
                out.emplace_back();
            } else {
                out.back() += c;
            }
        }
        return out;
    }

    bool IsPlaceholder(char c) { return c == '0' || c == '#'; }

    // Text before the first placeholder or point is collected in the prefix, and every later
    // literal is collected in the suffix, after the number.
    Section Parse(const std::string& text)
    {
        Section s;
        bool started = false, point = false, inExp = false;
        std::string* literal = &s.prefix;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\'' || c == '"') {
                // A quote with no closing one takes the rest of the section as literal text.
                const auto end = text.find(c, i + 1);
                const std::size_t stop = end == std::string::npos ? text.size() : end;
                *literal += text.substr(i + 1, stop - i - 1);
                i = stop;
                continue;
            }
            // Only "0"s right after "E-" or "E+" count as exponent digits; the first other
            // character ends the exponent.
            if (inExp && c == '0') {
                ++s.expZeros;
                continue;
            }
            inExp = false;
            if (IsPlaceholder(c)) {
                started = true;
                literal = &s.suffix;
                if (point) {
                    ++s.decPlaces;
                    if (c == '0')
                        s.decZeros = s.decPlaces;
                } else {
                    ++s.intPlaces;
                    // Once a "0" has appeared before the point, every later integer placeholder
                    // counts as a shown digit, so "#0#" shows at least two integer digits.
                    if (c == '0' || s.intZeros > 0)
                        ++s.intZeros;
                }
            } else if (c == '.' && !point && !s.scientific) {
                point = true;
                started = true;
                literal = &s.suffix;
            } else if (c == ',' && started && !point && !s.scientific) {
                s.grouping = true;
            } else if ((c == 'E' || c == 'e') && started && !s.scientific && i + 1 < text.size()
                && (text[i + 1] == '-' || text[i + 1] == '+')) {
                // "E" or "e" counts only after a placeholder and when followed by a sign, which is
                // consumed here; otherwise it is literal, so "Temp E" stays text.
                s.scientific = true;
                s.expLetter = std::string(1, c);
                s.expPlus = text[i + 1] == '+';
                ++i;
                inExp = true;
            } else {
                *literal += c;
            }
        }
        return s;
    }

    // Example: "1234567" becomes "1,234,567": a separator goes before each digit that leaves a
    // multiple of three digits after it.
    std::string Group(const std::string& digits, char thousands)
    {
        std::string out;
        const std::size_t n = digits.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                out += thousands;
            out += digits[i];
        }
        return out;
    }

    // Decimals beyond the least number are dropped while they are zeros.
    void TrimDecimals(std::string& decimals, int least)
    {
        while (static_cast<int>(decimals.size()) > least && decimals.back() == '0')
            decimals.pop_back();
    }

    // v = 0.D × 10^exp with D the significant digits (17, as the double holds them); empty D is 0.
    struct Digits {
        std::string d;
        int exp = 0;
    };

    // Example: 1234.567 is written as "1.2345670000000000e+03", which gives the digits "1234567"
    // with the trailing zeros dropped and exp 4, that is 0.1234567 × 10^4; v is never negative
    // here.
    Digits ToDigits(double v)
    {
        Digits out;
        if (v == 0)
            return out;
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 16);
        const std::string text(buf, r.ptr);
        const auto e = text.find('e');
        for (char c : text.substr(0, e))
            if (c != '.')
                out.d += c;
        // The printed exponent belongs to d.ddd, and adding one turns it into the 0.ddd form.
        out.exp = std::atoi(text.c_str() + e + 1) + 1;
        while (!out.d.empty() && out.d.back() == '0')
            out.d.pop_back();
        return out;
    }

    // Keeps `keep` leading digits, rounding half up as decimal tables do; a carry may add a digit.
    void Round(Digits& x, int keep)
    {
        // A negative keep means every digit lies below the last place shown, and the value rounds
        // to zero.
        if (keep < 0) {
            x.d.clear();
            return;
        }
        if (keep >= static_cast<int>(x.d.size()))
            return;
        // Example: 0.006 shown with two decimals has digits "6" and exp −2, so keep is 0; the
        // dropped "6" rounds up, no digit is left to carry into, and the result becomes "1" with
        // exp −1, that is 0.01.
        const bool up = x.d[static_cast<std::size_t>(keep)] >= '5';
        x.d.resize(static_cast<std::size_t>(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && x.d[static_cast<std::size_t>(i)] == '9')
                x.d[static_cast<std::size_t>(i--)] = '0';
            if (i >= 0)
                ++x.d[static_cast<std::size_t>(i)];
            else {
                x.d.insert(x.d.begin(), '1');
                ++x.exp;
            }
        }
        while (!x.d.empty() && x.d.back() == '0')
            x.d.pop_back();
    }

    char DigitAt(const Digits& x, int i) { return i >= 0 && i < static_cast<int>(x.d.size()) ? x.d[static_cast<std::size_t>(i)] : '0'; }

    // Example: 1234.567 with "0.00" has exp 4 and rounds to 6 digits, "123457", which gives
    // integer "1234", decimals "57" and the label "1234.57". Positions outside the digits read as
    // "0" through DigitAt.
    std::string Fixed(double v, const Section& s, char sep)
    {
        Digits x = ToDigits(v);
        Round(x, x.exp + s.decPlaces);
        std::string integer;
        for (int i = 0; i < x.exp && !x.d.empty(); ++i)
            integer += DigitAt(x, i);
        std::string decimals;
        for (int k = 0; k < s.decPlaces; ++k)
            decimals += x.d.empty() ? '0' : DigitAt(x, x.exp + k);
        TrimDecimals(decimals, s.decZeros);
        while (static_cast<int>(integer.size()) < s.intZeros)
            integer.insert(integer.begin(), '0');
        // The grouping character must differ from the decimal separator: a space when the
        // separator is a comma, otherwise a comma.
        if (s.grouping)
            integer = Group(integer, sep == ',' ? ' ' : ',');
        std::string out = integer;
        if (!decimals.empty()) {
            out += sep;
            out += decimals;
        }
        if (out.empty())
            out.assign(1, '0'); // not a literal assignment: g++ 12 warns falsely on it
        return out;
    }

    // Example: 12345 with "0.00E+00" rounds to three digits, "123", which gives "1", "23" and
    // exponent 5 − 1 = 4, so the label is "1.23E+04".
    std::string Scientific(double v, const Section& s, char sep)
    {
        const int intDigits = s.intPlaces > 0 ? s.intPlaces : 1;
        Digits x = ToDigits(v);
        Round(x, intDigits + s.decPlaces);
        std::string integer, decimals;
        int exponent = 0;
        if (x.d.empty()) {
            // Zero gets as many integer zeros as the pattern asks for, at least one, and exponent
            // 0.
            integer = std::string(static_cast<std::size_t>(std::max(1, s.intZeros)), '0');
        } else {
            for (int i = 0; i < intDigits; ++i)
                integer += DigitAt(x, i);
            for (int k = 0; k < s.decPlaces; ++k)
                decimals += DigitAt(x, intDigits + k);
            exponent = x.exp - intDigits;
        }
        TrimDecimals(decimals, s.decZeros);
        std::string out = integer;
        if (!decimals.empty()) {
            out += sep;
            out += decimals;
        }
        out += s.expLetter;
        if (exponent < 0)
            out += '-';
        else if (s.expPlus)
            out += '+';
        std::string e = std::to_string(std::abs(exponent));
        while (static_cast<int>(e.size()) < s.expZeros)
            e.insert(e.begin(), '0');
        return out + e;
    }

    bool HasNonZeroDigit(const std::string& s)
    {
        for (char c : s)
            if (c >= '1' && c <= '9')
                return true;
        return false;
    }

} // namespace

// Non-finite values get fixed words and never reach the digit code. The second section applies to
// negatives and the third to exact zero, each only when present and not empty.
std::string FormatAxisLabel(double value, std::string_view pattern, char separator)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    const auto sections = SplitSections(pattern);
    if (sections[0].empty())
        return RealToStrG(15, value, separator); // no pattern: the general format
    std::string chosen = sections[0];
    bool minus = false;
    double v = value;
    if (value < 0) {
        v = -value;
        if (sections.size() > 1 && !sections[1].empty())
            chosen = sections[1]; // its own literal text carries the sign
        else
            minus = true;
    } else if (value == 0 && sections.size() > 2 && !sections[2].empty()) {
        chosen = sections[2];
    }
    const Section s = Parse(chosen);
    if (s.intPlaces == 0 && s.decPlaces == 0 && !s.scientific)
        return s.prefix + s.suffix; // no placeholder: the text alone
    const std::string number = s.scientific ? Scientific(v, s, separator) : Fixed(v, s, separator);
    // The minus sign is added only when a digit other than zero is shown, so −0.001 with "0.00"
    // reads "0.00" and never "-0.00".
    return (minus && HasNonZeroDigit(number) ? "-" : "") + s.prefix + number + s.suffix;
}

} // namespace termika
