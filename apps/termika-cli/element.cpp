// termika-cli element: the fields of the element information window, then the isotopes.

#include "cli_common.h"

#include <CLI/CLI.hpp>

#include "element_reference/element_texts.h"
#include "foundation/codepage.h"
#include "foundation/elements_table.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"

#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace termika::cli {
namespace {

    struct ElementOptions {
        CommonOptions common;
    };

    int Element(const ElementOptions& o, const DatabaseSet& set, char sep)
    {
        if (o.common.positional.size() != 1)
            throw UsageError { "element ждёт символ или номер элемента" };
        const std::string& what = o.common.positional[0];
        // ElementBySymbol returns 0 when the argument is not a symbol. Only then is an all-digit
        // argument of at most 3 characters read as a number, and the length limit keeps stoi from
        // overflowing. For example, "Fe" and "26" both give 26.
        int n = ElementBySymbol(what);
        if (n == 0 && !what.empty() && what.find_first_not_of("0123456789") == std::string::npos && what.size() <= 3)
            n = std::stoi(what);
        // This single check rejects unknown symbols (n stays 0), "0", "000" and numbers above
        // kElementCount such as "999".
        if (n < 1 || n > kElementCount) // a fault of the command line, as in every other command
            throw UsageError { "неизвестный элемент " + what + " (символ, например Fe, или номер от 1 до 109)" };
        // The element files lie with the shipped databases.
        const fs::path dir = set.Directory(1);
        const ElementInfo info = ReadElementInfo(dir / "element.bas", n);
        const std::vector<IsotopeRec> isotopes = ReadIsotopes(dir / "izotop.bas", info);
        const ElementTexts t = MakeElementTexts(n, info, sep);
        std::string out;
        // Appends a unit only when there is both a unit and a value and the value is not "n/a", so
        // empty fields never print a bare unit.
        const auto line = [&out](const std::string& name, const std::string& value, const std::string& unit = {}) {
            out += name + "\t" + value + (unit.empty() || value.empty() || value == "n/a" ? "" : " " + unit) + "\n";
        };
        line(W("Символ"), t.Symbol);
        line(W("Название"), TrimText(t.RusName));
        line(W("Английское название"), TrimText(t.EngName));
        line(W("Порядковый номер"), t.Number);
        line(W("Атомная масса (таблица)"), t.Mass, W("а.е.м."));
        for (const ElementField& f : t.Fields)
            line(f.Name, f.Text, f.Unit);
        line(W("В год его производится"), info.ProductionPerYear, W("тонн"));
        line(W("Производство"), info.Production);
        line(W("Использование"), info.Use);
        out += W("Изотопы") + ":\n";
        for (const IsotopeRec& i : isotopes) {
            // The mass number is the stored mass rounded to the nearest integer. A mass that
            // cannot be parsed prints "?" instead of aborting the whole isotope list.
            std::string massNumber = "?";
            try {
                massNumber = std::to_string(std::lround(StrToReal(i.Mass))); // the mass as stored, then rounded
            } catch (const Error&) {
            }
            out += massNumber + "\t" + i.Mass + "\t" + i.Abundance + "\t" + i.HalfLife + "\t" + i.Decay + "\n";
        }
        // The report is built in the single-byte code page used by W() and by the element files,
        // and is converted to UTF-8 once, here.
        Print(WinToUtf8(out));
        return 0;
    }

} // namespace

int ElementCommand(const CommandArgs& a)
{
    ElementOptions o;
    if (!ReadCommand(a, o.common, [](CLI::App&) {}))
        return 0;
    const Session s = StartSession(o.common, a.argv0);
    return Element(o, s.set, s.sep);
}

} // namespace termika::cli
