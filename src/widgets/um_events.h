#pragma once
// The program's window messages between windows, as synchronous Qt events.

#include <QColor>
#include <QEvent>

class QMdiArea;

namespace termika {

inline constexpr int UM_DELETELINE = 0x0464;
inline constexpr int UM_LINECOLOR = 0x0465;
inline constexpr int UM_RECALC = 0x0466;

//! A window message: its number and two parameters.
class UmEvent : public QEvent {
public:
    //! The one event type that carries every window message.
    static QEvent::Type EventType();
    UmEvent(int message, int wParam, int lParam)
        : QEvent(EventType())
        , Message(message)
        , WParam(wParam)
        , LParam(lParam)
    {
    }
    int Message, WParam, LParam;
};

//! A colour as the messages carry it: 0x00BBGGRR.
int ColorToRef(const QColor& c);
QColor ColorFromRef(int ref);

//! Delivers one message to one window and returns after it has handled it.
void SendUserMessage(QObject* target, int message, int wParam, int lParam);

//! Delivers the message to every child window of the frame, in the frame's order, and returns
//! after each has handled it.
void BroadcastToChildren(QMdiArea* frame, int message, int wParam, int lParam);

} // namespace termika
