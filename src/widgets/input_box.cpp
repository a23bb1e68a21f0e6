/*
 * Runs modal QInputDialog boxes for a line of text or a whole number, each first widened to fit
 * its title. The entered value comes back on OK and the value passed in comes back on cancel, with
 * ok telling which.
 */
#include "widgets/input_box.h"

#include <QFontMetrics>
#include <QInputDialog>

namespace termika {
namespace {

    // The title's width and room for the title bar's buttons.
    void FitTitle(QInputDialog& box, const QString& title)
    {
        box.setWindowTitle(title);
        // E.g. a title 200 px wide makes the box at least 360 px wide.
        box.setMinimumWidth(QFontMetrics(box.font()).horizontalAdvance(title) + 160);
    }

} // namespace

QString AskText(QWidget* parent, const QString& title, const QString& label, const QString& preset, bool* ok)
{
    QInputDialog box(parent);
    FitTitle(box, title);
    box.setLabelText(label);
    box.setInputMode(QInputDialog::TextInput);
    box.setTextValue(preset);
    const bool accepted = box.exec() == QDialog::Accepted;
    // ok may be null when the caller does not need to know whether the box was accepted.
    if (ok)
        *ok = accepted;
    return accepted ? box.textValue() : preset;
}

int AskNumber(QWidget* parent, const QString& title, const QString& label, int value, int min, int max, bool* ok)
{
    QInputDialog box(parent);
    FitTitle(box, title);
    box.setLabelText(label);
    box.setInputMode(QInputDialog::IntInput);
    // The range is set before the value, so a value inside [min, max] is not clamped to the
    // dialog's earlier range.
    box.setIntRange(min, max);
    box.setIntValue(value);
    const bool accepted = box.exec() == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    return accepted ? box.intValue() : value;
}

} // namespace termika
