#pragma once
// Small pieces the windows lay out alike: read-only value fields, captions, element keys.

#include <QString>

class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace termika {

//! A value the user reads but does not type: no frame, the window's background.
QLineEdit* ReadOnlyField(QWidget* parent, int x, int y, int w);
QLabel* FieldLabel(QWidget* parent, const QString& text, int x, int y, int w = 150);
//! The key of element n: 33 × 20 at column c, row r of the periodic layout (top = 21·r − topShift),
//! its symbol in bold in the element's colour, its name as the tool tip; `extraStyle` is appended
//! to the style sheet.
QToolButton* ElementKey(QWidget* parent, int n, int r, int c, int topShift, const QString& extraStyle = {});

} // namespace termika
