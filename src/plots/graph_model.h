#pragma once
// What a graph window computes, without a window: the 501 temperatures of a line, its segments
// (broken where an evaluation fails, split where the polynomials leave their intervals), the slot
// rules of the ten lines, the mouse rules of the chart and its titles.

#include "expression/expr.h"

#include <array>
#include <string>
#include <vector>

namespace termika {

inline constexpr int kLineSamples = 501;
inline constexpr int kMaxLines = 10;

//! The chart draws no value beyond this magnitude (nor a range as wide): such a sample is failed.
inline constexpr double kMaxDrawable = 1e249;

struct LinePoint {
    double X; //!< temperature in the display unit
    double Y; //!< the expression's value
};

struct LineSegment {
    bool InRange = false; //!< every polynomial inside its interval: drawn twice as thick
    std::vector<LinePoint> Points; //!< at least two, in order of temperature
};

//! T_i = Tlo + (Thi − Tlo)·0.002·i for i = 0..500, Tlo = Δ + a, Thi = Δ + b, in kelvins, computed in
//! extended precision and stored as doubles; [a, b] is the axis range in the display unit.
std::array<double, kLineSamples> LineTemperatures(double a, double b, long double offset);

//! The segments of one line from its samples: a failed sample (or a value beyond kMaxDrawable)
//! breaks the line, a lone good sample is not drawn, and the sample where InRange changes ends one
//! segment and starts the next. x is T − Δ.
std::vector<LineSegment> SplitSegments(const double* temperatures, const long double* values,
    const CommandList::Outcome* outcomes, std::size_t count, long double offset);

//! Evaluates the line over [a, b] (display unit) under one hold of the evaluation lock and splits
//! it. An expression whose compilation failed gives no segment.
std::vector<LineSegment> SampleLine(Expr& e, double a, double b, long double offset);

//! The function axis for the values drawn, from min to max: exactly that range, or, when it is of
//! no width (a constant line), a span of 10 % of the value around it (1 around zero).
struct AxisRange {
    double Lower = 0, Upper = 0;
};
AxisRange FunctionAxisRange(double min, double max);

//! The lowest free slot of ten, or −1 when all are taken.
int LowestFreeSlot(const std::array<bool, kMaxLines>& used);
//! "Линия n" for slot n − 1 (Windows-1251).
std::string DefaultLineName(int slot);
//! "Количество линий на графике не может превышать 10. Построение отменено."
std::string TooManyLinesMessage();
//! "Температура, " and the unit name (at most 18 characters of it).
std::string TemperatureAxisTitle(const std::string& tempUnitName);

//! What a left-button release at x after a press at downX does: more than 5 pixels to the right
//! zooms, any amount to the left restores the interval, anything else nothing.
enum class ReleaseAction { Nothing, Zoom, Restore };
ReleaseAction MouseRelease(int downX, int x);

//! A zoom from a to b is taken only when it spans a range a double can tell apart.
bool ZoomRangeUsable(double a, double b);

} // namespace termika
