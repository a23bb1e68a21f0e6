// termika-cli equilibrium: the equilibrium composition of a mixture at a temperature, over a
// range, for a batch of compositions, or at the adiabatic temperature.

#include "cli_common.h"

#include <CLI/CLI.hpp>

#include "equilibrium/equilibrium.h"
#include "equilibrium/equilibrium_model.h"
#include "foundation/codepage.h"
#include "foundation/elements_table.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "foundation/units.h"

#include <algorithm>
#include <cstdio>

#include <sys/stat.h>

namespace termika::cli {
namespace {

    // Option values are kept as raw text and parsed later, so each parse failure can name the
    // option it came from.
    struct EquilibriumOptions {
        CommonOptions common;
        std::optional<std::string> elements;
        TemperatureOptions temperatures;
        std::optional<std::string> unit, pressure;
        std::optional<std::string> mix, atoms, t0, species, exclude, minFraction;
        bool adiabatic = false;
        bool batch = false;
        bool extrapolate = false;
    };

    // "NAME:AMOUNT,..." or "SYM:AMOUNT,...": the items with their amounts.
    std::vector<std::pair<std::string, double>> AmountList(const std::string& text, const char* option)
    {
        // Example: "N2_1:7.52,O2_1:2" gives {("N2_1", 7.52), ("O2_1", 2)}.
        std::vector<std::pair<std::string, double>> items;
        for (const std::string& item : SplitList(text)) {
            // The last colon splits the item, so everything before it is the name. A colon in
            // first position means an empty name, which is rejected.
            const auto colon = item.rfind(':');
            if (colon == std::string::npos || colon == 0)
                throw UsageError { std::string(option) + ": ожидается ИМЯ:КОЛИЧЕСТВО через запятую, а не " + item };
            double amount = 0;
            try {
                amount = StrToReal(item.substr(colon + 1));
            } catch (const Error&) {
                throw UsageError { std::string(option) + ": не число в " + item };
            }
            // The negated comparison also rejects NaN. An amount of 0 is accepted.
            if (!(amount >= 0))
                throw UsageError { std::string("количество не может быть отрицательным: ") + item };
            items.push_back({ item.substr(0, colon), amount });
        }
        // This is reached when SplitList yields no items at all.
        if (items.empty())
            throw UsageError { std::string(option) + ": пусто" };
        return items;
    }

    // Turns "SYM:AMOUNT" pairs into atomic numbers and amounts. A symbol given twice produces two
    // entries, which are not merged here.
    ElementAmounts AtomsOption(const std::string& text, const char* option)
    {
        ElementAmounts atoms;
        for (const auto& [symbol, amount] : AmountList(text, option)) {
            const int n = ElementBySymbol(symbol);
            if (n == 0)
                throw UsageError { "неизвестный элемент " + symbol };
            atoms.push_back({ n, amount });
        }
        return atoms;
    }

    // One atmosphere in the unit of --unit (atm by default).
    double UnitsPerAtmosphere(const EquilibriumOptions& o)
    {
        // Reading the unit is not tied to --p, so an invalid --unit is a usage error even when no
        // pressure is given.
        const std::string unit = o.unit.value_or("atm");
        if (unit == "pa")
            return 101325;
        if (unit == "bar")
            return 1.01325;
        if (unit == "mmhg")
            return 760;
        if (unit != "atm")
            throw UsageError { "единица давления: atm, pa, bar или mmhg, а не " + unit };
        return 1;
    }

    // The pressure of --p in atmospheres (1 atm without --p).
    double PressureInAtmospheres(const EquilibriumOptions& o)
    {
        const double perAtm = UnitsPerAtmosphere(o);
        // Without --p the pressure defaults to one atmosphere in the chosen unit, so the result is
        // exactly 1 atm. With --unit pa --p 50662.5 the result is 0.5 atm.
        double p = perAtm;
        if (o.pressure) {
            try {
                p = StrToReal(*o.pressure);
            } catch (const Error&) {
                throw UsageError { "не число после --p: " + *o.pressure };
            }
        }
        // Zero, negative values and NaN are all rejected.
        if (!(p > 0))
            throw UsageError { "давление должно быть положительным" };
        return p / perAtm;
    }

    // The rows of one state, largest amount first, the small ones left out. An answer that rests on
    // data outside their polynomials (`extrapolated`: a species of it, or the reactants of an
    // adiabatic state) has its temperature marked and says so.
    std::string StateText(
        const EquilibriumResult& r, double minFraction, const std::string& pText, char sep, bool extrapolated)
    {
        const auto num = [sep](double v) { return WinToUtf8(RealToStrG(7, v, sep)); };
        // Subtracting TempOffset converts the solver's kelvins into the displayed temperature
        // unit.
        std::string out = "# T\t" + num(r.T - static_cast<double>(TempOffset)) + (extrapolated ? "*" : "") + "\n# p\t"
            + pText + "\n";
        // Lists the substances that have no polynomial at this T, comma-separated.
        if (!r.LeftOut.empty()) {
            out += "# без полиномов при T\t";
            for (std::size_t k = 0; k < r.LeftOut.size(); ++k)
                out += (k ? "," : "") + WinToUtf8(r.LeftOut[k]->Name);
            out += "\n";
        }
        out += "вещество\tмоль\tдоля\n";
        for (const EquilibriumSpecies* sp : ShownSpecies(r, minFraction))
            out += WinToUtf8(sp->Subject->Name) + (sp->Extrapolated ? "*" : "") + "\t" + num(sp->Moles) + "\t"
                + (sp->Gas ? num(sp->GasFraction) : std::string("конд")) + "\n";
        out += "# невязка\t" + num(r.Residual) + "\n";
        if (extrapolated)
            out += "# ответ опирается на данные вне интервала полиномов (*)\n";
        return out;
    }

    // The non-empty lines of standard input, each whole whatever its length.
    std::vector<std::string> InputLines()
    {
        struct stat st {};
        // A directory on standard input is rejected up front with a message naming --batch,
        // instead of surfacing later as a read failure.
        if (fstat(fileno(stdin), &st) == 0 && S_ISDIR(st.st_mode))
            throw UsageError { "стандартный ввод — каталог: --batch читает составы, по одному в строке" };
        std::vector<std::string> lines;
        std::string line;
        // Input is read one byte at a time, so lines of any length are accepted. A last line with
        // no newline is still kept, because EOF flushes it like '\n' does.
        for (int c = std::getc(stdin);; c = std::getc(stdin)) {
            if (c == EOF || c == '\n') {
                // Trailing carriage returns are stripped so that CRLF input works, and lines left
                // empty are dropped.
                while (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (!line.empty())
                    lines.push_back(std::move(line));
                line.clear();
                if (c == EOF)
                    break;
            } else {
                line += static_cast<char>(c);
            }
        }
        // Separates a read failure from an ordinary end of input.
        if (std::ferror(stdin))
            throw Error(W("Ошибка чтения стандартного ввода"));
        if (lines.empty())
            throw UsageError { "--batch: на стандартном вводе нет ни одного состава (строки вида H:2,O:1)" };
        return lines;
    }

    // Every row of a batch or a sweep is printed; the exit status says whether any of them failed.
    int AnyFailed(const std::vector<std::optional<EquilibriumResult>>& states)
    {
        // An empty optional in the list marks a row that failed.
        return std::any_of(states.begin(), states.end(), [](const auto& r) { return !r; }) ? 1 : 0;
    }

    // Columns of substances present anywhere in a series of states, one row a state.
    std::string SeriesText(const std::vector<std::string>& keys, const std::string& keyName,
        const std::vector<std::optional<EquilibriumResult>>& states, const std::vector<std::string>& faults,
        double minFraction, char sep)
    {
        // Failed states enter as nullptr so that indices stay aligned with keys. PresentSubstances
        // chooses the columns from the states that succeeded.
        std::vector<const EquilibriumResult*> present;
        for (const auto& r : states)
            present.push_back(r ? &*r : nullptr);
        const std::vector<const Substance*> columns = PresentSubstances(present, minFraction);
        std::string out = keyName;
        for (const Substance* s : columns)
            out += "\t" + WinToUtf8(s->Name) + ", моль";
        out += "\n";
        for (std::size_t i = 0; i < states.size(); ++i) {
            out += keys[i];
            // A failed row keeps its key and prints the error text instead of amounts.
            if (!states[i]) {
                out += "\tошибка: " + faults[i] + "\n";
                continue;
            }
            for (const Substance* s : columns) {
                // A column substance absent from this state prints 0 with no mark. If a substance
                // appears more than once, the last match wins.
                double moles = 0;
                bool extrapolated = false;
                for (const EquilibriumSpecies& sp : states[i]->Species)
                    if (sp.Subject == s) {
                        moles = sp.Moles;
                        extrapolated = sp.Extrapolated;
                    }
                out += "\t" + WinToUtf8(RealToStrG(7, moles, sep)) + (extrapolated ? "*" : "");
            }
            out += "\n";
        }
        return out;
    }

    int Equilibrium(const EquilibriumOptions& o, const DatabaseSet& set, DatabaseMask dbs, char sep)
    {
        if (!o.common.positional.empty())
            throw UsageError { "equilibrium не принимает позиционных аргументов: " + o.common.positional[0] };
        if (!o.elements)
            throw UsageError { "equilibrium требует --elements" };
        // Each option's presence is counted as 0 or 1, so the check demands exactly one
        // composition source.
        if (static_cast<int>(o.mix.has_value()) + static_cast<int>(o.atoms.has_value()) + static_cast<int>(o.batch) != 1)
            throw UsageError { "нужно одно из: --mix, --atoms или --batch" };
        if (o.adiabatic && !o.mix)
            throw UsageError { "--adiabatic считает от смеси веществ --mix" };
        if (o.t0 && !o.adiabatic)
            throw UsageError { "--T0 только вместе с --adiabatic" };
        if (o.adiabatic && (o.temperatures.t || o.temperatures.Range()))
            throw UsageError { "--adiabatic не сочетается с --T и --T-from/--T-to/--T-step" };
        // A batch runs at one temperature only: --T is allowed, a range is not.
        if (o.batch && (o.temperatures.Range()))
            throw UsageError { "--batch считает при одной температуре --T" };
        double minFraction = 1e-12;
        if (o.minFraction) {
            try {
                minFraction = StrToReal(*o.minFraction);
            } catch (const Error&) {
                throw UsageError { "не число после --min-fraction: " + *o.minFraction };
            }
            // The negated comparison also rejects NaN.
            if (!(minFraction >= 0))
                throw UsageError { "--min-fraction не может быть отрицательным" };
        }
        const double P = PressureInAtmospheres(o);
        // As computed: 1 atm unless --p, in the unit of --unit.
        const std::string pText = WinToUtf8(RealToStrG(7, P * UnitsPerAtmosphere(o), sep)) + " " + o.unit.value_or("atm");
        // This fills the global FoundSubstances, which find and CandidatesOf read afterwards, so
        // it must come before any name lookup.
        SearchSubstances(set, ParseElements(SplitList(*o.elements)), dbs, FoundSubstances);
        const auto find = [](const std::string& utf8) -> const Substance* {
            // Names arrive in UTF-8 and are converted to the database code page before the lookup.
            const Substance* s = FoundSubstances.FindByName(Utf8ToWin(utf8));
            if (!s)
                throw Error(W("Вещество ") + Utf8ToWin(utf8) + W(" не найдено среди веществ из указанных элементов"));
            return s;
        };
        std::vector<std::pair<const Substance*, double>> mixture;
        if (o.mix)
            for (const auto& [name, amount] : AmountList(*o.mix, "--mix"))
                mixture.push_back({ find(name), amount });
        // Candidates: the found substances of the mixture's elements, narrowed by --species and --exclude.
        const auto candidatesFor = [&](const ElementAmounts& elements) {
            std::vector<const Substance*> c;
            if (o.species) {
                for (const std::string& name : SplitList(*o.species))
                    c.push_back(find(name));
            } else {
                c = CandidatesOf(FoundSubstances, elements);
            }
            if (o.exclude)
                for (const std::string& name : SplitList(*o.exclude)) {
                    const Substance* out = find(name);
                    c.erase(std::remove(c.begin(), c.end(), out), c.end());
                }
            return c;
        };

        if (o.batch) {
            // One temperature and one solver serve every input line.
            const double T = o.temperatures.t ? Kelvins(*o.temperatures.t, "--T") : 298.15;
            EquilibriumSolver solver;
            std::vector<std::string> keys, faults;
            std::vector<std::optional<EquilibriumResult>> states;
            for (const std::string& line : InputLines()) {
                keys.push_back(line);
                faults.emplace_back();
                try {
                    EquilibriumProblem p;
                    p.T = T;
                    p.P = P;
                    // Each input line is parsed in the same way as --atoms, for example "H:2,O:1".
                    p.Elements = AtomsOption(line, "строка ввода");
                    p.Extrapolate = o.extrapolate;
                    p.Candidates = candidatesFor(p.Elements);
                    states.push_back(solver.Solve(p));
                } catch (const UsageError& e) {
                    states.emplace_back();
                    faults.back() = e.message;
                } catch (const std::exception& e) {
                    states.emplace_back();
                    faults.back() = RussianMessage(dynamic_cast<const Error*>(&e) ? WinToUtf8(e.what()) : e.what());
                }
            }
            // The rows are keyed by the input lines exactly as read.
            Print(SeriesText(keys, "состав", states, faults, minFraction, sep));
            return AnyFailed(states);
        }

        EquilibriumProblem p;
        p.P = P;
        p.Extrapolate = o.extrapolate;
        // --mix is turned into element totals by AmountsOfMixture. Otherwise the totals come
        // straight from --atoms.
        p.Elements = o.mix ? AmountsOfMixture(mixture) : AtomsOption(*o.atoms, "--atoms");
        p.Candidates = candidatesFor(p.Elements);
        if (o.adiabatic) {
            const double T0 = o.t0 ? Kelvins(*o.t0, "--T0") : 298.15;
            // The mixture is taken at T0, 298.15 K by default, and the result is marked when
            // either the reactants or the products rest on extrapolated data.
            const AdiabaticResult a = AdiabaticTemperature(mixture, T0, P, p.Candidates, o.extrapolate);
            Print(StateText(a.State, minFraction, pText, sep, a.Extrapolated || a.State.Extrapolated()));
            // This note is printed after the state whenever AdiabaticTemperature reports
            // PartialTransition.
            if (a.PartialTransition)
                Print("# энтальпия достигается при частичном фазовом переходе при этой T\n");
            return 0;
        }
        if (o.temperatures.Range()) {
            EquilibriumSolver solver;
            std::vector<std::string> keys, faults;
            std::vector<std::optional<EquilibriumResult>> states;
            // Here only Error is caught for each row. Any other exception ends the whole command.
            for (const double T : RangeTemperatures(o.temperatures, 1e5, "100000")) {
                p.T = T;
                // Each row's key is its temperature in the displayed unit.
                keys.push_back(WinToUtf8(RealToStrG(7, p.T - static_cast<double>(TempOffset), sep)));
                faults.emplace_back();
                try {
                    states.push_back(solver.Solve(p));
                } catch (const Error& e) {
                    states.emplace_back();
                    faults.back() = RussianMessage(WinToUtf8(e.what()));
                }
            }
            Print(SeriesText(keys, "T, " + WinToUtf8(TrimText(TempUnitName)), states, faults, minFraction, sep));
            return AnyFailed(states);
        }
        // A single state at --T, or 298.15 K by default. Any failure here propagates, unlike in
        // the sweep and the batch.
        p.T = o.temperatures.t ? Kelvins(*o.temperatures.t, "--T") : 298.15;
        const EquilibriumResult r = EquilibriumSolver().Solve(p);
        Print(StateText(r, minFraction, pText, sep, r.Extrapolated()));
        return 0;
    }

} // namespace

int EquilibriumCommand(const CommandArgs& a)
{
    EquilibriumOptions o;
    // When ReadCommand returns false, the command ends with status 0 without computing anything.
    if (!ReadCommand(a, o.common, [&o](CLI::App& app) {
            DeclareValue(app, "--elements", o.elements);
            DeclareTemperatures(app, o.temperatures);
            DeclareValue(app, "--unit", o.unit);
            DeclareValue(app, "--p", o.pressure);
            DeclareValue(app, "--mix", o.mix);
            DeclareValue(app, "--atoms", o.atoms);
            DeclareValue(app, "--T0", o.t0);
            DeclareValue(app, "--species", o.species);
            DeclareValue(app, "--exclude", o.exclude);
            DeclareValue(app, "--min-fraction", o.minFraction);
            app.add_flag("--adiabatic", o.adiabatic);
            app.add_flag("--batch", o.batch);
            app.add_flag("--extrapolate", o.extrapolate);
        }))
        return 0;
    const TemperatureOptions& t = o.temperatures;
    const Session s = StartSession(o.common, a.argv0,
        { { &t.t, "--T" }, { &t.tFrom, "--T-from" }, { &t.tTo, "--T-to" }, { &o.t0, "--T0" } });
    return Equilibrium(o, s.set, s.dbs, s.sep);
}

} // namespace termika::cli
