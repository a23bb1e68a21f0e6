#include "tools/vapour_model.h"

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "foundation/units.h"

#include <cmath>

namespace termika {
namespace {

    constexpr long double kLn10 = 2.302585092994045684017991454684364208L;

    // ln of the unit's number of units in one atmosphere.
    long double LnUnitsPerAtm(PressureUnit unit)
    {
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
        const double w = T / 10000;
        const long double phiGas = gas.CalcPhi(gas.PolyIndex(T, &inRange), w);
        const long double phiCond = condensed.CalcPhi(condensed.PolyIndex(T, &inRange), w);
        return (phiGas - phiCond) / GasConst;
    }

} // namespace

bool SameComposition(const Composition& a, const Composition& b)
{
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
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const Substance& s = list.At(i);
        if (s.IsGas() && SameComposition(s.Comp, condensed.Comp))
            return &s;
    }
    return nullptr;
}

std::string VapourBaseText(const Substance& gas, const Substance& condensed)
{
    return "(" + gas.Name + W(".Ф") + "-" + condensed.Name + W(".Ф)") + "/R";
}

std::string VapourExpressionText(const std::string& b, PressureUnit unit, bool logarithm)
{
    switch (unit) {
    case PressureUnit::Pascal:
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
    std::string name = (logarithm ? "log P(" : "P(") + CutQualifier(condensed.Name);
    switch (unit) {
    case PressureUnit::Pascal:
        return name + W(logarithm ? ", Па)" : "), Па");
    case PressureUnit::MillimetreHg:
        return name + W(logarithm ? ", мм.рт.ст)" : "), мм.рт.ст");
    case PressureUnit::Atmosphere:
        break;
    }
    return name + W(logarithm ? ", атм)" : "), атм");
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
    const long double lnP = x + LnUnitsPerAtm(unit);
    if (logarithm)
        return lnP / kLn10;
    const long double p = std::exp(lnP);
    if (!std::isfinite(p))
        throw MathError(kFloatOverflow);
    return p;
}

VapourReading VapourRecalculate(const Substance* condensed, const Substance* gas, const std::string& temperature,
    PressureUnit unit, bool logarithm, char separator)
{
    VapourReading r { VapourReading::State::NoData, W("нет данных"), false };
    if (!condensed)
        return r;
    double T = 0;
    try {
        // Either decimal separator, whatever the locale: the keypad types the locale's one.
        T = static_cast<double>(StrToReal(temperature) + TempOffset);
    } catch (const Error&) {
        return r;
    }
    if (!gas)
        return r;
    if (!PairUsable(*gas, *condensed))
        return { VapourReading::State::Error, "Error", false }; // the expression could not tell them apart
    try {
        // The expression over exactly these two substances, compiled as the window sends it.
        Expr e(std::vector<const Substance*> { gas, condensed });
        e.SetText(VapourBaseText(*gas, *condensed));
        e.T = T;
        const long double x = e.Evaluate();
        const long double y = PressureFromLn(x, unit, logarithm);
        return { VapourReading::State::Value, RealToStrG(5, y, separator), e.InRange };
    } catch (const std::exception&) {
        return { VapourReading::State::Error, "Error", false };
    }
}

std::optional<double> BoilingTemperature(
    const Substance& gas, const Substance& condensed, long double pressure, PressureUnit unit)
{
    if (!(pressure > 0) || gas.PolyCount < 1 || condensed.PolyCount < 1)
        return std::nullopt;
    const long double target = std::log(pressure) - LnUnitsPerAtm(unit); // ln(P / 1 atm)
    const double lo = std::max(gas.MinT(), condensed.MinT()), hi = std::min(gas.MaxT(), condensed.MaxT());
    if (!(hi > lo) || !(lo > 0))
        return std::nullopt;
    const auto f = [&](double T) {
        bool inRange = true;
        return LnPressureAtm(gas, condensed, T, inRange) - target;
    };
    // The first change of sign on a fine scan, then bisection down to the last bits.
    constexpr int kSteps = 400;
    double a = lo;
    long double fa = f(a);
    if (fa == 0)
        return a;
    for (int k = 1; k <= kSteps; ++k) {
        const double b = k == kSteps ? hi : lo + (hi - lo) * k / kSteps;
        const long double fb = f(b);
        if (fb == 0)
            return b;
        if ((fa < 0) != (fb < 0)) {
            double l = a, u = b;
            long double fl = fa;
            for (int it = 0; it < 200 && u - l > 1e-12 * u; ++it) {
                const double m = l / 2 + u / 2;
                const long double fm = f(m);
                if ((fm < 0) == (fl < 0)) {
                    l = m;
                    fl = fm;
                } else {
                    u = m;
                }
            }
            return l / 2 + u / 2;
        }
        a = b;
        fa = fb;
    }
    return std::nullopt;
}

} // namespace termika
