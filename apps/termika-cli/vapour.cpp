// termika-cli vapour: the saturated vapour pressure over a condensed substance, its boiling point,
// and the total over every gaseous form.

#include "cli_common.h"

#include <CLI/CLI.hpp>

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "foundation/units.h"
#include "tools/vapour_model.h"

#include <algorithm>

namespace termika::cli {
namespace {

    struct VapourOptions {
        CommonOptions common;
        std::optional<std::string> elements;
        TemperatureOptions temperatures;
        std::optional<std::string> unit, pressure;
        bool logarithm = false;
        bool boiling = false;
        bool allForms = false;
    };

    PressureUnit ParseUnit(const VapourOptions& o)
    {
        if (!o.unit || *o.unit == "pa")
            return PressureUnit::Pascal;
        if (*o.unit == "mmhg")
            return PressureUnit::MillimetreHg;
        if (*o.unit == "atm")
            return PressureUnit::Atmosphere;
        throw UsageError { "единица давления: atm, pa или mmhg, а не " + *o.unit };
    }

    // --p, or 1 atm in the unit.
    long double BoilingPressure(const VapourOptions& o, PressureUnit unit)
    {
        if (o.temperatures.t || o.temperatures.Range() || o.logarithm)
            throw UsageError { "--boiling не сочетается с --T, --T-from, --T-to, --T-step и --log" };
        if (!o.pressure)
            return unit == PressureUnit::Pascal ? 101325 : unit == PressureUnit::MillimetreHg ? 760 : 1;
        try {
            return StrToReal(*o.pressure);
        } catch (const Error&) {
            throw UsageError { "не число после --p: " + *o.pressure };
        }
    }

    // The condensed substance and every form within their polynomials' intervals.
    bool InRange(const FormsVapour& v)
    {
        return v.CondensedInRange
            && std::all_of(v.Parts.begin(), v.Parts.end(), [](const FormsVapour::Part& p) { return p.Covered; });
    }

    // The total over every gas whose composition is a whole multiple of the condensed substance's,
    // each left out where its polynomials do not reach.
    int VapourOfAllForms(const VapourOptions& o, const Substance& cond, PressureUnit unit, char sep)
    {
        const auto forms = VapourForms(FoundSubstances, cond);
        if (forms.empty())
            throw Error(W("Среди найденных веществ нет газа, состав которого кратен составу ") + cond.Name);
        std::string names;
        for (const VapourForm& f : forms)
            names += (names.empty() ? "" : ", ") + f.Gas->Name;
        const std::string vapourLine = WinToUtf8(W("пар: ") + names) + "\n";
        const auto celsius = [&](double T) { return RealToStrF1(T - static_cast<double>(TempOffset), sep); };

        if (o.boiling) {
            const long double p = BoilingPressure(o, unit);
            const auto T = BoilingTemperatureOfForms(forms, cond, p, unit);
            if (!T) {
                const auto [lo, hi] = FormsRange(forms, cond);
                throw Error(W("Давление ") + RealToStrG(7, p, sep) + W(" не достигается в интервале полиномов ")
                    + celsius(lo) + "..." + celsius(hi));
            }
            Print(vapourLine);
            Print(WinToUtf8(RealToStrG(7, static_cast<long double>(*T) - TempOffset, sep)) + "\n");
            return 0;
        }
        if (o.pressure)
            throw UsageError { "--p только вместе с --boiling" };
        if (o.temperatures.Range()) {
            return PrintTable( // laid out as for one gas
                o.temperatures, { VapourLineName(cond, unit, o.logarithm) },
                [&](double T) {
                    const FormsVapour v = VapourOfForms(forms, cond, T);
                    try {
                        if (!v.AnyCovered)
                            return std::vector<std::string> { FailedCell() };
                        return std::vector<std::string> { RealToStrG(7, PressureFromLn(v.LnTotal, unit, o.logarithm), sep)
                            + (InRange(v) ? "" : "*") };
                    } catch (const Error&) {
                        return std::vector<std::string> { FailedCell() };
                    }
                },
                sep, vapourLine);
        }
        const double T = o.temperatures.t ? Kelvins(*o.temperatures.t, "--T") : 298.15;
        const FormsVapour v = VapourOfForms(forms, cond, T);
        if (!v.AnyCovered)
            throw Error(W("Ни у одной формы пара нет полинома при ") + celsius(T));
        const std::string total = RealToStrG(7, PressureFromLn(v.LnTotal, unit, o.logarithm), sep);
        Print(vapourLine);
        Print(WinToUtf8(total) + (InRange(v) ? "" : "\t(вне интервалов полиномов)") + "\n");
        if (o.temperatures.t) // each form's partial pressure, in the same unit
            for (const auto& part : v.Parts)
                Print(WinToUtf8("# " + part.Form.Gas->Name + "\t"
                          + (part.Covered ? RealToStrG(7, PressureFromLn(part.LnPressure, unit, o.logarithm), sep)
                                          : W("вне интервала полиномов")))
                    + "\n");
        return 0;
    }

    int Vapour(const VapourOptions& o, const DatabaseSet& set, DatabaseMask dbs, char sep)
    {
        if (o.common.positional.size() != 1)
            throw UsageError { "vapour ждёт одно имя конденсированного вещества" };
        if (!o.elements)
            throw UsageError { "vapour требует --elements" };
        const PressureUnit unit = ParseUnit(o);
        SearchSubstances(set, ParseElements(SplitList(*o.elements)), dbs, FoundSubstances);
        const std::string name = Utf8ToWin(o.common.positional[0]);
        const Substance* cond = FoundSubstances.FindByName(name);
        if (!cond)
            throw Error(W("Вещество ") + name + W(" не найдено среди веществ из указанных элементов"));
        if (cond->IsGas())
            throw Error(W("Вещество ") + name + W(" не конденсированное"));
        if (o.allForms)
            return VapourOfAllForms(o, *cond, unit, sep);
        const Substance* gas = FindGasPartner(FoundSubstances, *cond);
        if (!gas)
            throw Error(W("Среди найденных веществ нет газа того же состава, что ") + name);
        if (!PairUsable(*gas, *cond))
            throw Error(W("Газ того же состава носит то же имя ") + name + W(": выражение не различит их"));
        const std::string vapourLine = WinToUtf8(W("пар: ") + gas->Name) + "\n";

        if (o.boiling) {
            const long double p = BoilingPressure(o, unit);
            const auto T = BoilingTemperature(*gas, *cond, p, unit);
            if (!T)
                throw Error(W("Давление ") + RealToStrG(7, p, sep) + W(" не достигается в общем интервале полиномов ")
                    + RealToStrF1(std::max(gas->MinT(), cond->MinT()) - static_cast<double>(TempOffset), sep) + "..."
                    + RealToStrF1(std::min(gas->MaxT(), cond->MaxT()) - static_cast<double>(TempOffset), sep));
            Print(vapourLine);
            Print(WinToUtf8(RealToStrG(7, static_cast<long double>(*T) - TempOffset, sep)) + "\n");
            return 0;
        }
        if (o.pressure)
            throw UsageError { "--p только вместе с --boiling" };
        const auto e = VapourExpression(*gas, *cond, unit, o.logarithm);
        e->CheckError(); // a name the language cannot read
        return PrintValues(o.temperatures, { e.get() }, { VapourLineName(*cond, unit, o.logarithm) }, sep, vapourLine);
    }

} // namespace

int VapourCommand(const CommandArgs& a)
{
    VapourOptions o;
    if (!ReadCommand(a, o.common, [&o](CLI::App& app) {
            DeclareValue(app, "--elements", o.elements);
            DeclareTemperatures(app, o.temperatures);
            DeclareValue(app, "--unit", o.unit);
            DeclareValue(app, "--p", o.pressure);
            app.add_flag("--log", o.logarithm);
            app.add_flag("--boiling", o.boiling);
            app.add_flag("--all-forms", o.allForms);
        }))
        return 0;
    const TemperatureOptions& t = o.temperatures;
    const Session s
        = StartSession(o.common, a.argv0, { { &t.t, "--T" }, { &t.tFrom, "--T-from" }, { &t.tTo, "--T-to" } });
    return Vapour(o, s.set, s.dbs, s.sep);
}

} // namespace termika::cli
