#include "shell/window_layout.h"

#include <algorithm>
#include <cmath>

namespace termika {

namespace {
// The least size a window can take, never wider or taller than the area.
WindowBox Least(const LayoutWindow& w, int viewW, int viewH)
{
    const int lw = w.Fixed ? w.W : std::max(w.MinW, 1), lh = w.Fixed ? w.H : std::max(w.MinH, 1);
    return { 0, 0, std::min(lw, std::max(viewW, 1)), std::min(lh, std::max(viewH, 1)) };
}

// The same box moved as little as possible to lie inside the area.
WindowBox Inside(WindowBox b, int viewW, int viewH)
{
    b.X = std::clamp(b.X, 0, std::max(0, viewW - b.W));
    b.Y = std::clamp(b.Y, 0, std::max(0, viewH - b.H));
    return b;
}

struct Packed {
    std::vector<WindowBox> Boxes;
    int Overflow = 0; // how far the shelves' least sizes exceed the area across them
};

// Shelves along x (rows) or, `columns`, along y: a window goes on the current shelf while the
// shelf has room for its least size. Shelves that cannot all fit overlap evenly.
Packed Shelves(
    int viewW, int viewH, const std::vector<LayoutWindow>& windows, const std::vector<WindowBox>& least, bool columns)
{
    const int along = columns ? viewH : viewW, across = columns ? viewW : viewH;
    const auto len = [columns](const WindowBox& b) { return columns ? b.H : b.W; };
    const auto depth = [columns](const WindowBox& b) { return columns ? b.W : b.H; };
    const int n = static_cast<int>(windows.size());
    std::vector<std::vector<int>> shelves;
    int used = 0;
    for (int k = 0; k < n; ++k) {
        if (shelves.empty() || used + len(least[k]) > along) {
            shelves.emplace_back();
            used = 0;
        }
        shelves.back().push_back(k);
        used += len(least[k]);
    }
    std::vector<int> depths;
    int total = 0;
    for (const auto& shelf : shelves) {
        int d = 0;
        for (int k : shelf)
            d = std::max(d, depth(least[k]));
        depths.push_back(d);
        total += d;
    }
    Packed packed;
    packed.Boxes.resize(windows.size());
    packed.Overflow = total - across;
    const int count = static_cast<int>(shelves.size());
    const int extra = std::max(0, across - total) / count;
    const double overlap = total > across && count > 1 ? static_cast<double>(total - across) / (count - 1) : 0;
    double at = 0;
    for (int i = 0; i < count; ++i) {
        const int shelfDepth = depths[i] + extra;
        int sum = 0, growing = 0;
        for (int k : shelves[i]) {
            sum += len(least[k]);
            growing += !windows[k].Fixed;
        }
        const int spare = growing ? std::max(0, along - sum) / growing : 0;
        int pos = 0;
        for (int k : shelves[i]) {
            int l = len(least[k]), d = depth(least[k]);
            if (!windows[k].Fixed) {
                l += spare;
                d = std::max(d, std::min(shelfDepth, across));
            }
            const int offset = static_cast<int>(std::lround(at));
            const WindowBox b = columns ? WindowBox { offset, pos, d, l } : WindowBox { pos, offset, l, d };
            packed.Boxes[k] = Inside(b, viewW, viewH);
            pos += l;
        }
        at += shelfDepth - overlap;
    }
    return packed;
}
} // namespace

std::vector<WindowBox> TileWindows(int viewW, int viewH, const std::vector<LayoutWindow>& windows)
{
    const int n = static_cast<int>(windows.size());
    std::vector<WindowBox> boxes(windows.size());
    if (n == 0 || viewW <= 0 || viewH <= 0)
        return boxes;
    std::vector<WindowBox> least;
    for (const LayoutWindow& w : windows)
        least.push_back(Least(w, viewW, viewH));

    // A grid of equal cells, the squarest one on which every window fits its cell.
    const int square = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    int bestColumns = 0;
    for (int c = 1; c <= n; ++c) {
        const int rows = (n + c - 1) / c, cellW = viewW / c, cellH = viewH / rows;
        bool fits = true;
        for (int k = 0; k < n && fits; ++k)
            fits = least[k].W <= cellW && least[k].H <= cellH;
        if (fits && (bestColumns == 0 || std::abs(c - square) < std::abs(bestColumns - square)))
            bestColumns = c;
    }
    if (bestColumns > 0) {
        const int c = bestColumns, rows = (n + c - 1) / c, cellW = viewW / c, cellH = viewH / rows;
        for (int k = 0; k < n; ++k) {
            const WindowBox cell { (k % c) * cellW, (k / c) * cellH, cellW, cellH };
            boxes[k] = windows[k].Fixed ? Inside({ cell.X, cell.Y, least[k].W, least[k].H }, viewW, viewH) : cell;
        }
        return boxes;
    }

    // Else shelves: rows filled in order (or columns, where rows would not fit), each window at
    // its least size and the room left to the windows that can grow.
    auto rows = Shelves(viewW, viewH, windows, least, false);
    if (rows.Overflow > 0) {
        auto columns = Shelves(viewW, viewH, windows, least, true);
        if (columns.Overflow < rows.Overflow)
            return columns.Boxes;
    }
    return rows.Boxes;
}

std::vector<WindowBox> CascadeWindows(int viewW, int viewH, const std::vector<LayoutWindow>& windows, int step)
{
    std::vector<WindowBox> boxes;
    int offset = 0;
    for (const LayoutWindow& w : windows) {
        const WindowBox least = Least(w, viewW, viewH);
        // A new cascade when even the least size would leave the area from here.
        if (offset > 0 && (offset + least.W > viewW || offset + least.H > viewH))
            offset = 0;
        WindowBox b { offset, offset, w.W, w.H };
        if (!w.Fixed) {
            b.W = std::max(least.W, std::min(w.W, viewW - offset));
            b.H = std::max(least.H, std::min(w.H, viewH - offset));
        } else {
            b.W = least.W;
            b.H = least.H;
        }
        boxes.push_back(Inside(b, viewW, viewH));
        offset += step;
    }
    return boxes;
}

} // namespace termika
