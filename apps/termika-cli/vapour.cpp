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
#include <cmath>
#include <memory>

namespace termika::cli {
namespace {

    // --p is meaningful only with --boiling. --boiling cannot be combined with a temperature, a
    // range or --log, and --all-forms switches to the sum over gaseous forms.
    struct VapourOptions {
        CommonOptions common;
        std::optional<std::string> elements;
        TemperatureOptions temperatures;
        std::optional<std::string> unit, pressure;
        bool logarithm = false;
        bool boiling = false;
        bool allForms = false;
    };

    // The unit of --unit: the core computes in pa, mmhg or atm; bar is computed in atm, then
    // converted (1 atm = 1.01325 bar exactly).
    struct VapourUnit {
        PressureUnit core = PressureUnit::Pascal;
        bool bar = false;
    };
    constexpr long double kBarPerAtm = 1.01325L;

    // A missing --unit means pascals. bar is computed in atmospheres with the bar flag set, so
    // every core call sees only pa, mmhg or atm.
    VapourUnit ParseUnit(const VapourOptions& o)
    {
        if (!o.unit || *o.unit == "pa")
            return { PressureUnit::Pascal };
        if (*o.unit == "mmhg")
            return { PressureUnit::MillimetreHg };
        if (*o.unit == "atm")
            return { PressureUnit::Atmosphere };
        if (*o.unit == "bar")
            return { PressureUnit::Atmosphere, true };
        throw UsageError { "единица давления: atm, pa, bar или mmhg, а не " + *o.unit };
    }

    // The pressure (or its decimal logarithm) in the unit, from ln(p / 1 atm).
    long double Pressure(long double lnAtm, VapourUnit unit, bool logarithm)
    {
        // The core turns ln(p / 1 atm) into the core unit. For bar, a logarithm gains
        // log10(1.01325), about 0.0057, and a plain value is multiplied by 1.01325, with an
        // overflow raising MathError.
        const long double p = PressureFromLn(lnAtm, unit.core, logarithm);
        if (!unit.bar)
            return p;
        if (logarithm)
            return p + std::log10(kBarPerAtm);
        if (!std::isfinite(static_cast<double>(p * kBarPerAtm)))
            throw MathError(kFloatOverflow);
        return p * kBarPerAtm;
    }

    std::string LineName(const Substance& cond, VapourUnit unit, bool logarithm)
    {
        std::string name = VapourLineName(cond, unit.core, logarithm);
        // The last "атм" in the core's line name is replaced by "бар", so a bar column is labelled
        // in bar.
        if (unit.bar)
            name.replace(name.rfind(W("атм")), W("атм").size(), W("бар"));
        return name;
    }

    std::unique_ptr<Expr> Expression(const Substance& gas, const Substance& cond, VapourUnit unit, bool logarithm)
    {
        if (!unit.bar)
            return VapourExpression(gas, cond, unit.core, logarithm);
        // The bar expression wraps the atmosphere text: multiplied by 1.01325, or with
        // LN(1.01325)/LN(10) added for the decimal logarithm, which matches Pressure.
        const std::string atm = VapourExpressionText(VapourBaseText(gas, cond), unit.core, logarithm);
        auto e = std::make_unique<Expr>(std::vector<const Substance*> { &gas, &cond });
        e->SetText(logarithm ? "(" + atm + ")+LN(1.01325)/LN(10)" : "1.01325*(" + atm + ")");
        return e;
    }

    // --p, or 1 atm in the unit; a pressure not above zero is never reached.
    long double BoilingPressure(const VapourOptions& o, VapourUnit unit)
    {
        if (o.temperatures.t || o.temperatures.Range() || o.logarithm)
            throw UsageError { "--boiling не сочетается с --T, --T-from, --T-to, --T-step и --log" };
        // The default is 1 atm in the chosen unit: 101325 Pa, 760 mmHg, 1 atm or 1.01325 bar.
        if (!o.pressure)
            return unit.bar ? kBarPerAtm
                : unit.core == PressureUnit::Pascal ? 101325
                : unit.core == PressureUnit::MillimetreHg ? 760 : 1;
        long double p = 0;
        try {
            p = StrToReal(*o.pressure);
        } catch (const Error&) {
            throw UsageError { "не число после --p: " + *o.pressure };
        }
        // Written as !(p > 0) so that NaN is rejected along with zero and negatives.
        if (!(p > 0))
            throw UsageError { "давление должно быть положительным" };
        return p;
    }

    // A pressure of the unit in the core's unit.
    long double CorePressure(long double p, VapourUnit unit) { return unit.bar ? p / kBarPerAtm : p; }

    // The condensed substance and every form within their polynomials' intervals.
    bool InRange(const FormsVapour& v)
    {
        return v.CondensedInRange
            && std::all_of(v.Parts.begin(), v.Parts.end(), [](const FormsVapour::Part& p) { return p.Covered; });
    }

    // The total over every gas whose composition is a whole multiple of the condensed substance's,
    // each left out where its polynomials do not reach.
    int VapourOfAllForms(const VapourOptions& o, const Substance& cond, VapourUnit unit, char sep)
    {
        // VapourForms searches only FoundSubstances, so gases outside the searched elements are
        // never summed.
        const auto forms = VapourForms(FoundSubstances, cond);
        if (forms.empty())
            throw Error(W("Среди найденных веществ нет газа, состав которого кратен составу ") + cond.Name);
        std::string names;
        for (const VapourForm& f : forms)
            names += (names.empty() ? "" : ", ") + f.Gas->Name;
        const std::string vapourLine = WinToUtf8(W("пар: ") + names) + "\n";
        // This helper prints one decimal in the display unit and is used only for messages.
        const auto celsius = [&](double T) { return RealToStrF1(T - static_cast<double>(TempOffset), sep); };

        if (o.boiling) {
            const long double p = BoilingPressure(o, unit);
            // The boiling temperature is solved in the core unit. When no temperature reaches the
            // pressure, the error reports the forms' combined interval.
            const auto T = BoilingTemperatureOfForms(forms, cond, CorePressure(p, unit), unit.core);
            if (!T) {
                const auto [lo, hi] = FormsRange(forms, cond);
                throw Error(W("Давление ") + RealToStrG(7, p, sep) + W(" не достигается в интервале полиномов ")
                    + celsius(lo) + "..." + celsius(hi));
            }
            Print(vapourLine);
            Print(WinToUtf8(RealToStrG(7, static_cast<long double>(*T) - TempOffset, sep)) + "\n");
            return 0;
        }
        // Reaching here means --boiling is off, so any --p is an error.
        if (o.pressure)
            throw UsageError { "--p только вместе с --boiling" };
        if (o.temperatures.Range()) {
            // A temperature where no form is covered, or where Pressure throws, becomes a failed
            // cell instead of stopping the table. A star marks a total whose parts are not all
            // inside their intervals.
            return PrintTable( // laid out as for one gas
                o.temperatures, { LineName(cond, unit, o.logarithm) },
                [&](double T) {
                    const FormsVapour v = VapourOfForms(forms, cond, T);
                    try {
                        if (!v.AnyCovered)
                            return std::vector<std::string> { FailedCell() };
                        return std::vector<std::string> { RealToStrG(7, Pressure(v.LnTotal, unit, o.logarithm), sep)
                            + (InRange(v) ? "" : "*") };
                    } catch (const Error&) {
                        return std::vector<std::string> { FailedCell() };
                    }
                },
                sep, vapourLine);
        }
        // A single temperature defaults to 298.15 K.
        const double T = o.temperatures.t ? Kelvins(*o.temperatures.t, "--T") : 298.15;
        const FormsVapour v = VapourOfForms(forms, cond, T);
        if (!v.AnyCovered)
            throw Error(W("Ни у одной формы пара нет полинома при ") + celsius(T));
        const std::string total = RealToStrG(7, Pressure(v.LnTotal, unit, o.logarithm), sep);
        Print(vapourLine);
        Print(WinToUtf8(total) + (InRange(v) ? "" : "\t(вне интервалов полиномов)") + "\n");
        // Partial pressures are listed only when --T was given, not for the default temperature.
        if (o.temperatures.t) // each form's partial pressure, in the same unit
            for (const auto& part : v.Parts)
                Print(WinToUtf8("# " + part.Form.Gas->Name + "\t"
                          + (part.Covered ? RealToStrG(7, Pressure(part.LnPressure, unit, o.logarithm), sep)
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
        const VapourUnit unit = ParseUnit(o);
        SearchSubstances(set, ParseElements(SplitList(*o.elements)), dbs, FoundSubstances);
        const std::string name = Utf8ToWin(o.common.positional[0]);
        const Substance* cond = FoundSubstances.FindByName(name);
        if (!cond)
            throw Error(W("Вещество ") + name + W(" не найдено среди веществ из указанных элементов"));
        if (cond->IsGas())
            throw Error(W("Вещество ") + name + W(" не конденсированное"));
        // With --all-forms no same-composition partner is needed.
        if (o.allForms)
            return VapourOfAllForms(o, *cond, unit, sep);
        const Substance* gas = FindGasPartner(FoundSubstances, *cond);
        if (!gas)
            throw Error(W("Среди найденных веществ нет газа того же состава, что ") + name);
        // A gas with the same name as the condensed substance could not be told apart in the
        // expression text, so the pair is refused.
        if (!PairUsable(*gas, *cond))
            throw Error(W("Газ того же состава носит то же имя ") + name + W(": выражение не различит их"));
        const std::string vapourLine = WinToUtf8(W("пар: ") + gas->Name) + "\n";

        if (o.boiling) {
            const long double p = BoilingPressure(o, unit);
            const auto T = BoilingTemperature(*gas, *cond, CorePressure(p, unit), unit.core);
            // The error reports the interval common to both substances: the larger of the two
            // minimum temperatures to the smaller of the two maximums.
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
        const auto e = Expression(*gas, *cond, unit, o.logarithm);
        // A name the expression language cannot read raises an error here, before any values are
        // printed.
        e->CheckError(); // a name the language cannot read
        return PrintValues(o.temperatures, { e.get() }, { LineName(*cond, unit, o.logarithm) }, sep, vapourLine);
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
