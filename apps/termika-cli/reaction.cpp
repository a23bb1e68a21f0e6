// termika-cli reaction: a reaction's balanced equation, its functions and the temperatures where
// K = 1.

#include "cli_common.h"

#include <CLI/CLI.hpp>

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "foundation/units.h"
#include "reactions/reaction.h"

namespace termika::cli {
namespace {

    struct ReactionOptions {
        CommonOptions common;
        std::optional<std::string> elements;
        TemperatureOptions temperatures;
    };

    // The balanced equation, the functions at a temperature or over a range, the K = 1 temperatures.
    int RunReaction(const ReactionOptions& o, const DatabaseSet& set, DatabaseMask dbs, char sep)
    {
        if (o.common.positional.empty())
            throw UsageError { "reaction ждёт уравнение реакции" };
        if (!o.elements)
            throw UsageError { "reaction требует --elements" };
        std::string utf8;
        // An equation typed without quotes arrives in several arguments, which are joined with
        // single spaces.
        for (const std::string& part : o.common.positional) // an equation typed without quotes comes in parts
            utf8 += (utf8.empty() ? "" : " ") + part;
        // Arrows become equals signs while the text is still UTF-8; only then is it converted for
        // the parser.
        const std::string text = Utf8ToWin(ArrowsToEquals(utf8));
        SearchSubstances(set, ParseElements(SplitList(*o.elements)), dbs, FoundSubstances);
        Reaction r;
        try {
            r = ParseReaction(text, FoundSubstances);
        } catch (const ReactionError& e) {
            // A positive Position lets FailedAt point into the converted text. The error is
            // rethrown either way.
            if (e.Position > 0)
                FailedAt(e.what(), text, e.Position);
            throw;
        }
        std::vector<double> temperatures;
        if (o.temperatures.Range()) {
            temperatures = RangeTemperatures(o.temperatures, 1e6, "миллиона");
        } else {
            // Without a range, --T is converted to kelvins, or 298.15 K is used.
            temperatures.push_back(o.temperatures.t ? Kelvins(*o.temperatures.t, "--T") : 298.15);
        }
        const auto num = [sep](long double v) { return RealToStrG(7, v, sep); };
        const std::string e = WinToUtf8(EnergyUnitName), perK = e + "/(моль·K)", perMol = e + "/моль";
        Print(WinToUtf8(W("реакция:\t") + r.Equation()) + "\n"
            + TableLine({ "T, " + WinToUtf8(TrimText(TempUnitName)), "ΔCp, " + perK, "ΔH, " + perMol, "ΔS, " + perK,
                "ΔG, " + perMol, "lgK" }));
        std::string out;
        bool failed = false;
        for (const double T : temperatures) {
            // Rows are keyed in the user's temperature unit: T is computed in kelvins and
            // TempOffset is subtracted for display.
            out += num(static_cast<long double>(T) - TempOffset);
            try {
                const ReactionValues v = r.At(T);
                // A star follows each value computed outside the substances' polynomial intervals.
                const std::string mark = v.InRange ? "" : "*";
                for (long double x : { v.Cp, v.H, v.S, v.G, v.LgK })
                    out += "\t" + num(x) + mark;
            } catch (const MathError&) {
                for (int k = 0; k < 5; ++k)
                    out += "\t" + FailedCell();
                failed = true;
            }
            out += "\n";
        }
        // Written as !(min < max) so that a NaN bound also counts as no common interval.
        if (!(r.MinT() < r.MaxT()))
            out += W("# нет общего интервала температур у веществ реакции\n");
        // Every temperature where K = 1 gets its own comment line, in the display unit.
        for (const double T : EquilibriumTemperatures(r))
            out += "# K=1\t" + num(T - TempOffset) + "\n";
        Print(WinToUtf8(out));
        return failed ? 1 : 0;
    }

} // namespace

int ReactionCommand(const CommandArgs& a)
{
    ReactionOptions o;
    if (!ReadCommand(a, o.common, [&o](CLI::App& app) {
            DeclareValue(app, "--elements", o.elements);
            DeclareTemperatures(app, o.temperatures);
        }))
        return 0;
    const TemperatureOptions& t = o.temperatures;
    const Session s
        = StartSession(o.common, a.argv0, { { &t.t, "--T" }, { &t.tFrom, "--T-from" }, { &t.tTo, "--T-to" } });
    return RunReaction(o, s.set, s.dbs, s.sep);
}

} // namespace termika::cli
