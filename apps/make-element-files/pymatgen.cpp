/*
 * Reads pymatgen's periodic_table.json with a small recursive JSON reader into a tree of Value
 * nodes, then takes from each element object a few fields whose text must be a bare number
 * followed by exactly the expected unit. Reader walks the text once with a single byte index, and
 * every structural error throws with that offset. Strings and bare tokens are kept as text, so
 * conversion happens only in PlainNumber, which also checks the unit. Field and ParsePymatgen then
 * scale the result to the units of PymatgenElement.
 */
#include "pymatgen.h"

#include <cctype>
#include <charconv>
#include <stdexcept>
#include <vector>

namespace termika::elementfiles {
namespace {

    // A JSON value as far as needed here: strings and numbers kept as text, arrays of numbers.
    struct Value {
        // A string's content or a bare token; null, true, false and NaN leave it empty.
        std::string text;
        bool isString = false;
        std::vector<std::string> numbers; // an array's numeric items
        // Only objects fill this map; an array leaves it empty and keeps only its numeric-looking
        // items.
        std::map<std::string, Value> object;
    };

    class Reader {
    public:
        // Holds a reference to the text, which must outlive the reader.
        explicit Reader(const std::string& t)
            : t_(t)
        {
        }

        Value Parse()
        {
            // Anything but whitespace after the top value is an error.
            Value v = ParseValue(0);
            Blank();
            if (i_ != t_.size())
                Fail("text after the value");
            return v;
        }

    private:
        // The reported byte offset is where parsing stopped.
        [[noreturn]] void Fail(const char* what) const
        {
            throw std::runtime_error(std::string("periodic_table.json: ") + what + " at byte " + std::to_string(i_));
        }
        void Blank()
        {
            while (i_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[i_])))
                ++i_;
        }
        // Skips whitespace first, so callers never see leading blanks; running off the end throws.
        char Peek()
        {
            Blank();
            if (i_ >= t_.size())
                Fail("unexpected end");
            return t_[i_];
        }
        void Expect(char c)
        {
            if (Peek() != c)
                Fail("unexpected character");
            ++i_;
        }
        std::string String()
        {
            Expect('"');
            std::string s;
            while (i_ < t_.size() && t_[i_] != '"') {
                char c = t_[i_++];
                if (c == '\\') {
                    if (i_ >= t_.size())
                        Fail("unexpected end");
                    c = t_[i_++];
                    if (c == 'u') { // not in the values read here: kept as a marker
                        // The four hex digits are skipped unread; if fewer remain, the index
                        // passes the end and the unclosed-string check below fails.
                        i_ += 4;
                        c = '?';
                    } else if (c == 'n')
                        c = '\n';
                    else if (c == 't')
                        c = '\t';
                }
                s += c;
            }
            if (i_ >= t_.size())
                Fail("unclosed string");
            ++i_;
            return s;
        }
        Value ParseValue(int depth)
        {
            // Bounds the recursion, so deeply nested input fails with an error instead of
            // exhausting the stack.
            if (depth > 64)
                Fail("nesting too deep");
            Value v;
            const char c = Peek();
            if (c == '{') {
                ++i_;
                if (Peek() == '}') {
                    ++i_;
                    return v;
                }
                for (;;) {
                    std::string key = String();
                    Expect(':');
                    // A repeated key replaces the earlier value.
                    v.object[std::move(key)] = ParseValue(depth + 1);
                    if (Peek() == ',') {
                        ++i_;
                        continue;
                    }
                    Expect('}');
                    return v;
                }
            }
            if (c == '[') {
                ++i_;
                if (Peek() == ']') {
                    ++i_;
                    return v;
                }
                for (;;) {
                    Value item = ParseValue(depth + 1);
                    // Kept are non-string, non-object items with text: numbers, but also any other
                    // bare token; strings, nulls, objects and nested arrays are dropped.
                    if (!item.isString && item.object.empty() && !item.text.empty())
                        v.numbers.push_back(item.text);
                    if (Peek() == ',') {
                        ++i_;
                        continue;
                    }
                    Expect(']');
                    return v;
                }
            }
            if (c == '"') {
                v.text = String();
                v.isString = true;
                return v;
            }
            // Bare tokens take letters, digits, signs and dots, so numbers, literals and words all
            // end up here as unchecked text.
            const std::size_t start = i_;
            while (i_ < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[i_])) || t_[i_] == '-' || t_[i_] == '+' || t_[i_] == '.'))
                ++i_;
            if (i_ == start)
                Fail("no value");
            v.text = t_.substr(start, i_ - start);
            if (v.text == "null" || v.text == "true" || v.text == "false" || v.text == "NaN")
                v.text.clear();
            return v;
        }

        const std::string& t_;
        std::size_t i_ = 0;
    };

    std::optional<double> Field(const Value& e, const char* key, const std::string& unit, double scale)
    {
        // Only string values are read, since these fields carry their unit inside the text; a JSON
        // number or a non-positive value gives nullopt. For "1850 kg m<sup>-3</sup>" the density
        // becomes 1850 × 0.001 = 1.85 g/cm³.
        const auto it = e.object.find(key);
        if (it == e.object.end() || !it->second.isString)
            return std::nullopt;
        const auto v = PlainNumber(it->second.text, unit);
        if (!v || !(*v > 0))
            return std::nullopt;
        return *v * scale;
    }

} // namespace

std::optional<double> PlainNumber(const std::string& text, const std::string& unit)
{
    // The unit must be a suffix with at least one character before it.
    if (text.size() <= unit.size() || text.compare(text.size() - unit.size(), unit.size(), unit) != 0)
        return std::nullopt;
    const std::string number = text.substr(0, text.size() - unit.size());
    // Only digits and dots are allowed, so signs, exponents and words such as "about" fail here.
    if (number.empty() || number.find_first_not_of("0123456789.") != std::string::npos)
        return std::nullopt;
    double v = 0;
    // from_chars must consume everything: "1.2.3" parses only up to the second dot and is refused.
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
    if (ec != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    return v;
}

std::map<std::string, PymatgenElement> ParsePymatgen(const std::string& json)
{
    const Value root = Reader(json).Parse();
    // A root that is not an object, or an empty object, has no entries and throws.
    if (root.object.empty())
        throw std::runtime_error("periodic_table.json: no elements");
    std::map<std::string, PymatgenElement> out;
    for (const auto& [symbol, e] : root.object) {
        PymatgenElement p;
        p.density = Field(e, "Density of solid", " kg m<sup>-3</sup>", 0.001);
        p.molarVolume = Field(e, "Molar volume", " cm<sup>3</sup>", 1);
        // 1 W/(m·K) is 0.01 W/(cm·K).
        p.thermalConductivity = Field(e, "Thermal conductivity", " W m<sup>-1</sup> K<sup>-1</sup>", 0.01);
        p.resistivity = Field(e, "Electrical resistivity", " 10<sup>-8</sup> &Omega; m", 1e-6); // 1e-8 Ω·m = 1e-6 Ω·cm
        p.boilingPoint = Field(e, "Boiling point", " K", 1);
        p.meltingPoint = Field(e, "Melting point", " K", 1);
        // The atomic radius is a JSON number, so the unit is appended to reuse PlainNumber: 1.4
        // becomes "1.4 A", then 1.4e-10 m. A null leaves the text empty, " A" is no longer than
        // the unit, and nothing is set.
        if (const auto it = e.object.find("Atomic radius"); it != e.object.end() && !it->second.isString)
            if (const auto r = PlainNumber(it->second.text + " A", " A"); r && *r > 0)
                p.atomicRadius = *r * 1e-10; // ångström
        if (const auto it = e.object.find("Common oxidation states"); it != e.object.end())
            for (const std::string& n : it->second.numbers) {
                // Each item must be an integer with at most a leading minus; "+2" or "2.5" aborts
                // the whole parse.
                if (n.empty() || n.find_first_not_of("-0123456789") != std::string::npos || n.find('-', 1) != std::string::npos)
                    throw std::runtime_error("periodic_table.json: an oxidation state that is no integer: " + n);
                // Zero and negative states are left out; positive ones keep array order, so [-4,
                // 2, 4] gives "2,4".
                if (n[0] != '-' && n != "0")
                    p.oxideValence += (p.oxideValence.empty() ? "" : ",") + n;
            }
        out[symbol] = std::move(p);
    }
    return out;
}

} // namespace termika::elementfiles
