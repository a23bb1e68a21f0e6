/*
 * Checks TileWindows and CascadeWindows against a frame's client area. Each takes the area's width
 * and height and one LayoutWindow per window, and returns one WindowBox per window in the same
 * order. A LayoutWindow carries a least size (MinW, MinH), a size (W, H) and a Fixed flag. The
 * tests expect fixed windows to keep W and H exactly, and the others never to fall below their
 * least size. Overlap and InsideView are the geometric checks the tests share.
 */
#include "shell/window_layout.h"

#include <gtest/gtest.h>

using namespace termika;

namespace {

// Boxes are half-open, so boxes that only touch edges, such as a.X + a.W == b.X, do not overlap.
bool Overlap(const WindowBox& a, const WindowBox& b)
{
    return a.X < b.X + b.W && b.X < a.X + a.W && a.Y < b.Y + b.H && b.Y < a.Y + a.H;
}

// True when the box lies wholly within a w×h area whose corner is at 0,0.
bool InsideView(const WindowBox& b, int w, int h) { return b.X >= 0 && b.Y >= 0 && b.X + b.W <= w && b.Y + b.H <= h; }

// The area of a 1366×768 frame below its menu and tool bar.
constexpr int kViewW = 1366, kViewH = 680;

// One tiling input, with whether every pair of boxes must be disjoint.
struct TileCase {
    const char* name;
    std::vector<LayoutWindow> windows;
    bool disjoint; // every window fits beside the others
};

TEST(WindowLayoutTest, TilingNeverShrinksAWindowBelowItsLeastSizeAndKeepsFixedOnes)
{
    const LayoutWindow small { 200, 150, 400, 300, false };
    const LayoutWindow wide { 900, 560, 1020, 700, false }; // an equilibrium window
    const LayoutWindow fixed { 0, 0, 430, 250, true }; // a vapour window
    const LayoutWindow results { 0, 0, 570, 600, true };
    const TileCase cases[] {
        { "four small on a grid", { small, small, small, small }, true },
        { "one wide and three small", { wide, small, small, small }, true },
        { "fixed windows keep their size", { fixed, small, fixed, small, small }, true },
        { "eight windows, two wide: rows overlap", { wide, wide, results, fixed, small, small, fixed, small }, false },
    };
    for (const TileCase& c : cases) {
        // One box per window, in input order.
        const auto boxes = TileWindows(kViewW, kViewH, c.windows);
        ASSERT_EQ(boxes.size(), c.windows.size()) << c.name;
        for (std::size_t k = 0; k < boxes.size(); ++k) {
            const LayoutWindow& w = c.windows[k];
            EXPECT_TRUE(InsideView(boxes[k], kViewW, kViewH)) << c.name << " " << k;
            if (w.Fixed) {
                EXPECT_EQ(boxes[k].W, w.W) << c.name << " " << k;
                EXPECT_EQ(boxes[k].H, w.H) << c.name << " " << k;
            } else {
                EXPECT_GE(boxes[k].W, w.MinW) << c.name << " " << k;
                EXPECT_GE(boxes[k].H, w.MinH) << c.name << " " << k;
            }
            // Each pair is checked once, j < k, and only for the cases that can fit side by side.
            if (c.disjoint)
                for (std::size_t j = 0; j < k; ++j)
                    EXPECT_FALSE(Overlap(boxes[j], boxes[k])) << c.name << " " << j << " " << k;
        }
    }
}

// A 1000×600 area with four resizable windows splits into 2×2 cells of 500×300, filled row by row.
TEST(WindowLayoutTest, FourSmallWindowsFillTwoByTwoCells)
{
    const LayoutWindow small { 200, 150, 400, 300, false };
    const auto boxes = TileWindows(1000, 600, { small, small, small, small });
    const WindowBox expected[] { { 0, 0, 500, 300 }, { 500, 0, 500, 300 }, { 0, 300, 500, 300 }, { 500, 300, 500, 300 } };
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(boxes[k].X, expected[k].X) << k;
        EXPECT_EQ(boxes[k].Y, expected[k].Y) << k;
        EXPECT_EQ(boxes[k].W, expected[k].W) << k;
        EXPECT_EQ(boxes[k].H, expected[k].H) << k;
    }
}

// Twenty-six windows with a step of 28 overflow a 680-pixel-high area, so the cascade must restart
// at the corner at least once.
TEST(WindowLayoutTest, CascadeKeepsEveryWindowInsideWithItsTitleBarsStepped)
{
    const LayoutWindow big { 900, 600, 1020, 700, false }; // taller than the area
    const LayoutWindow small { 200, 150, 400, 300, false };
    const LayoutWindow fixed { 0, 0, 430, 250, true };
    const std::vector<LayoutWindow> windows { small, big, fixed, small, small, small, small, small, small, small, small,
        small, small, small, small, small, small, small, small, small, small, small, small, small, small, small };
    const int step = 28;
    const auto boxes = CascadeWindows(kViewW, kViewH, windows, step);
    ASSERT_EQ(boxes.size(), windows.size());
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        EXPECT_TRUE(InsideView(boxes[k], kViewW, kViewH)) << k;
        EXPECT_GE(boxes[k].W, windows[k].Fixed ? windows[k].W : windows[k].MinW) << k;
        EXPECT_GE(boxes[k].H, windows[k].Fixed ? windows[k].H : windows[k].MinH) << k;
    }
    // The big window is shrunk to the room below its offset, not below its least height.
    EXPECT_EQ(boxes[1].Y, step);
    // 680 − 28 = 652, which is less than the requested 700 but above the least height of 600.
    EXPECT_EQ(boxes[1].H, kViewH - step);
    // Each next window one step lower, so that the title bar of the one below shows; a window that
    // would leave the area starts again at the corner.
    int restarts = 0;
    // Every box after the first is either one step below the previous box or back at Y = 0.
    for (std::size_t k = 1; k < boxes.size(); ++k) {
        if (boxes[k].Y == 0)
            ++restarts;
        else
            EXPECT_EQ(boxes[k].Y, boxes[k - 1].Y + step) << k;
    }
    EXPECT_GE(restarts, 1);
}

// An empty list gives no boxes, while a zero-sized area still gives one box per window.
TEST(WindowLayoutTest, NothingToPlace)
{
    EXPECT_TRUE(TileWindows(kViewW, kViewH, {}).empty());
    EXPECT_EQ(TileWindows(0, 0, { { 10, 10, 20, 20, false } }).size(), 1u);
}

} // namespace
