/*
 * Fills the tick vectors QCustomPlot asks for from MakeLogTicks over the axis range, labelling
 * each major tick by LogTickLabel with the stored separator; the locale, format and precision
 * passed in are unused.
 */
#include "plots/log_axis_ticker.h"

#include "plots/log_ticks.h"

namespace termika {

void LogAxisTicker::generate(const QCPRange& range, const QLocale&, QChar, int, QVector<double>& ticks,
    QVector<double>* subTicks, QVector<QString>* tickLabels)
{
    const LogAxisTicks made = MakeLogTicks(range.lower, range.upper);
    ticks = QVector<double>(made.Major.begin(), made.Major.end());
    if (subTicks)
        *subTicks = QVector<double>(made.Minor.begin(), made.Minor.end());
    if (tickLabels) {
        tickLabels->clear();
        for (double t : made.Major)
            tickLabels->append(QString::fromStdString(LogTickLabel(t, separator_)));
    }
}

} // namespace termika
