/*
 * Builds the interval dialog and runs it in a loop around exec. Execute turns the kelvin values
 * that the spin fields keep between uses into the display unit by the whole offset D. It shows the
 * dialog until it is cancelled or confirmed with min < max, then turns the fields back into
 * kelvins. OnNext marks a confirmation by setting Confirmed to 0 before accept, and Execute reads
 * that after exec returns.
 */
#include "plots/interval_dialog.h"

#include "foundation/units.h"
#include "widgets/error_report.h"
#include "widgets/qtext.h"
#include "widgets/whole_spin.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace termika {
IntervalDialog::IntervalDialog(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Параметры графика"));
    setFixedSize(260, 140);
    auto* group = new QGroupBox(QStringLiteral(" Интервал температур "), this);
    group->setGeometry(8, 6, 244, 86);
    const auto field = [group](const char* caption, int y, int value) {
        auto* label = new QLabel(QString::fromUtf8(caption), group);
        label->setGeometry(10, y, 110, 22);
        auto* spin = new WholeSpin(group); // a text that is no number reads as 1
        spin->setRange(kIntervalLowest, kIntervalHighest);
        spin->setSingleStep(50);
        spin->setValue(value);
        spin->setGeometry(130, y, 100, 24);
        return spin;
    };
    MinSpin = field("Минимальная", 22, 300);
    MaxSpin = field("Максимальная", 52, 3000);
    CancelButton = new QPushButton(QStringLiteral("отменить"), this);
    CancelButton->setGeometry(48, 102, 98, 28);
    CancelButton->setAutoDefault(false);
    NextButton = new QPushButton(QStringLiteral("далее >>"), this);
    NextButton->setGeometry(154, 102, 98, 28);
    NextButton->setDefault(true); // Enter in either field confirms
    connect(NextButton, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { OnCancel(); });
}

void IntervalDialog::OnNext()
{
    Confirmed = 0;
    accept();
}

void IntervalDialog::OnCancel()
{
    reject();
}

bool IntervalDialog::Execute()
{
    const int D = WholeOffset(TempOffset);
    const IntervalFields stored { MinSpin->value(), MaxSpin->value() };
    // A kelvin value at or below D shows as 1, since Shown clamps each field to 1..10000.
    const IntervalFields shown = stored.Shown(D);
    MinSpin->setValue(shown.Min);
    MaxSpin->setValue(shown.Max);
    for (;;) {
        // Reset before each showing because Escape, the close button and "отменить" never pass
        // through OnNext, so they leave −1 and end the loop as a cancel.
        Confirmed = -1;
        exec();
        if (Confirmed != 0)
            break;
        const int min = MinSpin->value(), max = MaxSpin->value();
        if (const auto error = IntervalError(min, max)) {
            ReportError(this, ToQ(*error)); // and the dialog again, with the values as typed
            continue;
        }
        IntervalMin = min; // only a valid interval is ever taken
        IntervalMax = max;
        break;
    }
    // A cancelled dialog leaves the fields as they were before it was shown.
    const IntervalFields back = Confirmed == 0 ? IntervalFields { IntervalMin, IntervalMax }.Stored(D) : stored;
    MinSpin->setValue(back.Min);
    MaxSpin->setValue(back.Max);
    return Confirmed == 0;
}

} // namespace termika
