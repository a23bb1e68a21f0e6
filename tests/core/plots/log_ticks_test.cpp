/*
 * Tests MakeLogTicks, which places labelled major ticks and unlabelled minor ticks on a
 * logarithmic axis, and LogTickLabel, which prints a tick value. Narrow ranges label each decade
 * with its twos and fives, wider ranges thin their decades, a range inside one decade keeps its
 * ends, and invalid ranges get no ticks.
 */
#include "plots/log_ticks.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace termika;

namespace {

// The equilibrium window's fractions of methane burnt in air, 500–900 K: from 0.095 (CO2) to 1.
TEST(LogTicksTest, NarrowRangeLabelsDecadesAndTheirTwosAndFives)
{
    // The lower end 0.05 is itself a major tick. All minors lie strictly between the ends.
    const LogAxisTicks t = MakeLogTicks(0.05, 1);
    const std::vector<double> major { 0.05, 0.1, 0.2, 0.5, 1 };
    ASSERT_EQ(t.Major.size(), major.size());
    for (std::size_t i = 0; i < major.size(); ++i)
        EXPECT_NEAR(t.Major[i], major[i], 1e-15) << i;
    // The unlabelled ones: 0.06 … 0.09, 0.3, 0.4, 0.6 … 0.9.
    EXPECT_EQ(t.Minor.size(), 4u + 2 + 4);
    for (double v : t.Minor)
        EXPECT_TRUE(v > 0.05 && v < 1) << v;
}

// The labelled decades step by 1 across 4 decades, by 2 across 12 and by 5 across 30. The
// comparison is made in log10 so that rounding in the computed powers is tolerated.
TEST(LogTicksTest, WideRangeThinsItsDecades)
{
    struct Case {
        double lo, hi;
        std::vector<double> major;
    };
    const Case cases[] {
        { 1e-4, 1, { 1e-4, 1e-3, 1e-2, 1e-1, 1 } }, // four decades: each labelled, no 2 and 5
        { 1e-12, 1, { 1e-12, 1e-10, 1e-8, 1e-6, 1e-4, 1e-2, 1 } }, // twelve: every second
        { 1e-30, 1, { 1e-30, 1e-25, 1e-20, 1e-15, 1e-10, 1e-5, 1 } }, // thirty: every fifth
    };
    for (const Case& c : cases) {
        const LogAxisTicks t = MakeLogTicks(c.lo, c.hi);
        ASSERT_EQ(t.Major.size(), c.major.size()) << c.lo;
        for (std::size_t i = 0; i < c.major.size(); ++i)
            EXPECT_NEAR(std::log10(t.Major[i]), std::log10(c.major[i]), 1e-12) << c.lo << " " << i;
    }
}

// No power of ten falls between 0.3 and 0.45, so the ends themselves become the major ticks.
TEST(LogTicksTest, RangeWithinOneDecadeKeepsItsEnds)
{
    const LogAxisTicks t = MakeLogTicks(0.3, 0.45);
    ASSERT_EQ(t.Major.size(), 2u);
    EXPECT_EQ(t.Major.front(), 0.3);
    EXPECT_EQ(t.Major.back(), 0.45);
    ASSERT_EQ(t.Minor.size(), 1u); // 0.4
    EXPECT_NEAR(t.Minor[0], 0.4, 1e-15);
}

// A lower end of zero or below, an empty or reversed range, and an infinite or NaN bound each
// leave Major empty.
TEST(LogTicksTest, InvalidRangesGiveNoTicks)
{
    for (auto [lo, hi] : { std::pair { 0.0, 1.0 }, { -1.0, 1.0 }, { 1.0, 1.0 }, { 2.0, 1.0 }, { 1.0, INFINITY },
             { NAN, 1.0 } })
        EXPECT_TRUE(MakeLogTicks(lo, hi).Major.empty()) << lo << " " << hi;
}

// Values from 0.001 to 1000 print as plain decimals. Others print as mantissa, E and a signed
// exponent of at least two digits: 5e-4 gives 5E-04 and 1e-300 gives 1E-300. The separator
// replaces the point.
TEST(LogTicksTest, LabelsShowTheValueItself)
{
    struct Case {
        double value;
        char separator;
        const char* label;
    };
    const Case cases[] {
        { 0.25, '.', "0.25" }, { 0.2, ',', "0,2" }, { 0.05, '.', "0.05" }, { 1, '.', "1" }, { 0.001, '.', "0.001" },
        { 1000, '.', "1000" }, { 5e-4, '.', "5E-04" }, { 1e-12, ',', "1E-12" }, { 2e5, '.', "2E+05" },
        { 0.75, ',', "0,75" }, { 1e-300, '.', "1E-300" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogTickLabel(c.value, c.separator), c.label) << c.value;
}

} // namespace
