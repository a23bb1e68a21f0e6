#pragma once
// Input boxes wide enough for their whole title: a window manager cuts a title that does not fit
// ("Измен... к оси"), and a box is only as wide as its field by default.

#include <QString>

class QWidget;

namespace termika {

//! A line of text; the preset comes back unchanged when the box is cancelled (ok = false).
QString AskText(QWidget* parent, const QString& title, const QString& label, const QString& preset, bool* ok);
//! A whole number within [min, max].
int AskNumber(QWidget* parent, const QString& title, const QString& label, int value, int min, int max, bool* ok);

} // namespace termika
