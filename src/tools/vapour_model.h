#pragma once
// The saturated vapour pressure of a condensed substance over its gas of the same composition,
// without a window: the partner, the expression texts and names, the pressure in three units,
// and the temperature at which it reaches a given pressure.

#include "expression/expr.h"

#include <memory>
#include <optional>
#include <string>

namespace termika {

enum class PressureUnit { Pascal = 0, MillimetreHg = 1, Atmosphere = 2 };

//! Same element/count pairs in the same order, up to the terminating zero element (all five
//! pairs when there is none); the state byte is not part of it.
bool SameComposition(const Composition& a, const Composition& b);
//! The first gas of the list with the condensed substance's composition, or null.
const Substance* FindGasPartner(const SubstanceList& list, const Substance& condensed);

//! "(gas.Ф-cond.Ф)/R": ln of the pressure in atmospheres.
std::string VapourBaseText(const Substance& gas, const Substance& condensed);
//! The pressure expression in a unit, as a decimal logarithm or not.
std::string VapourExpressionText(const std::string& base, PressureUnit unit, bool logarithm);
//! The name of a graph line or table column: "log P(H2O, Па)" or "P(H2O), атм" (cut name).
std::string VapourLineName(const Substance& condensed, PressureUnit unit, bool logarithm);
//! The expression over exactly these two substances (other substances of their names in the list
//! do not matter), compiled. The two must have different names (`PairUsable`).
std::unique_ptr<Expr> VapourExpression(
    const Substance& gas, const Substance& condensed, PressureUnit unit, bool logarithm);

//! The expression names both substances: they must not share a name (a user's database can hold a
//! condensed formula without its qualifier).
bool PairUsable(const Substance& gas, const Substance& condensed);

//! The pressure from x = ln(P / 1 atm). Throws MathError when it overflows.
long double PressureFromLn(long double x, PressureUnit unit, bool logarithm);

struct VapourReading {
    enum class State { NoData, Value, Error } Kind = State::NoData;
    std::string Text; //!< "нет данных", the value with 5 significant digits, or "Error"
    bool InRange = false;
};
//! The window's reading for its pair and temperature text (in the current unit); "Error" for a pair
//! that shares a name.
VapourReading VapourRecalculate(const Substance* condensed, const Substance* gas, const std::string& temperature,
    PressureUnit unit, bool logarithm, char separator);

//! The temperature [K] at which the pressure is `pressure` in `unit` (not a logarithm), within the
//! range both substances' polynomials cover; nothing when it does not reach it there.
std::optional<double> BoilingTemperature(
    const Substance& gas, const Substance& condensed, long double pressure, PressureUnit unit);

} // namespace termika
