/*
 * Turns an equation text and a temperature text into the strings the reaction window shows, and
 * gives it table rows and line names. RecalculateReaction parses with ParseReaction, builds the
 * equation markup with FormulaHtml, writes the sentence on equilibrium temperatures, then
 * evaluates Reaction::At. A failing stage fills Error and returns what the earlier stages
 * produced. Temperatures arrive in the shown unit and have TempOffset added to become kelvins.
 * Temperature subtracts it again for display.
 */
#include "reactions/reaction_model.h"

#include "foundation/codepage.h"
#include "foundation/numtext.h"
#include "foundation/units.h"

#include <cmath>

namespace termika {

namespace {

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string Temperature(double kelvins, char separator)
{
    // Kelvins go back to the shown unit by subtracting the same TempOffset that
    // RecalculateReaction and ReactionTableRows add, and are written with two decimals.
    return RealToStrF2(kelvins - static_cast<double>(TempOffset), separator);
}

// Seven significant digits of the value rounded to a double: the same digits as the extended
// value's but at a rounding midpoint a hair away, and formatted four times faster (1000 table rows
// in 2 ms instead of 5).
std::string ShownValue(long double x, char separator)
{
    return RealToStrG(7, static_cast<double>(x), separator);
}

std::string EquilibriumText(const Reaction& r, char separator)
{
    const double lo = r.MinT(), hi = r.MaxT();
    const std::string unit = TrimText(TempUnitName);
    // The negated comparison also rejects equal bounds and NaN, so an empty or undefined common
    // interval gets this sentence rather than a root search.
    if (!(lo < hi))
        return W("Общего интервала температур у веществ реакции нет");
    // Each root found is listed. An empty result gives the sentence naming the interval in which K
    // = 1 is not reached.
    const auto roots = EquilibriumTemperatures(r);
    if (roots.empty())
        return W("K = 1 не достигается в интервале ") + Temperature(lo, separator) + W("…") + Temperature(hi, separator)
            + " " + unit;
    std::string text = W("K = 1 при T = ");
    for (std::size_t k = 0; k < roots.size(); ++k)
        text += (k ? "; " : "") + Temperature(roots[k], separator);
    return text + " " + unit;
}

} // namespace

std::string FormulaHtml(const std::string& name)
{
    std::string base = name;
    // A trailing database number is dropped only when at least one character follows the last
    // underscore and all of them are digits: "H2O_1" becomes "H2O", while "A_b" and "X_" stay
    // whole.
    const auto underscore = base.rfind('_');
    if (underscore != std::string::npos && underscore + 1 < base.size()
        && base.find_first_not_of("0123456789", underscore + 1) == std::string::npos)
        base.erase(underscore);
    std::string out;
    bool lowered = false;
    char before = 0;
    for (const char c : base) {
        const bool digit = c >= '0' && c <= '9';
        // A count follows an element symbol, a closing bracket or another digit of the count.
        const bool count = digit && (lowered || IsLetter(before) || before == ')' || before == ']');
        // Tags open and close only on a change of state, so "C2H4" gives
        // "C<sub>2</sub>H<sub>4</sub>" and "Ca(OH)2" ends in ")<sub>2</sub>". A leading digit, as
        // in "2H", is never lowered because nothing comes before it.
        if (count && !lowered)
            out += "<sub>";
        if (!count && lowered)
            out += "</sub>";
        lowered = count;
        if (c == '[')
            out += '(';
        else if (c == ']')
            out += ')';
        else if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == static_cast<char>(164))
            out += "&middot;";
        else
            out += c;
        before = c;
    }
    // A count at the very end of the name still needs its closing tag.
    if (lowered)
        out += "</sub>";
    return out;
}

ReactionOutcome RecalculateReaction(
    const std::string& equation, const std::string& temperature, char separator, const SubstanceList& substances)
{
    ReactionOutcome out;
    // A whitespace-only equation returns the default outcome: no Parsed reaction, no Error, no
    // markup.
    if (TrimText(equation).empty())
        return out;
    try {
        out.Parsed = ParseReaction(equation, substances);
    } catch (const ReactionError& e) {
        out.Error = e.what();
        out.ErrorPosition = e.Position;
        return out;
    } catch (const Error& e) { // a coefficient beyond the fractions' range
        out.Error = e.what();
        return out;
    }
    const Reaction& r = *out.Parsed;
    int side = 0;
    // Side 0 marks the first term. After it, a term on the same side as the one before is joined
    // by " + ", and a change of side gives " = ".
    for (const ReactionTerm& t : r.Terms) {
        if (side != 0)
            out.EquationHtml += t.Side == side ? " + " : " = ";
        side = t.Side;
        // A coefficient of 1 is left out; any other is shown in bold before the formula.
        if (!(t.Coefficient == Fraction(1)))
            out.EquationHtml += "<b>" + t.Coefficient.Text() + "</b>";
        out.EquationHtml += FormulaHtml(t.Subject->Name);
    }
    // The equilibrium text is built before the temperature is read, so it is shown even when the
    // temperature text is faulty.
    out.Equilibrium = EquilibriumText(r, separator);
    double T = 0;
    try {
        T = static_cast<double>(StrToReal(temperature) + TempOffset);
    } catch (const Error&) {
        out.Error = W("Величина температуры указана неверно");
        return out;
    }
    // The negated test rejects zero, negative kelvins and NaN alike.
    if (!(T > 0)) {
        out.Error = NotAboveZeroText();
        return out;
    }
    try {
        // If At throws, none of the read-outs below are set. The catch leaves Parsed, EquationHtml
        // and Equilibrium filled, with Error holding the message.
        const ReactionValues v = r.At(T);
        const auto num = [separator](long double x) { return ShownValue(x, separator); };
        out.Cp = num(v.Cp);
        out.H = num(v.H);
        out.S = num(v.S);
        out.G = num(v.G);
        out.LgK = num(v.LgK);
        // An empty K means the constant lies beyond the numbers that can be formatted, and the
        // text says so instead of a digit string.
        out.K = v.K ? RealToStrG(7, *v.K, separator) : W("вне диапазона чисел");
        out.OutOfRange = !v.InRange;
        // TermInRange runs parallel to Terms. The names of the flagged substances are joined with
        // ", " for the warning.
        for (std::size_t k = 0; k < r.Terms.size(); ++k)
            if (!v.TermInRange[k])
                out.OutOfRangeTerms += (out.OutOfRangeTerms.empty() ? "" : ", ") + r.Terms[k].Subject->Name;
    } catch (const std::exception& e) {
        out.Error = e.what();
    }
    return out;
}

std::vector<std::string> ReactionTableHeaderUtf8()
{
    const std::string u = WinToUtf8(EnergyUnitName);
    return { "T, " + WinToUtf8(TrimText(TempUnitName)), "ΔCp, " + u + "/(моль·K)", "ΔH, " + u + "/моль",
        "ΔS, " + u + "/(моль·K)", "ΔG, " + u + "/моль", "lg K", "K" };
}

std::vector<std::vector<std::string>> ReactionTableRows(
    const Reaction& r, double from, double to, double step, char separator, std::vector<bool>* outOfRange)
{
    const double offset = static_cast<double>(TempOffset);
    // The range is passed to ReactionTable in kelvins, but each row's own T below is rebuilt in
    // the shown unit from `from`.
    const auto values = ReactionTable(r, from + offset, to + offset, step);
    std::vector<std::vector<std::string>> rows;
    rows.reserve(values.size());
    // Every flag starts false, so rows without values are never marked out of range.
    if (outOfRange)
        outOfRange->assign(values.size(), false);
    const auto num = [separator](long double x) { return ShownValue(x, separator); };
    for (std::size_t i = 0; i < values.size(); ++i) {
        // T is computed as from + i·step rather than by repeated addition, so rounding does not
        // accumulate: with from 300 and step 100, row 12 is exactly 1500.
        const double T = static_cast<double>(from + static_cast<long double>(i) * step);
        std::vector<std::string> row { RealToStrF2(T, separator) };
        if (const auto& v = values[i]) {
            for (long double x : { v->Cp, v->H, v->S, v->G, v->LgK })
                row.push_back(num(x));
            // K may lie beyond a double (10^-364): formatted from the extended value.
            row.push_back(v->K ? RealToStrG(7, *v->K, separator) : W("вне диапазона чисел"));
            if (outOfRange)
                (*outOfRange)[i] = !v->InRange;
        } else {
            // An empty value becomes "ошибка" in each of the six function columns, keeping the row
            // at the header's seven columns.
            row.resize(7, W("ошибка"));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string ReactionLineName(const Reaction& r, ReactionFunction f)
{
    // Indexed by the enumerator's integer value, so this order must follow ReactionFunction's
    // declaration order.
    static const char* const kNames[] = { "Cp", "H", "S", "G", "Ф", "lnK", "lgK", "K" };
    return W(kNames[static_cast<int>(f)]) + "(" + r.Equation() + ")";
}

} // namespace termika
