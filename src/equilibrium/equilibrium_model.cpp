/*
 * Turns the typed inputs of the equilibrium window into solver inputs, and the solver's answers
 * into text rows, tables and curves. ReadStart, PressureAtm and SweepTemperatures check the
 * starting mixture, the pressure and a temperature range, throwing Error with a message for the
 * user. RunSweep then solves each temperature in turn with one solver and keeps, for each point,
 * either an answer or the error text. ShownSpecies, StateRows, PresentSubstances, FractionCurves
 * and MakeSweepTables only read those points. The two sweep tables share one column set, built
 * from every state of the sweep.
 */
#include "equilibrium/equilibrium_model.h"

#include "foundation/codepage.h"
#include "foundation/elements_table.h"
#include "foundation/numtext.h"
#include "foundation/units.h"

#include <algorithm>
#include <cmath>

namespace termika {

// Rows with both cells blank are skipped wherever they stand, so gaps in the table are allowed.
// The first faulty row throws, and its message counts rows from 1, so rows[0] is reported as row
// 1.
StartMixture ReadStart(const std::vector<StartRow>& rows, bool elements, const SubstanceList& list)
{
    StartMixture m;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::string name = TrimText(rows[k].Name), amountText = TrimText(rows[k].Amount);
        if (name.empty() && amountText.empty())
            continue;
        const std::string row = W("Строка ") + std::to_string(k + 1) + ": ";
        if (name.empty())
            throw Error(row + W("не указано ") + (elements ? W("элемент") : W("вещество")));
        double amount = 0;
        try {
            amount = StrToReal(amountText);
        } catch (const Error&) {
            throw Error(row + W("количество — не число: ") + amountText);
        }
        // Written as a negated test so that a NaN amount is refused together with negative ones;
        // zero passes.
        if (!(amount >= 0))
            throw Error(row + W("количество не может быть отрицательным"));
        if (elements) {
            const int n = ElementBySymbol(name);
            // A result of 0 is taken to mean that no element has this symbol.
            if (n == 0)
                throw Error(row + W("нет элемента ") + name);
            m.Elements.push_back({ n, amount });
        } else {
            // The name is looked up only in `list`, so a name that is valid elsewhere but not in
            // the list still fails here.
            const Substance* s = list.FindByName(name);
            if (!s)
                throw Error(row + W("нет вещества ") + name + W(" среди найденных"));
            m.Substances.push_back({ s, amount });
        }
    }
    // This runs after the loop, so a table holding only blank rows throws here.
    if (m.Elements.empty() && m.Substances.empty())
        throw Error(W("Исходная смесь не задана"));
    // In substance mode the element amounts are derived from the substances, so Elements is filled
    // in both modes and callers can always use it.
    if (!elements)
        m.Elements = AmountsOfMixture(m.Substances);
    return m;
}

double PressureAtm(const std::string& text, int unit)
{
    // These are the number of each unit in one atmosphere, in the order of kPressureUnits;
    // dividing converts. For example, 202650 typed in unit 1 gives 202650 / 101325 = 2 atm.
    static const double perAtm[] = { 1, 101325, 1.01325, 760 };
    double p = 0;
    try {
        p = StrToReal(text);
    } catch (const Error&) {
        throw Error(W("Давление — не число: ") + text);
    }
    // The negated test refuses zero, negative values and NaN.
    if (!(p > 0))
        throw Error(W("Давление должно быть положительным"));
    // An out-of-range unit index is clamped to 0..3 instead of reading past the array, so an index
    // of -1 counts as atmospheres.
    return p / perAtm[std::clamp(unit, 0, 3)];
}

std::vector<double> SweepTemperatures(double from, double to, double step)
{
    // Each fault said alone, so that the user sees which field to mend.
    if (!(step > 0))
        throw Error(W("Шаг должен быть положительным"));
    if (!(to >= from))
        throw Error(W("Начало интервала больше его конца"));
    // The point count is this quotient plus one. So 0 to 1999 by 1 (2000 points) passes, while 0
    // to 2000 by 1 (2001 points) is refused.
    if ((to - from) / step > 1999)
        throw Error(W("В интервале больше 2000 точек: увеличьте шаг"));
    const double offset = static_cast<double>(TempOffset);
    // Only the start is tested. Since to >= from and step > 0, every later point is at least as
    // high.
    if (!(from + offset > 0))
        throw Error(NotAboveZeroText());
    std::vector<double> T;
    // The 1e-9 stops rounding from dropping the last point. With 500 to 3000 by 50, a quotient
    // that comes out as 49.9999999999 still floors to 50, which gives 51 points.
    const auto count = static_cast<long>(std::floor((to - from) / step + 1e-9)) + 1;
    for (long i = 0; i < count; ++i)
        T.push_back(static_cast<double>(from + static_cast<long double>(i) * step) + offset);
    return T;
}

// problem is taken by value and only its T changes per point, so the caller's copy stays
// untouched. stop is read only before each point, so a point already being solved still finishes
// and is reported. A failed point keeps its temperature and message, and the sweep goes on. done
// runs on the thread running the sweep, before the point is moved into the result.
std::vector<SweepPoint> RunSweep(EquilibriumProblem problem, const std::vector<double>& temperatures,
    const std::atomic<bool>& stop, const std::function<void(const SweepPoint&)>& done)
{
    EquilibriumSolver solver;
    std::vector<SweepPoint> points;
    for (const double T : temperatures) {
        if (stop.load(std::memory_order_relaxed))
            break;
        SweepPoint point;
        point.T = T;
        problem.T = T;
        try {
            point.Result = solver.Solve(problem);
        } catch (const Error& e) {
            point.Error = e.what();
        }
        if (done)
            done(point);
        points.push_back(std::move(point));
    }
    return points;
}

// A species is kept when its moles are positive and at least minFraction of the total; for
// example, with 2 mol in all and minFraction 1e-12, that means anything from 2e-12 mol up.
// stable_sort keeps r's order among equal amounts. The returned pointers point into r.Species.
std::vector<const EquilibriumSpecies*> ShownSpecies(const EquilibriumResult& r, double minFraction)
{
    std::vector<const EquilibriumSpecies*> shown;
    const double total = r.TotalMoles();
    for (const EquilibriumSpecies& sp : r.Species)
        if (sp.Moles > 0 && sp.Moles >= minFraction * total)
            shown.push_back(&sp);
    std::stable_sort(shown.begin(), shown.end(), [](const auto* a, const auto* b) { return a->Moles > b->Moles; });
    return shown;
}

// Each state is judged against its own total, so a substance enters if it passes in any one state.
// The linear find keeps each substance only once, in the order it is first met.
std::vector<const Substance*> PresentSubstances(const std::vector<const EquilibriumResult*>& states, double minFraction)
{
    std::vector<const Substance*> present;
    for (const EquilibriumResult* r : states) {
        if (!r)
            continue;
        const double total = r->TotalMoles();
        for (const EquilibriumSpecies& sp : r->Species)
            if (sp.Moles > 0 && sp.Moles >= minFraction * total
                && std::find(present.begin(), present.end(), sp.Subject) == present.end())
                present.push_back(sp.Subject);
    }
    return present;
}

std::vector<std::vector<std::string>> StateRows(const EquilibriumResult& r, double minFraction, char separator)
{
    std::vector<std::vector<std::string>> rows;
    for (const EquilibriumSpecies* sp : ShownSpecies(r, minFraction))
        rows.push_back({ sp->Subject->Name + (sp->Extrapolated ? "*" : ""), RealToStrG(7, sp->Moles, separator),
            sp->Gas ? RealToStrG(7, sp->GasFraction, separator) : W("—"), sp->Gas ? W("газ") : W("конд") });
    return rows;
}

// Only gases get a curve. A curve is created the first time its substance appears, even if none of
// its fractions is ever large enough; the erase_if below drops such curves. Failed points are
// skipped, so T and X stay equal in length but may have gaps.
std::vector<FractionCurve> FractionCurves(const std::vector<SweepPoint>& sweep, double threshold)
{
    std::vector<FractionCurve> curves;
    for (const SweepPoint& p : sweep) {
        if (!p.Result)
            continue;
        for (const EquilibriumSpecies& sp : p.Result->Species) {
            if (!sp.Gas)
                continue;
            auto at = std::find_if(curves.begin(), curves.end(), [&](const FractionCurve& c) { return c.Subject == sp.Subject; });
            if (at == curves.end()) {
                curves.push_back({ sp.Subject, {}, {} });
                at = curves.end() - 1;
            }
            // Tiny fractions are left out because the chart draws them on a logarithmic axis.
            if (sp.GasFraction >= 1e-30) {
                at->T.push_back(p.T);
                at->X.push_back(sp.GasFraction);
            }
        }
    }
    std::erase_if(curves, [threshold](const FractionCurve& c) {
        return c.X.empty() || *std::max_element(c.X.begin(), c.X.end()) < threshold;
    });
    return curves;
}

SweepTables MakeSweepTables(const std::vector<SweepPoint>& sweep, double minFraction,
    const std::string& temperatureCaption, char separator)
{
    // Failed points become null states, so PresentSubstances skips them while the order of the
    // rows still follows the sweep.
    std::vector<const EquilibriumResult*> states;
    for (const SweepPoint& p : sweep)
        states.push_back(p.Result ? &*p.Result : nullptr);
    const std::vector<const Substance*> columns = PresentSubstances(states, minFraction);
    SweepTables t;
    std::vector<std::string> header { temperatureCaption };
    for (const Substance* s : columns)
        header.push_back(s->Name);
    t.Moles.push_back(header);
    t.Fractions.push_back(header);
    for (const SweepPoint& p : sweep) {
        // The temperature is shown back in the user's unit by taking off the TempOffset that
        // SweepTemperatures added.
        const std::string T = RealToStrG(7, p.T - static_cast<double>(TempOffset), separator);
        std::vector<std::string> moles { T }, fractions { T };
        // A failed point gets one cell holding the message, in both tables, so its row is shorter
        // than the header.
        if (!p.Result) {
            moles.push_back(W("ошибка: ") + p.Error);
            fractions.push_back(moles.back());
        } else {
            for (const Substance* s : columns) {
                const auto sp = std::find_if(p.Result->Species.begin(), p.Result->Species.end(),
                    [s](const EquilibriumSpecies& e) { return e.Subject == s; });
                // A column substance missing from this state's species is written as 0 in both
                // tables.
                if (sp == p.Result->Species.end()) {
                    moles.push_back("0");
                    fractions.push_back("0");
                    continue;
                }
                const std::string mark = sp->Extrapolated ? "*" : "";
                moles.push_back(RealToStrG(7, sp->Moles, separator) + mark);
                fractions.push_back(sp->Gas ? RealToStrG(7, sp->GasFraction, separator) + mark : W("—"));
            }
        }
        t.Moles.push_back(std::move(moles));
        t.Fractions.push_back(std::move(fractions));
    }
    return t;
}

} // namespace termika
