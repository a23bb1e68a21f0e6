#pragma once
// The equilibrium window without a window: the starting mixture read from its rows, pressures in
// their units, a sweep over temperature that can be stopped, and the rows and curves it shows.
// Texts are Windows-1251.

#include "equilibrium/equilibrium.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace termika {

//! One row of the starting mixture as typed: a substance name (or an element symbol) and an amount.
struct StartRow {
    std::string Name;
    std::string Amount;
};

//! The mixture read from its rows: empty rows skipped; with `elements` each name is an element
//! symbol, else a substance of `list`. Throws Error naming the row for an unknown name, an amount
//! that is no number or is negative, and when no row is filled.
struct StartMixture {
    std::vector<std::pair<const Substance*, double>> Substances; //!< empty with `elements`
    ElementAmounts Elements;
};
StartMixture ReadStart(const std::vector<StartRow>& rows, bool elements, const SubstanceList& list);

//! Pressure units of the window: атм, Па, бар, мм рт. ст.
inline constexpr const char* kPressureUnits[] = { "атм", "Па", "бар", "мм рт. ст." };
//! A pressure typed in unit `unit` (index into kPressureUnits) in atmospheres; throws Error for a
//! text that is no positive number.
double PressureAtm(const std::string& text, int unit);

//! The temperatures of a range in kelvins (from, to, step in the shown unit); throws Error for a bad
//! range, a start at or below 0 K or more than 2000 points.
std::vector<double> SweepTemperatures(double from, double to, double step);

//! One state of a sweep: its answer, or why there is none.
struct SweepPoint {
    double T = 0;
    std::optional<EquilibriumResult> Result;
    std::string Error;
};

//! Solves at each temperature in turn, each from the previous answer, calling `done` after each;
//! stops early when `stop` is set.
std::vector<SweepPoint> RunSweep(EquilibriumProblem problem, const std::vector<double>& temperatures,
    const std::atomic<bool>& stop, const std::function<void(const SweepPoint&)>& done = nullptr);

//! The species of a state a table shows: amounts of at least `minFraction` of the total, largest
//! first.
std::vector<const EquilibriumSpecies*> ShownSpecies(const EquilibriumResult& r, double minFraction);

//! The substances present in any of the states (null ones skipped) with at least `minFraction` of
//! that state's total, in order of first appearance: the columns of a series.
std::vector<const Substance*> PresentSubstances(const std::vector<const EquilibriumResult*>& states, double minFraction);

//! The table of a state: substance, amount [mol], mole fraction in the gas ("—" for a condensed
//! phase), phase ("газ", "конд"); largest amount first, amounts below `minFraction` of the total
//! left out; 7 significant digits, "*" after a name used outside its polynomials.
std::vector<std::vector<std::string>> StateRows(const EquilibriumResult& r, double minFraction, char separator);

//! The curves of a sweep: for each gas whose mole fraction reaches `threshold` somewhere, its
//! fraction at each temperature that has an answer (points below 1e-30 left out of a log axis).
struct FractionCurve {
    const Substance* Subject = nullptr;
    std::vector<double> T, X;
};
std::vector<FractionCurve> FractionCurves(const std::vector<SweepPoint>& sweep, double threshold);

//! A sweep as two tables, amounts [mol] and gas mole fractions, each with the header
//! `temperatureCaption` and the names of the substances that reach `minFraction` of the total
//! somewhere (in order of first appearance), then a row per state: its temperature in the shown
//! unit, the values (7 significant digits, 0 where a substance is absent, "—" for the gas fraction
//! of a condensed phase, "*" after a value of a substance used outside its polynomials), or
//! "ошибка: " and why.
struct SweepTables {
    std::vector<std::vector<std::string>> Moles, Fractions;
};
SweepTables MakeSweepTables(const std::vector<SweepPoint>& sweep, double minFraction,
    const std::string& temperatureCaption, char separator);

} // namespace termika
