#pragma once
// Where "мозаикой" and "каскадом" put the frame's windows, without Qt: no window is made smaller
// than its least size (so no control is cut), a window of fixed size keeps it, and every window
// is kept inside the area when it fits there at all.

#include <vector>

namespace termika {

struct WindowBox {
    int X = 0, Y = 0, W = 0, H = 0;
};

struct LayoutWindow {
    int MinW = 0, MinH = 0; //!< the least size at which every control shows
    int W = 0, H = 0; //!< the size it has now
    bool Fixed = false; //!< a window that keeps its size
};

//! Tiles the windows over an area of viewW × viewH: on a grid of equal cells when every window
//! fits its cell, else in rows filled in order, each window at least its least size (rows then
//! overlap only when even their least heights exceed the area).
std::vector<WindowBox> TileWindows(int viewW, int viewH, const std::vector<LayoutWindow>& windows);

//! Cascades the windows (in stacking order, bottom first) by `step` pixels, each shrunk to stay
//! inside the area but never below its least size; a window that would leave the area starts a new
//! cascade from the top left corner.
std::vector<WindowBox> CascadeWindows(int viewW, int viewH, const std::vector<LayoutWindow>& windows, int step);

} // namespace termika
