#pragma once
// The keys that work in every window: F1 opens the help topic of the window the user is in, and
// Ctrl+C copies the selected cells of any grid that has no copy of its own.

#include <QObject>
#include <functional>

class QWidget;

namespace termika {

//! The help topic of the window `w` belongs to (0, the contents, when it has none).
int HelpTopicFor(const QWidget* w);

class KeyboardFilter : public QObject {
public:
    //! `activeChild` gives the active child window of the frame (or null), `showTopic` opens a topic.
    KeyboardFilter(std::function<QWidget*()> activeChild, std::function<void(int)> showTopic, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<QWidget*()> activeChild_;
    std::function<void(int)> showTopic_;
};

} // namespace termika
