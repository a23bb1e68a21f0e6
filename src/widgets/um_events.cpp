/*
 * Carries numbered window messages as one registered Qt event type, sent synchronously, and packs
 * colours into 0x00BBGGRR integers.
 */
#include "widgets/um_events.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace termika {

QEvent::Type UmEvent::EventType()
{
    // The function-local static registers the type once, on the first call, for every UmEvent.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

int ColorToRef(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

QColor ColorFromRef(int ref) { return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }

void SendUserMessage(QObject* target, int message, int wParam, int lParam)
{
    if (!target)
        return;
    UmEvent e(message, wParam, lParam);
    QCoreApplication::sendEvent(target, &e);
}

void BroadcastToChildren(QMdiArea* frame, int message, int wParam, int lParam)
{
    if (!frame)
        return;
    for (QMdiSubWindow* sub : frame->subWindowList(QMdiArea::CreationOrder)) {
        UmEvent e(message, wParam, lParam);
        // Each child gets its own event, sent to the sub-window's content widget when it has one,
        // else to the sub-window.
        QCoreApplication::sendEvent(sub->widget() ? static_cast<QObject*>(sub->widget()) : sub, &e);
    }
}

} // namespace termika
