#include "widgets/mdi_placement.h"

#include "shell/window_layout.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <numeric>
#include <cmath>

namespace termika {

namespace {

// The viewport as it will be once the window is in it: a window taller (wider) than the
// viewport brings a vertical (horizontal) scroll bar that narrows it.
QSize Room(QMdiArea* area, QSize window)
{
    QSize view = area->viewport()->size();
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    if (window.height() > view.height() && !area->verticalScrollBar()->isVisible())
        view.rwidth() -= bar;
    if (window.width() > view.width() && !area->horizontalScrollBar()->isVisible())
        view.rheight() -= bar;
    return view;
}

QPoint Inside(QPoint p, QSize window, QSize view)
{
    return { std::clamp(p.x(), 0, std::max(0, view.width() - window.width())),
        std::clamp(p.y(), 0, std::max(0, view.height() - window.height())) };
}

bool IsFixed(const QMdiSubWindow* w)
{
    return w->minimumSize() == w->maximumSize()
        || (w->widget() && w->widget()->minimumSize() == w->widget()->maximumSize());
}

// The least size at which every control of the window shows.
QSize Least(const QMdiSubWindow* w)
{
    return w->minimumSizeHint().expandedTo(w->minimumSize());
}

LayoutWindow Described(const QMdiSubWindow* w)
{
    const QSize least = Least(w), now = w->size();
    return { least.width(), least.height(), now.width(), now.height(), IsFixed(w) };
}

QList<QMdiSubWindow*> Arranged(QMdiArea* area, QMdiArea::WindowOrder order)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : area->subWindowList(order))
        if (w->isVisible() && !w->isMinimized())
            windows << w;
    for (QMdiSubWindow* w : windows)
        if (w->isMaximized())
            w->showNormal();
    return windows;
}

void Apply(const QList<QMdiSubWindow*>& windows, const std::vector<WindowBox>& boxes)
{
    for (int k = 0; k < windows.size(); ++k) {
        const WindowBox& b = boxes[static_cast<std::size_t>(k)];
        windows[k]->setGeometry(b.X, b.Y, b.W, b.H);
    }
}

} // namespace

void PlaceInside(QMdiSubWindow* sub, bool centre)
{
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area || sub->isMaximized() || sub->isMinimized())
        return;
    if (!IsFixed(sub)) {
        // Taller or wider than the area: as small as its controls allow, no smaller.
        const QSize view = area->viewport()->size(), least = Least(sub);
        const QSize fitted(std::max(least.width(), std::min(sub->width(), view.width())),
            std::max(least.height(), std::min(sub->height(), view.height())));
        if (fitted != sub->size())
            sub->resize(fitted);
    }
    const QSize size = sub->frameGeometry().size();
    const QSize view = Room(area, size);
    QPoint p = centre ? QPoint((view.width() - size.width()) / 2, (view.height() - size.height()) / 2) : sub->pos();
    sub->move(Inside(p, size, view));
}

void TileInside(QMdiArea* area)
{
    const QList<QMdiSubWindow*> windows = Arranged(area, QMdiArea::CreationOrder);
    std::vector<LayoutWindow> described;
    for (const QMdiSubWindow* w : windows)
        described.push_back(Described(w));
    const QSize view = area->viewport()->size();
    const std::vector<WindowBox> boxes = TileWindows(view.width(), view.height(), described);
    Apply(windows, boxes);
    // Where windows must overlap, those lower down go on top: each title bar stays in sight.
    std::vector<int> order(static_cast<std::size_t>(windows.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&boxes](int a, int b) {
        return std::pair(boxes[a].Y, boxes[a].X) < std::pair(boxes[b].Y, boxes[b].X);
    });
    for (int k : order)
        windows[k]->raise();
}

void CascadeInside(QMdiArea* area)
{
    const QList<QMdiSubWindow*> windows = Arranged(area, QMdiArea::StackingOrder);
    std::vector<LayoutWindow> described;
    for (const QMdiSubWindow* w : windows)
        described.push_back(Described(w));
    const QSize view = area->viewport()->size();
    // One title bar's height between windows, so that each title shows above the next window.
    const int step = windows.isEmpty()
        ? 24
        : windows.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.front()) + 4;
    Apply(windows, CascadeWindows(view.width(), view.height(), described, step));
    for (QMdiSubWindow* w : windows)
        w->raise(); // the stacking order as it was, bottom first
}

} // namespace termika
