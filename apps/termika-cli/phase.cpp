// termika-cli phase: the phase diagram of two condensed substances, and the fit of the Margules
// constants to measured points.

#include "cli_common.h"

#include <CLI/CLI.hpp>

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "foundation/paths.h"
#include "foundation/settings.h"
#include "foundation/units.h"
#include "phase/margules.h"
#include "phase/solver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace termika::cli {
namespace {

    // Every option is optional. Defaults are applied in Phase: kind cigar, model ideal, and all
    // four constants zero when --const1 or --const2 is absent.
    struct PhaseOptions {
        CommonOptions common;
        std::optional<std::string> elements;
        std::optional<std::string> kind, model, const1, const2, fit, fitParams;
    };

    // The points of the two series in the order the diagram keeps them (by composition).
    struct PhaseRecorder : PhaseSink {
        // series[0] is filled by AddPoint1 and series[1] by AddPoint2. Each stays sorted by
        // composition x and is printed in that order.
        std::vector<std::pair<long double, long double>> series[2];
        // axisLo and axisHi are meaningful only when axis is true, that is, after SetAxisRange has
        // been called.
        long double axisLo = 0, axisHi = 0;
        bool axis = false, cleared = false;
        // The field is named empty but holds the NoDiagram reason; an empty string means no reason
        // was given.
        std::string empty; // why no diagram (Windows-1251)
        void Add(int s, long double x, long double T)
        {
            auto& v = series[s];
            // upper_bound puts the new point after every point with the same x, so equal
            // compositions keep their arrival order. Example: for x values 0.1, 0.3, 0.5, adding x
            // = 0.3 inserts it between the old 0.3 and 0.5.
            const auto at = std::upper_bound(v.begin(), v.end(), x, [](long double a, const auto& p) { return a < p.first; });
            v.insert(at, { x, T });
        }
        void AddPoint1(long double x, long double T) override { Add(0, x, T); }
        void AddPoint2(long double x, long double T) override { Add(1, x, T); }
        // Every point is recorded whatever the visibility request, so the request is dropped.
        void ShowSeries(bool) override {}
        void SetAxisRange(long double lo, long double hi) override
        {
            axisLo = lo;
            axisHi = hi;
            axis = true;
        }
        void ClearSeries() override
        {
            series[0].clear();
            series[1].clear();
            // cleared lets Phase tell an arithmetic failure while building a eutectic from a run
            // that produced no points at all.
            cleared = true;
        }
        struct Point {
            std::string what; // Windows-1251
            long double x, T;
        };
        std::vector<Point> invariants;
        void Invariant(const std::string& what, long double x, long double T) override { invariants.push_back({ what, x, T }); }
        void NoDiagram(const std::string& reason) override { empty = reason; }
    };

    // Absent text gives four zeros. Otherwise the list must have exactly four items, in the order
    // A1, B1, A2, B2. A StrToReal failure is reported as a usage error that names the bad item.
    std::vector<long double> ParseConstants(const std::optional<std::string>& text, const char* option)
    {
        std::vector<long double> c(4, 0);
        if (!text)
            return c;
        const auto items = SplitList(*text);
        if (items.size() != 4)
            throw UsageError { std::string(option) + " ждёт четыре числа: A1,B1,A2,B2" };
        for (std::size_t k = 0; k < 4; ++k) {
            try {
                c[k] = StrToReal(items[k]); // energies of the current unit, as R is
            } catch (const Error&) {
                throw UsageError { std::string("не число в ") + option + ": " + items[k] };
            }
        }
        return c;
    }

    // Options are checked before anything is loaded: positional count, --elements, kind, model,
    // the --fit and --fit-params dependencies, then both transition numbers.
    int Phase(const PhaseOptions& o, const DatabaseSet& set, DatabaseMask dbs, char sep)
    {
        if (o.common.positional.size() != 4)
            throw UsageError { "phase ждёт ИМЯ1 K1 ИМЯ2 K2" };
        if (!o.elements)
            throw UsageError { "phase требует --elements" };
        const std::string kind = o.kind.value_or("cigar"), model = o.model.value_or("ideal");
        if (kind != "cigar" && kind != "eutectic")
            throw UsageError { "вид диаграммы: cigar или eutectic, а не " + kind };
        if (model != "ideal" && model != "quasi" && model != "margules")
            throw UsageError { "модель: ideal, quasi или margules, а не " + model };
        // --fit and --fit-params require the Margules model, and --fit-params also requires --fit.
        if ((o.fit || o.fitParams) && model != "margules")
            throw UsageError { "--fit и --fit-params только с --model margules" };
        if (o.fitParams && !o.fit)
            throw UsageError { "--fit-params только вместе с --fit" };
        // Only a whole number from 1 to 8 is accepted. Text that does not parse, "2.5" (fails the
        // floor test) and "9" (out of range) all reach the same usage error.
        const auto transition = [](const std::string& text) {
            try {
                const double k = StrToReal(text);
                if (k == std::floor(k) && k >= 1 && k <= 8)
                    return static_cast<int>(k);
            } catch (const Error&) {
            }
            throw UsageError { "номер полинома перехода — целое от 1 до 8, а не " + text };
        };
        const int k1 = transition(o.common.positional[1]), k2 = transition(o.common.positional[3]);
        SearchSubstances(set, ParseElements(SplitList(*o.elements)), dbs, FoundSubstances);
        // The UTF-8 name is converted to Windows-1251 before lookup. The substance must be among
        // those just searched and must not be a gas.
        const auto find = [](const std::string& utf8) -> const Substance& {
            const std::string name = Utf8ToWin(utf8);
            const Substance* s = FoundSubstances.FindByName(name);
            if (!s)
                throw Error(W("Вещество ") + name + W(" не найдено среди веществ из указанных элементов"));
            if (s->IsGas())
                throw Error(W("Вещество ") + name + W(" не конденсированное"));
            return *s;
        };
        const Substance &s1 = find(o.common.positional[0]), &s2 = find(o.common.positional[2]);
        // MakeComponent takes the transition number k. The loop below also reads polynomial k + 1,
        // and with k up to 8 that polynomial may be number 9.
        PhaseComponent c1 = MakeComponent(s1, k1), c2 = MakeComponent(s2, k2);
        const auto consts1 = ParseConstants(o.const1, "--const1"), consts2 = ParseConstants(o.const2, "--const2");
        // The constants are energies of the current unit, as the window's fields take them.
        c1.A1 = consts1[0], c1.B1 = consts1[1], c1.A2 = consts1[2], c1.B2 = consts1[3];
        c2.A1 = consts2[0], c2.B1 = consts2[1], c2.A2 = consts2[2], c2.B2 = consts2[3];
        // When polynomials k and k + 1 share a phase, only a warning goes to stderr and the run
        // continues.
        for (const Substance* s : { &s1, &s2 }) {
            const int k = s == &s1 ? k1 : k2;
            if (s->Poly(k).Phase == s->Poly(k + 1).Phase)
                std::fprintf(stderr, "termika-cli: предупреждение: у %s полиномы %d и %d одной фазы (%s)\n",
                    WinToUtf8(s->Name).c_str(), k, k + 1, WinToUtf8(PhaseName(s->Poly(k).Phase)).c_str());
        }
        // The secant temperatures come from the user's termika.ini settings.
        const IniFile ini(UserConfigDir() / "termika.ini");
        const StartupSettings st = LoadSettings(ini);
        PhaseJob job = MakeJob(c1, c2, model == "quasi", kind == "eutectic" ? PhaseKind::Eutectic : PhaseKind::Cigar,
            st.SecantT1, st.SecantT2, 0);
        // The Margules flag is set on the job after MakeJob, which takes only the quasi flag.
        job.Margules = model == "margules";
        // num gives seven significant digits with the session's decimal separator, converted to
        // UTF-8.
        const auto num = [sep](long double v) { return WinToUtf8(RealToStrG(7, v, sep)); };
        const auto temp = [&num](long double T) { return num(T - TempOffset); }; // in the unit of --celsius
        std::string fitted;
        if (o.fit) {
            std::ifstream in(fs::path(*o.fit), std::ios::binary);
            if (!in)
                throw Error(W("Не могу открыть файл ") + Utf8ToWin(*o.fit));
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Without --fit-params the default choice for the diagram kind is used. With it, the
            // choice is reset, each listed constant switches on its own flag, and separate clears
            // Symmetric.
            FitChoice choice = DefaultFitChoice(job.Kind);
            if (o.fitParams) {
                choice = { false, false, false, false, true };
                for (const std::string& item : SplitList(*o.fitParams)) {
                    if (item == "A1")
                        choice.A1 = true;
                    else if (item == "B1")
                        choice.B1 = true;
                    else if (item == "A2")
                        choice.A2 = true;
                    else if (item == "B2")
                        choice.B2 = true;
                    else if (item == "separate")
                        choice.Symmetric = false;
                    else
                        throw UsageError { "--fit-params: A1, B1, A2, B2 и separate, а не " + item };
                }
            }
            // The measured-points file is read raw, converted to Windows-1251 and parsed. An empty
            // constant list means the fit failed and its Problem becomes the error. A Problem
            // alongside constants is only printed as a comment line.
            const FitResult f = FitMargules(job, ReadMeasuredPoints(Utf8ToWin(text)), choice);
            if (f.Constants.empty())
                throw Error(f.Problem);
            for (const FittedConstant& c : f.Constants)
                fitted += "# " + WinToUtf8(c.Name) + "\t" + num(c.Value) + "\t± "
                    + (std::isfinite(static_cast<double>(c.StdError)) ? num(c.StdError) : std::string("-")) + "\n";
            fitted += "# невязка, K\t" + num(f.RmsKelvins) + "\t" + std::to_string(f.Points) + " точек\n";
            if (!f.Problem.empty())
                fitted += "# подбор: " + WinToUtf8(f.Problem) + "\n";
            // The fitted job replaces the original, and c1 and c2 are refreshed so the header
            // lines show the fitted components.
            job = f.Job;
            c1 = job.Comp1;
            c2 = job.Comp2;
        }
        PhaseRecorder r;
        StopSignal stop;
        // RunPhaseJob delivers its results only through the recorder's callbacks.
        RunPhaseJob(job, r, stop);

        // Quasiregular solutions are named only for a cigar. A eutectic under the quasi model is
        // labelled with the ideal-solutions name.
        const std::string modelName = model == "margules" ? "Маргулес\n"
            : model == "quasi" && kind != "eutectic"      ? "квазирегулярные растворы\n"
                                                          : "совершенные растворы\n";
        std::string out = fitted + (kind == "eutectic" ? "# Эвтектика\t" : "# Сигара\t") + modelName;
        for (const PhaseComponent* c : { &c1, &c2 })
            out += "# " + WinToUtf8(c->Name) + "\t" + std::to_string(c->LowerPoly) + "-" + std::to_string(c->UpperPoly) + "\t"
                + temp(c->TTrans) + "\n";
        // An empty diagram still exits with 0. The reason is chosen in priority order: the same
        // substance twice, the NoDiagram reason, an arithmetic failure (cleared), then no points.
        if (r.series[0].empty() && r.series[1].empty()) {
            out += "# пусто: ";
            out += &s1 == &s2 ? "одно и то же вещество дважды"
                : !r.empty.empty() ? WinToUtf8(r.empty)
                : r.cleared   ? "ошибка арифметики при построении эвтектики"
                              : "ни одной точки";
            Print(out + "\n");
            return 0;
        }
        if (r.axis)
            out += "# T\t" + temp(r.axisLo) + "\t" + temp(r.axisHi) + "\n";
        // Te is printed only for a non-Margules eutectic and only when EutecticTemperature returns
        // a value. The line also gives K of component 2 at Te.
        if (kind == "eutectic" && !job.Margules)
            if (const auto Te = EutecticTemperature(job))
                out += "# Te\t" + temp(*Te) + "\t" + num(K(job, job.Comp2, *Te)) + "\n";
        for (const auto& p : r.invariants)
            out += "# " + WinToUtf8(p.what) + "\t" + temp(p.T) + "\t" + num(p.x) + "\n";
        // The header row is followed by every row of series 1, then every row of series 2, each in
        // ascending x.
        out += "серия\tx\tT, " + WinToUtf8(TrimText(TempUnitName)) + "\n";
        for (int s = 0; s < 2; ++s)
            for (const auto& [x, T] : r.series[s])
                out += std::to_string(s + 1) + "\t" + num(x) + "\t" + temp(T) + "\n";
        Print(out);
        return 0;
    }

} // namespace

int PhaseCommand(const CommandArgs& a)
{
    PhaseOptions o;
    if (!ReadCommand(a, o.common, [&o](CLI::App& app) {
            DeclareValue(app, "--elements", o.elements);
            DeclareValue(app, "--kind", o.kind);
            DeclareValue(app, "--model", o.model);
            DeclareValue(app, "--const1", o.const1);
            DeclareValue(app, "--const2", o.const2);
            DeclareValue(app, "--fit", o.fit, true);
            DeclareValue(app, "--fit-params", o.fitParams);
        }))
        return 0;
    const Session s = StartSession(o.common, a.argv0);
    return Phase(o, s.set, s.dbs, s.sep);
}

} // namespace termika::cli
