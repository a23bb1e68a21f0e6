#pragma once
// The reaction window without a window: what it shows after every change of the equation or the
// temperature, the rows of its table, the names of the lines it sends to graphs and tables.
// Texts are Windows-1251.

#include "reactions/reaction.h"

#include <optional>
#include <string>
#include <vector>

namespace termika {

//! The state of the window for one equation text and one temperature text.
struct ReactionOutcome {
    std::optional<Reaction> Parsed; //!< empty when the equation is faulty
    std::string Error; //!< the equation's fault, or the temperature's, or a function's at T
    int ErrorPosition = 0; //!< where the caret goes in the equation; 0 when the fault has no place
    std::string EquationHtml; //!< the balanced equation as rich text: formulas with subscripts
    //! ΔrCp, ΔrH, ΔrS, ΔrG, lg K and K at T, 7 significant digits; empty when not evaluated.
    std::string Cp, H, S, G, LgK, K;
    bool OutOfRange = false; //!< a polynomial was used outside its interval: the values are blue
    std::string OutOfRangeTerms; //!< the substances used so, for the warning
    std::string Equilibrium; //!< "K = 1 при T = …" or why there is no such temperature
};

//! Reads the equation and the temperature (a number in the current unit, either separator) and
//! evaluates; never throws. An empty equation gives an empty outcome without a fault.
ReactionOutcome RecalculateReaction(const std::string& equation, const std::string& temperature, char separator,
    const SubstanceList& substances = FoundSubstances);

//! A substance's name as rich text: the database number dropped, "[к]" as "(к)", atom counts
//! lowered, "&<>" escaped.
std::string FormulaHtml(const std::string& name);

//! The table header (T with its unit, the functions with theirs) and one row per temperature:
//! T with 2 decimals, the functions with 7 significant digits, "ошибка" where there is no value.
//! `from`, `to`, `step` are in the shown temperature unit. `outOfRange` gets a flag per row.
//! Throws Error for a bad range (see ReactionTable).
std::vector<std::vector<std::string>> ReactionTableRows(
    const Reaction& r, double from, double to, double step, char separator, std::vector<bool>* outOfRange = nullptr);
//! The column captions of ReactionTableRows in UTF-8 (the Greek Δ is no Windows-1251 letter).
std::vector<std::string> ReactionTableHeaderUtf8();

//! The name of a line sent to a graph or a table: "G(CH4_1 + 2O2_1 = CO2_1 + 2H2O_1)".
std::string ReactionLineName(const Reaction& r, ReactionFunction f);

} // namespace termika
