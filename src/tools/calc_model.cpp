#include "tools/calc_model.h"

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "foundation/units.h"

#include <algorithm>

namespace termika {

CalcOutcome CalcRecalculate(Expr& e, const std::string& text, const std::string& temperature, char separator)
{
    CalcOutcome out;
    try {
        Expr::CheckLength(text);
    } catch (const Error& tooLong) {
        // Never compiled in part: the user did not write a shorter text.
        e.SetText("");
        out.Warnings.push_back(tooLong.what());
        return out;
    }
    e.SetText(text);
    out.CanSend = e.ErrorText.empty();
    double T = 0;
    try {
        T = static_cast<double>(StrToReal(temperature) + TempOffset);
    } catch (const Error&) {
        out.Warnings.push_back(W("Величина температуры указана неверно"));
        return out;
    }
    if (text.empty())
        return out;
    e.T = T;
    try {
        const long double v = e.Evaluate();
        out.Value = RealToStrG(7, v, separator);
        out.OutOfRange = !e.InRange;
    } catch (const std::exception& ex) {
        out.Value.clear();
        out.Warnings.push_back(ex.what());
    }
    return out;
}

int ErrorCaret(const Expr& e, std::size_t length)
{
    const long pos = e.ErrorText.empty() ? static_cast<long>(length) : static_cast<long>(e.Position) - 1;
    return static_cast<int>(std::clamp<long>(pos, 0, static_cast<long>(length)));
}

std::string StandardTemperatureText(char separator) { return RealToStrF2(static_cast<double>(298.15L - TempOffset), separator); }

} // namespace termika
