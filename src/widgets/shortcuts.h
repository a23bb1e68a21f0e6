#pragma once
// Keyboard shortcuts of child windows and the text a grid copies.

#include <QKeySequence>
#include <QString>
#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QAction;
class QWidget;

namespace termika {

//! A shortcut that works while the focus is inside `scope`: the frame's child windows share one
//! top-level window, so a window-wide shortcut of one would clash with the same key of another.
QAction* AddScopedShortcut(QWidget* scope, const QKeySequence& keys, std::function<void()> slot);
//! The same, clicking `button` when it can be clicked.
QAction* AddScopedShortcut(QWidget* scope, const QKeySequence& keys, QAbstractButton* button);

//! The selected cells of a grid, top to bottom and left to right: a line a row, tabs between the
//! cells, formula markup as plain text; the current cell when nothing is selected.
QString SelectedCellsText(const QAbstractItemView* view);

} // namespace termika
