#include "widgets/um_events.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace termika {

QEvent::Type TUmEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void BroadcastToChildren(QMdiArea* frame, int message, int wParam, int lParam)
{
    if (!frame)
        return;
    for (QMdiSubWindow* sub : frame->subWindowList(QMdiArea::CreationOrder)) {
        TUmEvent e(message, wParam, lParam);
        QCoreApplication::sendEvent(sub->widget() ? static_cast<QObject*>(sub->widget()) : sub, &e);
    }
}

} // namespace termika
