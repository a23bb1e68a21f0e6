#include "substance_info/edit_model.h"

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "foundation/units.h"

#include <cfloat>
#include <cmath>

namespace termika {
namespace {

    constexpr double kW0 = 298.15 / 10000;

    std::string Trimmed(const std::string& t)
    {
        const auto a = t.find_first_not_of(' ');
        if (a == std::string::npos)
            return {};
        return t.substr(a, t.find_last_not_of(' ') - a + 1);
    }

    // The temperatures of a row: both numbers, 0 < Tmin < Tmax.
    void CheckBounds(float tmin, float tmax)
    {
        if (!(tmin > 0))
            throw Error(W("Tmin: температура должна быть больше 0 K"));
        if (!(tmax > tmin))
            throw Error(W("Tmax: должна быть больше Tmin"));
    }

    // A text left as the row showed it. A row not filled from this polynomial shows nothing, so an
    // emptied field is never taken for an unchanged one.
    bool Same(const std::string& typed, const std::string& shown) { return !shown.empty() && typed == shown; }

    // A typed value in the current energy unit, stored in joules; an unchanged text keeps `stored`.
    float Energy(const std::string& typed, const std::string& shown, float stored, long double divisor, const std::string& field)
    {
        if (Same(typed, shown))
            return stored;
        const double x = StrictNumber(typed, field); // rounded to single precision once, at the end
        const long double v = x / (static_cast<long double>(EnergyFactor) * divisor);
        if (!(std::fabs(v) <= FLT_MAX))
            throw Error(field + W(": вне диапазона"));
        return static_cast<float>(v);
    }

} // namespace

double StrictNumber(const std::string& text, const std::string& field)
{
    const std::string t = Trimmed(text);
    // The conversion alone takes "," or "E5" for 0: a number needs a digit before its exponent.
    if (t.substr(0, t.find_first_of("eE")).find_first_of("0123456789") == std::string::npos)
        throw Error(field + W(": не число"));
    double v = 0;
    try {
        v = StrToReal(t);
    } catch (const Error&) {
        // A number too large for any real (400 digits, 1E5000) is out of range, not "no number".
        throw Error(field + (IsNumberText(t) ? W(": вне диапазона") : W(": не число")));
    }
    if (!(std::fabs(v) <= FLT_MAX))
        throw Error(field + W(": вне диапазона"));
    return v;
}

std::array<std::string, 9> PhiRowTexts(const Substance& s, int n, char sep)
{
    const PolyRec& p = s.Poly(n);
    std::array<std::string, 9> t { RealToStrF1(p.Tmin, sep), RealToStrF1(p.Tmax, sep) };
    for (std::size_t k = 0; k < 7; ++k)
        t[k + 2] = RealToStrG18(static_cast<double>(p.f[k] * EnergyFactor), sep);
    return t;
}

std::array<std::string, 7> CpRowTexts(const Substance& s, int n, char sep, int digits)
{
    const PolyRec& p = s.Poly(n);
    const long double E = EnergyFactor;
    const long double cp[5] = { p.f[1] * E, 2 * p.f[4] * E, 2 * p.f[2] * E, 6 * p.f[5] * E, 12 * p.f[6] * E };
    std::array<std::string, 7> t { RealToStrF1(p.Tmin, sep), RealToStrF1(p.Tmax, sep) };
    for (std::size_t k = 0; k < 5; ++k)
        t[k + 2] = digits == 18 ? RealToStrG18(static_cast<double>(cp[k]), sep) : RealToStrG(digits, cp[k], sep);
    return t;
}

void ApplyPhiRow(Substance& s, int n, const std::array<std::string, 9>& typed, const std::array<std::string, 9>& shown)
{
    PolyRec p = s.Poly(n); // built completely before it is stored
    p.Tmin = Same(typed[0], shown[0]) ? p.Tmin : static_cast<float>(StrictNumber(typed[0], "Tmin"));
    p.Tmax = Same(typed[1], shown[1]) ? p.Tmax : static_cast<float>(StrictNumber(typed[1], "Tmax"));
    CheckBounds(p.Tmin, p.Tmax);
    for (std::size_t k = 0; k < 7; ++k)
        p.f[k] = Energy(typed[k + 2], shown[k + 2], p.f[k], 1, "f" + std::to_string(k + 1));
    s.Poly(n) = p;
}

std::pair<std::string, std::string> StandardTexts(const Substance& s, int n, char sep)
{
    return { RealToStrG(4, s.CalcH(n, kW0) * 0.001L, sep), RealToStrG(4, s.CalcS(n, kW0), sep) };
}

void ApplyCpRow(Substance& s, int n, const std::array<std::string, 7>& typed, const std::array<std::string, 7>& shown,
    const std::string& h298, const std::string& s298, const std::string& shownH, const std::string& shownS)
{
    const PolyRec old = s.Poly(n);
    PolyRec p = old;
    p.Tmin = Same(typed[0], shown[0]) ? p.Tmin : static_cast<float>(StrictNumber(typed[0], "Tmin"));
    p.Tmax = Same(typed[1], shown[1]) ? p.Tmax : static_cast<float>(StrictNumber(typed[1], "Tmax"));
    CheckBounds(p.Tmin, p.Tmax);
    p.f[1] = Energy(typed[2], shown[2], p.f[1], 1, "a");
    p.f[4] = Energy(typed[3], shown[3], p.f[4], 2, "b");
    p.f[2] = Energy(typed[4], shown[4], p.f[2], 2, "C'");
    p.f[5] = Energy(typed[5], shown[5], p.f[5], 6, "C4");
    p.f[6] = Energy(typed[6], shown[6], p.f[6], 12, "C5");
    bool cpUnchanged = true;
    for (std::size_t k = 2; k < 7; ++k)
        cpUnchanged = cpUnchanged && Same(typed[k], shown[k]);
    const bool hUnchanged = Same(h298, shownH), sUnchanged = Same(s298, shownS);
    // The exact standard values of the polynomial as it was, for fields left as shown.
    const long double H298 = hUnchanged ? s.CalcH(n, kW0) : 1000.0L * StrictNumber(h298, W("Энтальпия H°298"));
    const long double S298 = sUnchanged ? s.CalcS(n, kW0) : StrictNumber(s298, W("Энтропия S°298"));
    // f4 enters H only as −10000·E·f4, f1 enters S only as E·f1: both follow from the rest.
    GasSubstance probe;
    probe.PolyCount = 1;
    probe.Poly(1) = p;
    probe.Poly(1).f[3] = 0;
    probe.Poly(1).f[0] = 0;
    const long double H0 = probe.CalcH(1, kW0), S0 = probe.CalcS(1, kW0);
    const long double f4 = (H0 - H298) / (10000 * static_cast<long double>(EnergyFactor));
    const long double f1 = (S298 - S0) / static_cast<long double>(EnergyFactor);
    if (!(std::fabs(f4) <= FLT_MAX) || !(std::fabs(f1) <= FLT_MAX))
        throw Error(W("Энтальпия или энтропия при 298,15 K вне диапазона"));
    p.f[3] = cpUnchanged && hUnchanged ? old.f[3] : static_cast<float>(f4);
    p.f[0] = cpUnchanged && sUnchanged ? old.f[0] : static_cast<float>(f1);
    s.Poly(n) = p;
}

} // namespace termika
