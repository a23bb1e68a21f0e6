/*
 * Computes saturated vapour pressure over a condensed substance as ln(P/1 atm) = (Ф_gas −
 * N·Ф_cond)/R, where N is how many condensed formula units one gas molecule holds. The single-gas
 * path pairs the condensed substance with the first gas of the same composition and evaluates an
 * Expr compiled from text. The forms path takes every gas that is a whole multiple of the
 * composition and sums their pressures in VapourOfForms. Text builders give matching expressions
 * for graphs and tables. Boiling temperatures come from scanning for the first temperature at
 * which ln P reaches the target, and units enter only as an added ln offset.
 */
#include "tools/vapour_model.h"

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "foundation/roots.h"
#include "foundation/units.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace termika {
namespace {

    constexpr long double kLn10 = 2.302585092994045684017991454684364208L;

    // ln of the unit's number of units in one atmosphere.
    long double LnUnitsPerAtm(PressureUnit unit)
    {
        // The value is ln 1 = 0 for atmospheres. For pascals it is ln 101325 ≈ 11.526.
        switch (unit) {
        case PressureUnit::Pascal:
            return std::log(101325.0L);
        case PressureUnit::MillimetreHg:
            return std::log(760.0L);
        case PressureUnit::Atmosphere:
            break;
        }
        return 0;
    }

    // ln(P / 1 atm) at T [K] from the two substances themselves, and whether both polynomials
    // were inside their intervals.
    long double LnPressureAtm(const Substance& gas, const Substance& condensed, double T, bool& inRange)
    {
        // CalcPhi takes the temperature divided by 10000, as in every call in this file.
        const double w = T / 10000;
        const long double phiGas = gas.CalcPhi(gas.PolyIndex(T, &inRange), w);
        const long double phiCond = condensed.CalcPhi(condensed.PolyIndex(T, &inRange), w);
        return (phiGas - phiCond) / GasConst;
    }

    // The first root of f on a fine scan of [lo, hi]. f is NaN where it is not defined; a change
    // of sign that is a jump of f (where a vapour form's polynomials begin) is passed over.
    template <typename F> std::optional<double> FirstCrossing(double lo, double hi, F f)
    {
        constexpr int kSteps = 400;
        constexpr long double kRootTolerance = 1e-2; // in ln p: 1 % of the pressure
        const auto root = FirstRoot([&](long double T) { return f(static_cast<double>(T)); },
            [&](int k) { return k == kSteps ? hi : lo + (hi - lo) * k / kSteps; }, kSteps, kRootTolerance,
            OnJump::PassOver);
        return root ? std::optional<double>(static_cast<double>(*root)) : std::nullopt;
    }

    // The atoms of each element, whatever the order of the pairs.
    std::map<int, int> Atoms(const Composition& c)
    {
        std::map<int, int> atoms;
        // Pairs are an element code followed by its count, at most five pairs. A zero code ends
        // them early, and a repeated code is summed.
        for (std::size_t k = 0; k < 10 && c[k] != 0; k += 2)
            atoms[c[k]] += c[k + 1];
        return atoms;
    }

    // N when `gas` holds N times the atoms of `condensed` (N ≥ 1), else 0.
    int Multiple(const Composition& gas, const Composition& condensed)
    {
        const auto g = Atoms(gas), c = Atoms(condensed);
        // Both compositions must have the same set of elements: H4O2 over H2O gives 2, while H2O2
        // over H2O gives 0 because H gives ratio 1 and O gives 2.
        if (g.size() != c.size() || c.empty())
            return 0;
        int n = 0;
        for (const auto& [element, count] : c) {
            const auto at = g.find(element);
            if (at == g.end() || count <= 0 || at->second % count != 0)
                return 0;
            const int m = at->second / count;
            if (m < 1 || (n != 0 && m != n))
                return 0;
            n = m;
        }
        return n;
    }

    // A temperature typed in the current unit, with either decimal separator (the keypad types the
    // locale's one), in kelvins; nothing when it is no number.
    std::optional<double> TypedKelvins(const std::string& text)
    {
        try {
            // Adding TempOffset turns the typed value into kelvins.
            return static_cast<double>(StrToReal(text) + TempOffset);
        } catch (const Error&) {
            return std::nullopt;
        }
    }

    std::string UnitSuffix(PressureUnit unit, bool logarithm)
    {
        switch (unit) {
        case PressureUnit::Pascal:
            // With the logarithm, the unit goes inside the parentheses: "log P(X, Па)" as against
            // "P(X), Па".
            return W(logarithm ? ", Па)" : "), Па");
        case PressureUnit::MillimetreHg:
            return W(logarithm ? ", мм.рт.ст)" : "), мм.рт.ст");
        case PressureUnit::Atmosphere:
            break;
        }
        return W(logarithm ? ", атм)" : "), атм");
    }

} // namespace

bool SameComposition(const Composition& a, const Composition& b)
{
    // Only the pairs up to the first zero code are compared, and in order. Unlike Multiple, the
    // same pairs in a different order do not match.
    for (std::size_t k = 0; k < 10; k += 2) {
        if (a[k] != b[k])
            return false;
        if (a[k] == 0)
            return true; // the terminator: the pairs before it agree
        if (a[k + 1] != b[k + 1])
            return false;
    }
    return true; // five pairs, all the same
}

const Substance* FindGasPartner(const SubstanceList& list, const Substance& condensed)
{
    // The first gas in list order wins.
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const Substance& s = list.At(i);
        if (s.IsGas() && SameComposition(s.Comp, condensed.Comp))
            return &s;
    }
    return nullptr;
}

std::string VapourBaseText(const Substance& gas, const Substance& condensed)
{
    // For gas G and condensed C this gives "(G.Ф-C.Ф)/R", which is ln(P/1 atm).
    return "(" + gas.Name + W(".Ф") + "-" + condensed.Name + W(".Ф)") + "/R";
}

std::string VapourExpressionText(const std::string& b, PressureUnit unit, bool logarithm)
{
    switch (unit) {
    case PressureUnit::Pascal:
        // The ln of units per atmosphere is added first, and dividing by LN(10) then turns ln into
        // log10.
        return logarithm ? "(" + b + "+LN(101325))/LN(10)" : "101325*EXP(" + b + ")";
    case PressureUnit::MillimetreHg:
        return logarithm ? "(" + b + "+LN(760))/LN(10)" : "760*EXP(" + b + ")";
    case PressureUnit::Atmosphere:
        break;
    }
    return logarithm ? b + "/LN(10)" : "EXP(" + b + ")";
}

std::string VapourLineName(const Substance& condensed, PressureUnit unit, bool logarithm)
{
    return (logarithm ? "log P(" : "P(") + CutQualifier(condensed.Name) + UnitSuffix(unit, logarithm);
}

std::unique_ptr<Expr> VapourExpression(
    const Substance& gas, const Substance& condensed, PressureUnit unit, bool logarithm)
{
    auto e = std::make_unique<Expr>(std::vector<const Substance*> { &gas, &condensed });
    e->SetText(VapourExpressionText(VapourBaseText(gas, condensed), unit, logarithm));
    return e;
}

bool PairUsable(const Substance& gas, const Substance& condensed)
{
    return gas.Name != condensed.Name;
}

long double PressureFromLn(long double x, PressureUnit unit, bool logarithm)
{
    // At x = 0 (1 atm) in mm Hg, lnP = ln 760, which gives 2.881 with the logarithm and 760
    // without.
    const long double lnP = x + LnUnitsPerAtm(unit);
    if (logarithm)
        return lnP / kLn10;
    const long double p = std::exp(lnP);
    // An exponential overflow becomes MathError instead of an infinite reading.
    if (!std::isfinite(p))
        throw MathError(kFloatOverflow);
    return p;
}

VapourReading VapourRecalculate(const Substance* condensed, const Substance* gas, const std::string& temperature,
    PressureUnit unit, bool logarithm, char separator)
{
    // This default reading is returned when the temperature is no number or either substance is
    // missing.
    VapourReading r { VapourReading::State::NoData, W("нет данных"), false, "" };
    const auto T = TypedKelvins(temperature);
    if (!condensed || !T || !gas)
        return r;
    if (!PairUsable(*gas, *condensed))
        return { VapourReading::State::Error, "Error", false, "" }; // the expression could not tell them apart
    try {
        // The expression over exactly these two substances, compiled as the window sends it.
        Expr e(std::vector<const Substance*> { gas, condensed });
        e.SetText(VapourBaseText(*gas, *condensed));
        e.T = *T;
        const long double x = e.Evaluate();
        const long double y = PressureFromLn(x, unit, logarithm);
        return { VapourReading::State::Value, RealToStrG(5, y, separator), e.InRange, "" };
    } catch (const std::exception& e) {
        return { VapourReading::State::Error, "Error", false, e.what() };
    }
}

std::optional<double> BoilingTemperature(
    const Substance& gas, const Substance& condensed, long double pressure, PressureUnit unit)
{
    // A NaN pressure also fails !(pressure > 0).
    if (!(pressure > 0) || gas.PolyCount < 1 || condensed.PolyCount < 1)
        return std::nullopt;
    const long double target = std::log(pressure) - LnUnitsPerAtm(unit); // ln(P / 1 atm)
    // Only the overlap of the two substances' temperature ranges is scanned. An empty overlap, or
    // one that does not start above 0 K, gives nothing.
    const double lo = std::max(gas.MinT(), condensed.MinT()), hi = std::min(gas.MaxT(), condensed.MaxT());
    if (!(hi > lo) || !(lo > 0))
        return std::nullopt;
    return FirstCrossing(lo, hi, [&](double T) {
        bool inRange = true;
        return LnPressureAtm(gas, condensed, T, inRange) - target;
    });
}

std::vector<VapourForm> VapourForms(const SubstanceList& list, const Substance& condensed)
{
    std::vector<VapourForm> forms;
    std::vector<std::string> taken; // the formulas taken: S2 of database 0 and of database 1 are one gas
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const Substance& s = list.At(i);
        if (!s.IsGas() || s.PolyCount < 1)
            continue;
        // The formula is the name up to its last '_'. A name without '_' is taken whole, because
        // substr with npos keeps everything.
        const std::string formula = s.Name.substr(0, s.Name.rfind('_'));
        if (std::find(taken.begin(), taken.end(), formula) != taken.end())
            continue; // the first in the list, as for the gas of the same composition
        if (const int n = Multiple(s.Comp, condensed.Comp); n > 0) {
            forms.push_back({ &s, n });
            taken.push_back(formula);
        }
    }
    // The sort is stable, so forms with equal N keep their list order.
    std::stable_sort(forms.begin(), forms.end(), [](const VapourForm& a, const VapourForm& b) { return a.N < b.N; });
    return forms;
}

long double FormsVapour::Share(const Part& p) const
{
    // A form's share is P_i/P_total, computed as exp(lnP_i − LnTotal). A form not covered has
    // share 0.
    return p.Covered && AnyCovered ? std::exp(p.LnPressure - LnTotal) : 0;
}

FormsVapour VapourOfForms(const std::vector<VapourForm>& forms, const Substance& condensed, double T)
{
    FormsVapour v;
    const double w = T / 10000;
    const long double phiCond = condensed.CalcPhi(condensed.PolyIndex(T, &v.CondensedInRange), w);
    // Starting at −∞ lets the first covered form's ln pressure become the maximum.
    long double most = -INFINITY;
    for (const VapourForm& f : forms) {
        FormsVapour::Part p { f };
        // A form counts only inside its gas's own range; outside it the form is left out of the
        // sum. The condensed substance is evaluated regardless, and CondensedInRange reports
        // whether T lies in its range.
        p.Covered = f.Gas->PolyCount > 0 && T >= f.Gas->MinT() && T <= f.Gas->MaxT();
        if (p.Covered) {
            p.LnPressure = (f.Gas->CalcPhi(f.Gas->PolyIndex(T), w) - f.N * phiCond) / GasConst;
            most = std::max(most, p.LnPressure);
            v.AnyCovered = true;
        }
        v.Parts.push_back(p);
    }
    if (!v.AnyCovered)
        return v;
    // Summed relative to the largest, so that no exponential overflows on the way.
    long double sum = 0, massSum = 0;
    for (const auto& p : v.Parts)
        if (p.Covered) {
            // With ln pressures 1000 and 999, sum = 1 + e^−1 ≈ 1.368, so LnTotal ≈ 1000.313.
            // MeanMass is the pressure-weighted mean mass, Σ P_i·M_i / Σ P_i.
            const long double x = std::exp(p.LnPressure - most);
            sum += x;
            massSum += x * p.Form.Gas->Mass;
        }
    v.LnTotal = most + std::log(sum);
    v.MeanMass = massSum / sum;
    return v;
}

std::pair<double, double> FormsRange(const std::vector<VapourForm>& forms, const Substance& condensed)
{
    if (condensed.PolyCount < 1 || forms.empty())
        return { 1, 0 };
    double lo = INFINITY, hi = -INFINITY;
    for (const VapourForm& f : forms) {
        lo = std::min(lo, f.Gas->MinT());
        hi = std::max(hi, f.Gas->MaxT());
    }
    // The union of the gas ranges is cut to the condensed substance's range. Gaps where no form
    // covers T give NaN in the scan.
    return { std::max(lo, condensed.MinT()), std::min(hi, condensed.MaxT()) };
}

std::optional<double> BoilingTemperatureOfForms(
    const std::vector<VapourForm>& forms, const Substance& condensed, long double pressure, PressureUnit unit)
{
    const auto [lo, hi] = FormsRange(forms, condensed);
    if (!(pressure > 0) || !(hi > lo) || !(lo > 0))
        return std::nullopt;
    const long double target = std::log(pressure) - LnUnitsPerAtm(unit);
    return FirstCrossing(lo, hi, [&](double T) {
        const FormsVapour v = VapourOfForms(forms, condensed, T);
        // NaN marks a temperature no form covers, which FirstCrossing treats as undefined.
        return v.AnyCovered ? v.LnTotal - target : static_cast<long double>(NAN);
    });
}

std::string FormBaseText(const VapourForm& form, const Substance& condensed)
{
    if (form.N == 1)
        return VapourBaseText(*form.Gas, condensed);
    // For N = 2 this gives "(G.Ф-2*C.Ф)/R".
    return "(" + form.Gas->Name + W(".Ф") + "-" + std::to_string(form.N) + "*" + condensed.Name + W(".Ф)") + "/R";
}

std::string TotalExpressionText(
    const std::vector<VapourForm>& forms, const Substance& condensed, PressureUnit unit, bool logarithm)
{
    std::string sum;
    for (const VapourForm& f : forms)
        sum += (sum.empty() ? "" : "+") + ("EXP(" + FormBaseText(f, condensed) + ")");
    if (logarithm) // ln of the total, then as for one gas
        return VapourExpressionText("LN(" + sum + ")", unit, true);
    switch (unit) {
    case PressureUnit::Pascal:
        return "101325*(" + sum + ")";
    case PressureUnit::MillimetreHg:
        return "760*(" + sum + ")";
    case PressureUnit::Atmosphere:
        break;
    }
    return sum;
}

FormsReading VapourRecalculateForms(const Substance* condensed, const std::vector<VapourForm>& forms,
    const std::string& temperature, PressureUnit unit, bool logarithm, char separator)
{
    FormsReading r;
    r.Total = { VapourReading::State::NoData, W("нет данных"), false, "" };
    // Rows are created up front, one per form and named after its gas, so even a "нет данных"
    // reading lists every form.
    for (const VapourForm& f : forms)
        r.Rows.push_back({ f.Gas->Name, "", "" });
    const auto T = TypedKelvins(temperature);
    if (!condensed || forms.empty() || condensed->PolyCount < 1 || !T || !(*T > 0))
        return r;
    try {
        // Near 0 K the condensed substance's Ф overflows: a reading of "Error", never a throw
        // out of the window's handler.
        const FormsVapour v = VapourOfForms(forms, *condensed, *T);
        if (!v.AnyCovered)
            return r;
        bool inRange = v.CondensedInRange;
        for (std::size_t k = 0; k < v.Parts.size(); ++k) {
            const auto& part = v.Parts[k];
            // The total is flagged in range only if the condensed substance is in range and every
            // form covers T.
            inRange = inRange && part.Covered;
            r.Rows[k].Pressure = part.Covered
                ? RealToStrG(5, PressureFromLn(part.LnPressure, unit, logarithm), separator)
                : W("вне интервала");
            r.Rows[k].Share = part.Covered ? RealToStrF1(100 * static_cast<double>(v.Share(part)), separator) : "";
        }
        r.Total = { VapourReading::State::Value, RealToStrG(5, PressureFromLn(v.LnTotal, unit, logarithm), separator),
            inRange, "" };
    } catch (const std::exception& e) {
        r.Total = { VapourReading::State::Error, "Error", false, e.what() };
        // On an error, all row values are cleared so that no partial figures remain.
        for (auto& row : r.Rows)
            row.Pressure = row.Share = "";
    }
    return r;
}

std::unique_ptr<Expr> TotalExpression(
    const std::vector<VapourForm>& forms, const Substance& condensed, PressureUnit unit, bool logarithm)
{
    // The condensed substance comes first, then every gas; the Expr is built over each substance
    // the text names.
    std::vector<const Substance*> used { &condensed };
    for (const VapourForm& f : forms)
        used.push_back(f.Gas);
    auto e = std::make_unique<Expr>(used);
    e->SetText(TotalExpressionText(forms, condensed, unit, logarithm));
    return e;
}

std::unique_ptr<Expr> FormExpression(
    const VapourForm& form, const Substance& condensed, PressureUnit unit, bool logarithm)
{
    auto e = std::make_unique<Expr>(std::vector<const Substance*> { form.Gas, &condensed });
    e->SetText(VapourExpressionText(FormBaseText(form, condensed), unit, logarithm));
    return e;
}

std::string FormLineName(const VapourForm& form, const Substance&, PressureUnit unit, bool logarithm)
{
    return (logarithm ? "log P(" : "P(") + form.Gas->Name + UnitSuffix(unit, logarithm);
}

std::string TotalLineName(const Substance& condensed, PressureUnit unit, bool logarithm)
{
    return (logarithm ? "log P(" : "P(") + CutQualifier(condensed.Name) + W(", все формы")
        + UnitSuffix(unit, logarithm);
}

} // namespace termika
