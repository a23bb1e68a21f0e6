#include "widgets/mdi_placement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

namespace termika {

void PlaceInside(QMdiSubWindow* sub, bool centre)
{
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area || sub->isMaximized() || sub->isMinimized())
        return;
    const QSize view = area->viewport()->size();
    const QSize size = sub->frameGeometry().size();
    QPoint p = centre ? QPoint((view.width() - size.width()) / 2, (view.height() - size.height()) / 2) : sub->pos();
    p.setX(std::clamp(p.x(), 0, std::max(0, view.width() - size.width())));
    p.setY(std::clamp(p.y(), 0, std::max(0, view.height() - size.height())));
    sub->move(p);
}

} // namespace termika
