#include "substance_info/comparison_window.h"

#include "database/database_files.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "substance_info/info_model.h"
#include "widgets/mdi_placement.h"
#include "widgets/qtext.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace termika {
namespace {

    QString Described(const Substance& s)
    {
        return ToQ(s.Name) + QStringLiteral(" (") + ToQ(TrimText(Databases(s.DbIndex).Caption)) + QStringLiteral(")");
    }

} // namespace

ComparisonWindow::ComparisonWindow(const Substance& a, const Substance& b, QWidget* parent)
    : QWidget(parent)
    , A(a)
    , B(b)
{
    setWindowTitle(QStringLiteral("Сравнение: %1 и %2").arg(ToQ(a.Name), ToQ(b.Name)));
    auto* top = new QVBoxLayout(this);
    SubstancesLabel = new QLabel(QStringLiteral("A — %1, B — %2").arg(Described(a), Described(b)), this);
    top->addWidget(SubstancesLabel);

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("Функция:"), this));
    FunctionCombo = new QComboBox(this);
    for (ComparedFunction f : { ComparedFunction::Cp, ComparedFunction::H, ComparedFunction::S, ComparedFunction::G })
        FunctionCombo->addItem(ToQ(ComparedCaption(f)));
    controls->addWidget(FunctionCombo);
    const auto spin = [&](const QString& caption, double value) {
        controls->addWidget(new QLabel(caption, this));
        auto* s = new QDoubleSpinBox(this);
        s->setDecimals(2);
        s->setRange(0.01, 100000);
        s->setValue(value);
        controls->addWidget(s);
        return s;
    };
    // The range both substances cover, or the wider one when they share none.
    double from = std::max(a.MinT(), b.MinT()), to = std::min(a.MaxT(), b.MaxT());
    if (!(to > from)) {
        from = std::min(a.MinT(), b.MinT());
        to = std::max(a.MaxT(), b.MaxT());
    }
    const double step = to - from >= 1000 ? 100 : 10;
    FromSpin = spin(QStringLiteral("T от"), from);
    ToSpin = spin(QStringLiteral("до"), to);
    StepSpin = spin(QStringLiteral("шаг"), step);
    controls->addWidget(new QLabel(QStringLiteral("K"), this));
    controls->addStretch(1);
    CopyButton = new QPushButton(QStringLiteral("копировать"), this);
    controls->addWidget(CopyButton);
    top->addLayout(controls);

    StatusLabel = new QLabel(this);
    StatusLabel->setWordWrap(true);
    top->addWidget(StatusLabel);

    auto* body = new QHBoxLayout;
    Grid = new QTableWidget(0, 5, this);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->setVisible(false);
    Grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    body->addWidget(Grid, 0);
    Chart = new QCustomPlot(this);
    Chart->setMinimumWidth(360);
    Chart->legend->setVisible(true);
    // The legend in a row of its own above the axes, where no curve runs under it.
    Chart->plotLayout()->insertRow(0);
    Chart->axisRect()->insetLayout()->take(Chart->legend);
    Chart->plotLayout()->addElement(0, 0, Chart->legend);
    Chart->plotLayout()->setRowStretchFactor(0, 0.001);
    Chart->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    Chart->legend->setBorderPen(Qt::NoPen);
    Chart->yAxis2->setVisible(true);
    Chart->yAxis2->setLabel(QStringLiteral("A − B"));
    Chart->xAxis->setLabel(QStringLiteral("T, K"));
    body->addWidget(Chart, 1);
    top->addLayout(body, 1);

    connect(FunctionCombo, &QComboBox::currentIndexChanged, this, [this] { Rebuild(); });
    for (QDoubleSpinBox* s : { FromSpin, ToSpin, StepSpin })
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] { Rebuild(); });
    connect(CopyButton, &QPushButton::clicked, this, [this] {
        if (!Rows.empty())
            QApplication::clipboard()->setText(ToQ(TableClipboardText(Rows, 0, Rows.size() - 1)));
    });
    Rebuild();
}

void ComparisonWindow::Rebuild()
{
    const auto f = static_cast<ComparedFunction>(FunctionCombo->currentIndex());
    const char sep = DecimalSeparator();
    Rows.clear();
    Grid->setRowCount(0);
    Chart->clearGraphs();
    std::vector<ComparisonPoint> points;
    try {
        points = ComparePoints(A, B, f, FromSpin->value(), ToSpin->value(), StepSpin->value());
    } catch (const std::exception& e) {
        StatusLabel->setStyleSheet(QStringLiteral("color: #c00000"));
        StatusLabel->setText(dynamic_cast<const Error*>(&e) ? ToQ(e.what()) : QString::fromLocal8Bit(e.what()));
        Chart->replot();
        return;
    }
    Rows = ComparisonRows(A, B, f, points, sep);
    QStringList header;
    for (const std::string& h : Rows.front())
        header << ToQ(h);
    Grid->setHorizontalHeaderLabels(header);
    Grid->setRowCount(static_cast<int>(Rows.size() - 1));
    for (std::size_t r = 1; r < Rows.size(); ++r)
        for (std::size_t c = 0; c < Rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(ToQ(Rows[r][c]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Grid->setItem(static_cast<int>(r - 1), static_cast<int>(c), item);
        }
    Grid->resizeColumnsToContents();
    int width = 2 * Grid->frameWidth() + Grid->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < Grid->columnCount(); ++c)
        width += Grid->columnWidth(c);
    Grid->setMinimumWidth(width);

    double worst = 0, at = 0;
    bool outside = false;
    QVector<double> t, va, vb, d;
    for (const ComparisonPoint& p : points) {
        t << p.T;
        va << p.A;
        vb << p.B;
        d << p.A - p.B;
        outside = outside || !p.AIn || !p.BIn;
        if (std::fabs(p.A - p.B) >= worst) {
            worst = std::fabs(p.A - p.B);
            at = p.T;
        }
    }
    const auto graph = [&](QCPAxis* y, const QVector<double>& v, const QString& name, const QPen& pen) {
        QCPGraph* g = Chart->addGraph(Chart->xAxis, y);
        g->setData(t, v, true);
        g->setName(name);
        g->setPen(pen);
    };
    graph(Chart->yAxis, va, QStringLiteral("A: ") + ToQ(A.Name), QPen(QColor(0, 0, 200), 2));
    graph(Chart->yAxis, vb, QStringLiteral("B: ") + ToQ(B.Name), QPen(QColor(200, 0, 0), 1.5, Qt::DashLine));
    graph(Chart->yAxis2, d, QStringLiteral("A − B"), QPen(QColor(0, 130, 0), 1));
    Chart->yAxis->setLabel(ToQ(ComparedCaption(f)));
    Chart->rescaleAxes();
    Chart->replot();
    StatusLabel->setStyleSheet({});
    StatusLabel->setText(QStringLiteral("Наибольшая разность |A − B| = %1 при %2 K.%3")
                             .arg(ToQ(RealToStrG(4, worst, sep)), ToQ(RealToStrG(7, at, sep)),
                                 outside ? QStringLiteral(" «*» — вне интервала полиномов вещества.") : QString()));
}

ComparisonWindow* OpenComparisonWindow(const Substance& a, const Substance& b, QMdiArea* frame)
{
    auto* form = new ComparisonWindow(a, b);
    QMdiSubWindow* sub = frame->addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->resize(940, 520);
    sub->show();
    PlaceInside(sub, true);
    return form;
}

} // namespace termika
