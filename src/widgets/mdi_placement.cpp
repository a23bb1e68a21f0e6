#include "widgets/mdi_placement.h"

#include <QMdiArea>
#include <QScrollBar>
#include <QStyle>
#include <cmath>
#include <QMdiSubWindow>
#include <algorithm>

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

} // namespace

void PlaceInside(QMdiSubWindow* sub, bool centre)
{
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area || sub->isMaximized() || sub->isMinimized())
        return;
    const QSize size = sub->frameGeometry().size();
    const QSize view = Room(area, size);
    QPoint p = centre ? QPoint((view.width() - size.width()) / 2, (view.height() - size.height()) / 2) : sub->pos();
    sub->move(Inside(p, size, view));
}

void TileInside(QMdiArea* area)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : area->subWindowList())
        if (w->isVisible() && !w->isMinimized())
            windows << w;
    if (windows.isEmpty())
        return;
    for (QMdiSubWindow* w : windows)
        if (w->isMaximized())
            w->showNormal();
    const int n = static_cast<int>(windows.size());
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    const int rows = (n + columns - 1) / columns;
    const QSize view = area->viewport()->size();
    const int cellW = std::max(1, view.width() / columns), cellH = std::max(1, view.height() / rows);
    for (int k = 0; k < n; ++k) {
        QMdiSubWindow* w = windows[k];
        const QPoint cell((k % columns) * cellW, (k / columns) * cellH);
        const bool fixed = w->minimumSize() == w->maximumSize()
            || (w->widget() && w->widget()->minimumSize() == w->widget()->maximumSize());
        if (!fixed)
            w->setGeometry(QRect(cell, QSize(cellW, cellH)).intersected(QRect(QPoint(), view)));
        else
            w->move(Inside(cell, w->frameGeometry().size(), view));
    }
}

} // namespace termika
