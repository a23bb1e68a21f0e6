#pragma once
// The thermodynamic calculator without a window: the live evaluation of an expression text at a
// temperature text, and where the caret goes to show a fault.

#include "expression/expr.h"

#include <string>
#include <vector>

namespace termika {

struct CalcOutcome {
    std::string Value; //!< 7 significant digits; empty when nothing could be evaluated
    bool OutOfRange = false; //!< a polynomial was used outside its interval: the value is blue
    std::vector<std::string> Warnings; //!< lines of the warnings box (Windows-1251)
    bool CanSend = false; //!< the expression compiled: it can go to a graph or a table
};

//! Compiles `text` into `e`, reads `temperature` (a number in the current unit, either decimal
//! separator) and evaluates at it. An empty text is compiled but not evaluated.
CalcOutcome CalcRecalculate(Expr& e, const std::string& text, const std::string& temperature, char separator);

//! Where "ошибка" puts the caret in a text of `length` characters: before the character where the
//! compilation stopped (Position − 1), within the text; at the end for a fault of the run.
int ErrorCaret(const Expr& e, std::size_t length);

//! The temperature a new calculator shows: 298.15 K in the current unit, two decimals.
std::string StandardTemperatureText(char separator);

} // namespace termika
