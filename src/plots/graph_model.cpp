/*
 * Computes what a graph window draws, with no chart involved. The 501 sample temperatures of a
 * line come from LineTemperatures, SampleLine has the expression evaluate them in one series, and
 * SplitSegments cuts the results into drawable segments. The remaining functions give the function
 * axis span, the free line slot, titles and messages, and the decisions for mouse releases and
 * zoom ranges.
 */
#include "plots/graph_model.h"

#include "foundation/codepage.h"

#include <cfloat>
#include <algorithm>
#include <cmath>

namespace termika {

std::array<double, kLineSamples> LineTemperatures(double a, double b, long double offset)
{
    const double lo = static_cast<double>(offset + a), hi = static_cast<double>(offset + b);
    std::array<double, kLineSamples> t {};
    for (int i = 0; i < kLineSamples; ++i)
        t[static_cast<std::size_t>(i)] = static_cast<double>(lo + (static_cast<long double>(hi) - lo) * 0.002L * i);
    return t;
}

std::vector<LineSegment> SplitSegments(const double* temperatures, const long double* values,
    const CommandList::Outcome* outcomes, std::size_t count, long double offset)
{
    std::vector<LineSegment> segments;
    int n = 0;
    LinePoint previous {};
    bool flag = false;
    for (std::size_t i = 0; i < count; ++i) {
        // A value no double holds is a failed sample too; it is compared before it is converted
        // (converting it would overflow, and overflowing costs the processor dearly).
        if (outcomes[i] == CommandList::Outcome::Failed || !(std::fabs(values[i]) <= kMaxDrawable)) {
            n = 0; // a failed sample breaks the line
            continue;
        }
        const double v = NarrowToDouble(values[i]);
        const bool inRange = outcomes[i] == CommandList::Outcome::Inside;
        const LinePoint p { static_cast<double>(temperatures[i] - offset), v };
        // n counts the samples in the current run. The first good sample is only remembered, the
        // second one opens a segment whose InRange comes from that second sample, and later
        // samples are appended.
        if (n == 0) {
            previous = p;
        } else if (n == 1) {
            flag = inRange;
            segments.push_back({ inRange, { previous, p } });
        } else {
            segments.back().Points.push_back(p);
        }
        // Example with the outcomes Inside, Inside, Outside, Outside: p2 ends the first segment
        // and, with p3, starts a second one, so both segments share p2.
        if (n >= 1 && inRange != flag) {
            // This sample closes the segment and opens the next one.
            n = 0;
            previous = p;
        }
        ++n;
    }
    return segments;
}

std::vector<LineSegment> SampleLine(Expr& e, double a, double b, long double offset)
{
    if (!e.ErrorText.empty())
        return {};
    const auto t = LineTemperatures(a, b, offset);
    std::array<long double, kLineSamples> values {};
    std::array<CommandList::Outcome, kLineSamples> outcomes {};
    e.EvaluateSeries(t.data(), t.size(), values.data(), outcomes.data());
    return SplitSegments(t.data(), values.data(), outcomes.data(), t.size(), offset);
}

AxisRange FunctionAxisRange(double min, double max)
{
    // The width counts as none when it is below 1e-12 of the larger magnitude.
    if (max - min > 1e-12 * std::max(std::fabs(min), std::fabs(max)))
        return { min, max };
    // Halving before adding keeps min + max from overflowing. Example: a constant 200 gives [190,
    // 210]. The 1e-270 floor keeps a span for values so small that 5 % of them would be almost
    // nothing.
    const double centre = min / 2 + max / 2;
    const double half = centre != 0 ? std::max(std::fabs(centre) * 0.05, 1e-270) : 0.5;
    return { centre - half, centre + half };
}

int LowestFreeSlot(const std::array<bool, kMaxLines>& used)
{
    for (int s = 0; s < kMaxLines; ++s)
        if (!used[static_cast<std::size_t>(s)])
            return s;
    return -1;
}

std::string DefaultLineName(int slot) { return W("Линия ") + std::to_string(slot + 1); }

std::string TooManyLinesMessage() { return W("Количество линий на графике не может превышать 10. Построение отменено."); }

std::string TemperatureAxisTitle(const std::string& tempUnitName)
{
    return W("Температура, ") + tempUnitName.substr(0, 18);
}

ReleaseAction MouseRelease(int downX, int x)
{
    if (x > downX + 5)
        return ReleaseAction::Zoom;
    // A release between downX and downX + 5 does nothing.
    if (x < downX)
        return ReleaseAction::Restore;
    return ReleaseAction::Nothing;
}

// Example: a = 1000 needs b − a above 1e-6; NaN, infinities and a reversed range are refused.
bool ZoomRangeUsable(double a, double b) { return std::isfinite(a) && std::isfinite(b) && b > a && b - a > 1e-9 * std::fabs(a); }

} // namespace termika
