/*
 * Tests how the interval dialog converts its fields between stored kelvins and values shown in the
 * current unit, how typed values are clamped, and the check that the minimum lies below the
 * maximum.
 */
#include "plots/interval_model.h"

#include "foundation/codepage.h"

#include <gtest/gtest.h>

using namespace termika;

// WholeOffset truncates the unit offset to whole kelvins. Shown subtracts it and clamps to at
// least 1, and Stored adds it back, so 200 K with offset 273 shows as 1 and returns as 274.
TEST(IntervalFields, KelvinsBetweenUsesShownInTheUnitOfTheMoment)
{
    EXPECT_EQ(WholeOffset(0), 0);
    EXPECT_EQ(WholeOffset(273.15L), 273);
    const struct {
        int storedMin, storedMax, D;
        int shownMin, shownMax;
        int backMin, backMax; // stored again after confirming the shown values unchanged
    } cases[] = {
        { 300, 3000, 0, 300, 3000, 300, 3000 },
        { 300, 3000, 273, 27, 2727, 300, 3000 },
        { 200, 3000, 273, 1, 2727, 274, 3000 }, // below 274 K shows as 1 and comes back as 274
        { 1, 10000, 273, 1, 9727, 274, 10000 },
    };
    for (const auto& c : cases) {
        const IntervalFields shown = IntervalFields { c.storedMin, c.storedMax }.Shown(c.D);
        EXPECT_EQ(shown.Min, c.shownMin);
        EXPECT_EQ(shown.Max, c.shownMax);
        const IntervalFields back = shown.Stored(c.D);
        EXPECT_EQ(back.Min, c.backMin);
        EXPECT_EQ(back.Max, c.backMax);
    }
    // 9990 + 273 = 10263, which is clamped to the top of the field range, 10000. Values below 1
    // are raised to 1.
    EXPECT_EQ(IntervalFields({ 9900, 9990 }).Stored(273).Max, 10000); // typed values stay within the fields' range
    EXPECT_EQ(ClampIntervalField(-5), 1);
    EXPECT_EQ(ClampIntervalField(2000000000L * 2), 10000);
}

// Equal ends fail as well as reversed ones, and both get the same message.
TEST(IntervalFields, MinimumMustBeBelowMaximum)
{
    EXPECT_EQ(IntervalError(300, 3000), std::nullopt);
    EXPECT_EQ(IntervalError(1, 2), std::nullopt);
    for (auto [min, max] : { std::pair { 500, 500 }, std::pair { 3000, 300 } }) {
        const auto e = IntervalError(min, max);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(WinToUtf8(*e), "максимальное значение должно быть больше минимального");
    }
}
