#pragma once
// A QCustomPlot ticker for logarithmic axes that places and labels its ticks by plots/log_ticks.

#include <qcustomplot.h>

namespace termika {

class LogAxisTicker : public QCPAxisTicker {
public:
    //! `separator`: the decimal separator of the labels.
    explicit LogAxisTicker(char separator) : separator_(separator) {}

    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision, QVector<double>& ticks,
        QVector<double>* subTicks, QVector<QString>* tickLabels) override;

private:
    char separator_;
};

} // namespace termika
