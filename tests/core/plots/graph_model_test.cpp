/*
 * Tests the chart model. SplitSegments turns parallel arrays of temperatures, values and outcomes
 * into line segments, each flagged in or out of range, and breaks the line at failed samples and
 * at values it cannot draw. LineTemperatures and SampleLine build those arrays from an interval
 * and an expression, and small helpers choose axis ranges, free line slots, default names and what
 * a mouse release does. The Samples helper fills a known line so that a test can alter single
 * samples before splitting.
 */
#include "plots/graph_model.h"

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/units.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace termika;
using namespace termika::testing;
using Outcome = CommandList::Outcome;

namespace {

// Sample i sits at 300+i K with value 2i and one shared outcome. With kLineSamples samples the
// last one, index 500, has value 1000.
struct Samples {
    std::vector<double> t;
    std::vector<long double> v;
    std::vector<Outcome> o;
    explicit Samples(std::size_t n, Outcome all = Outcome::Inside)
        : t(n)
        , v(n)
        , o(n, all)
    {
        for (std::size_t i = 0; i < n; ++i) {
            t[i] = 300 + static_cast<double>(i);
            v[i] = static_cast<long double>(i) * 2;
        }
    }
    // The three vectors go in as raw pointers with one count, so they must keep equal lengths. The
    // offset is taken off each temperature to give X in the display unit.
    std::vector<LineSegment> Split(long double offset = 0) const { return SplitSegments(t.data(), v.data(), o.data(), t.size(), offset); }
};

} // namespace

TEST(GraphLine, AllInsideIsOneThickSegment)
{
    const auto s = Samples(kLineSamples).Split();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_TRUE(s[0].InRange);
    EXPECT_EQ(s[0].Points.size(), 501u);
    EXPECT_EQ(s[0].Points.front().X, 300);
    EXPECT_EQ(s[0].Points.back().Y, 1000);
}

// Samples 200 onward are outside. The boundary sample 200, at X 500, both ends the first segment
// and starts the second, so the two segments share that point.
TEST(GraphLine, AChangeOfInRangeSplitsAtTheSampleWhereItIsSeen)
{
    Samples x(kLineSamples);
    for (std::size_t i = 200; i < x.o.size(); ++i)
        x.o[i] = Outcome::Outside;
    const auto s = x.Split();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_TRUE(s[0].InRange);
    EXPECT_FALSE(s[1].InRange);
    EXPECT_EQ(s[0].Points.size(), 201u); // samples 0..200
    EXPECT_EQ(s[1].Points.size(), 301u); // samples 200..500
    EXPECT_EQ(s[0].Points.back().X, s[1].Points.front().X);
    EXPECT_EQ(s[1].Points.front().X, 500);
}

// 'n' and 'b' keep the Inside outcome and change only the value: 1e400L overflows a double, and
// -1e300L is rejected as too far for the chart. Either one breaks the line just as a failure does.
TEST(GraphLine, FailuresBreakTheLine)
{
    const struct {
        const char* pattern; // per sample: i inside, o outside, f failed, n a value no double holds
        std::vector<std::size_t> sizes;
    } cases[] = {
        { "iiifiii", { 3, 3 } },
        { "fifif", {} }, // a lone good sample is not drawn
        { "fffff", {} },
        { "iinii", { 2, 2 } },
        { "iibii", { 2, 2 } }, // beyond what the chart can draw
        { "iioo", { 3, 2 } }, // sample 2 ends the first segment and starts the second
        { "ioio", { 3, 2 } }, // a segment takes the flag of its second sample
        { "ooii", { 3, 2 } },
    };
    for (const auto& c : cases) {
        const std::string p = c.pattern;
        Samples x(p.size());
        for (std::size_t i = 0; i < p.size(); ++i) {
            x.o[i] = p[i] == 'o' ? Outcome::Outside : p[i] == 'f' ? Outcome::Failed : Outcome::Inside;
            if (p[i] == 'n')
                x.v[i] = 1e400L;
            if (p[i] == 'b')
                x.v[i] = -1e300L;
        }
        std::vector<std::size_t> sizes;
        for (const auto& seg : x.Split())
            sizes.push_back(seg.Points.size());
        EXPECT_EQ(sizes, c.sizes) << p;
    }
}

// The 501 temperatures run from min+offset to max+offset in steps of (100-1)/500 = 0.198, so
// t[250] is 274.15 + 49.5. Splitting those samples with the same offset brings X back to 1.
TEST(GraphLine, TemperaturesInTheDisplayUnitAndInKelvins)
{
    // With degrees Celsius an interval of 1 to 100 evaluates from 274.15 K to 373.15 K.
    const auto t = LineTemperatures(1, 100, 273.15L);
    EXPECT_DOUBLE_EQ(t[0], 274.15);
    EXPECT_DOUBLE_EQ(t[500], 373.15);
    EXPECT_DOUBLE_EQ(t[250], 274.15 + 99 * 0.5);
    Samples x(3);
    x.t = { t[0], t[1], t[2] };
    const auto s = x.Split(273.15L);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_NEAR(s[0].Points[0].X, 1, 1e-12);
}

// Over 500 to 1500 K the step is 2 K, so sample 250 is at 1000 K, still inside, and sample 251 at
// 1002 K is the first one outside. LN(T-1000) fails for samples 0 to 250, which leaves samples 251
// to 500: 250 points. The unknown substance B_1 fails everywhere and gives no segments.
TEST(GraphLine, SampleLineEvaluatesTheExpression)
{
    SubstanceList list;
    auto gas = std::make_unique<GasSubstance>();
    gas->Name = "A_1";
    gas->PolyCount = 1;
    gas->Poly(1) = ConstantCpPoly(300, 1000, 30, 300, 0, 200);
    list.Add(std::move(gas));
    Expr e(list);
    e.SetText("A_1.Cp");
    const auto s = SampleLine(e, 500, 1500, 0); // inside up to 1000 K, outside beyond
    ASSERT_EQ(s.size(), 2u);
    EXPECT_TRUE(s[0].InRange);
    EXPECT_NEAR(s[0].Points[10].Y, 30, 1e-6);
    EXPECT_NEAR(s[1].Points.front().X, 1002, 1e-9); // the first sample past 1000 K
    Expr log(list);
    log.SetText("LN(T-1000)"); // fails below 1000 K: a gap
    const auto g = SampleLine(log, 500, 1500, 0);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].Points.size(), 250u);
    Expr bad(list);
    bad.SetText("B_1.Cp");
    EXPECT_TRUE(SampleLine(bad, 500, 1500, 0).empty());
}

// Distinct ends pass through unchanged, even at ±1e249. Equal ends widen by 5% of their size each
// way (3 gives 2.85 to 3.15, 6.02e23 gives ±0.301e23), and zero widens to ±0.5.
TEST(GraphRules, FunctionAxisKeepsASpan)
{
    const struct {
        double min, max, lower, upper;
    } cases[] = { { 1, 5, 1, 5 }, { 3, 3, 2.85, 3.15 }, { -2, -2, -2.1, -1.9 }, { 0, 0, -0.5, 0.5 },
        { 6.02e23, 6.02e23, 5.719e23, 6.321e23 }, { -1e249, 1e249, -1e249, 1e249 } };
    for (const auto& c : cases) {
        const AxisRange r = FunctionAxisRange(c.min, c.max);
        EXPECT_NEAR(r.Lower, c.lower, 1e-9 * std::max(1.0, std::fabs(c.lower))) << c.min << " " << c.max;
        EXPECT_NEAR(r.Upper, c.upper, 1e-9 * std::max(1.0, std::fabs(c.upper))) << c.min << " " << c.max;
        EXPECT_LT(r.Lower, r.Upper);
    }
}

// LowestFreeSlot returns the first unused index, or -1 when all are used. A release more than 5
// pixels after the press zooms, 0 to 5 pixels does nothing, and any release before the press
// restores. ZoomRangeUsable rejects empty and reversed ranges and two adjacent doubles.
TEST(GraphRules, SlotsNamesAndMouse)
{
    std::array<bool, kMaxLines> used {};
    EXPECT_EQ(LowestFreeSlot(used), 0);
    used.fill(true);
    EXPECT_EQ(LowestFreeSlot(used), -1);
    used[3] = false;
    used[7] = false;
    EXPECT_EQ(LowestFreeSlot(used), 3);
    EXPECT_EQ(WinToUtf8(DefaultLineName(0)), "Линия 1");
    EXPECT_EQ(WinToUtf8(DefaultLineName(9)), "Линия 10");
    EXPECT_EQ(WinToUtf8(TooManyLinesMessage()), "Количество линий на графике не может превышать 10. Построение отменено.");
    EXPECT_EQ(WinToUtf8(TemperatureAxisTitle(W("°C"))), "Температура, °C");
    const struct {
        int down, up;
        ReleaseAction action;
    } mouse[] = { { 100, 105, ReleaseAction::Nothing }, { 100, 106, ReleaseAction::Zoom }, { 100, 100, ReleaseAction::Nothing },
        { 100, 99, ReleaseAction::Restore }, { 100, 0, ReleaseAction::Restore } };
    for (const auto& m : mouse)
        EXPECT_EQ(MouseRelease(m.down, m.up), m.action) << m.down << " -> " << m.up;
    EXPECT_TRUE(ZoomRangeUsable(300, 301));
    EXPECT_FALSE(ZoomRangeUsable(300, 300));
    EXPECT_FALSE(ZoomRangeUsable(301, 300));
    EXPECT_FALSE(ZoomRangeUsable(1e300, std::nextafter(1e300, 2e300)));
}
