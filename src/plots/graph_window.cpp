/*
 * An MDI graph window built on a QCustomPlot chart that holds up to ten lines, one per slot. Each
 * GraphLine owns its expression and the GraphSegment graphs that Recalculate builds again from
 * SampleLine whenever the temperature range changes. FitFunctionAxis then fits the function axis
 * and the legend to whatever is drawn. Dragging to the right zooms, and dragging to the left
 * restores the interval from the interval dialog. The dialogs in context_ are shared by all
 * windows, and the line properties dialog reports deletions and colours back through UmEvent
 * messages. PlotExpression adds a new line to a window the user picks, or to a new one.
 */
#include "plots/graph_window.h"

#include "foundation/units.h"
#include "plots/axis_format.h"
#include "plots/graph_model.h"
#include "plots/interval_dialog.h"
#include "plots/line_properties_dialog.h"
#include "plots/target_chooser.h"
#include "widgets/error_report.h"
#include "widgets/file_dialogs.h"
#include "widgets/input_box.h"
#include "widgets/mdi_placement.h"
#include "widgets/qtext.h"
#include "widgets/um_events.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QInputDialog>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QSvgGenerator>
#include <QTimer>
#include <QVBoxLayout>

namespace termika {
namespace {

int GraphCount = 0; // graph windows created in this run, never decreased

QColor FromRef(ColorRef c)
{
    return ColorFromRef(static_cast<int>(c));
}

// Tick labels by the window's number pattern (our own formatter; never a printf format).
class PatternTicker : public QCPAxisTicker {
public:
    std::string Pattern;
    QString getTickLabel(double tick, const QLocale&, QChar, int) override
    {
        // The pattern is read on every label, so a changed Pattern shows at the next replot.
        return ToQ(FormatAxisLabel(tick, Pattern, DecimalSeparator()));
    }

protected:
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override
    {
        // A tick at zero comes out as a tiny remainder of the steps: it is zero.
        QVector<double> ticks = QCPAxisTicker::createTickVector(tickStep, range);
        // Example: a step of 0.2 over [−1, 1] can give a tick of about 1e-17 in place of 0, which
        // a scientific pattern would show as a nonzero exponent.
        for (double& t : ticks)
            if (std::fabs(t) < tickStep * 1e-6)
                t = 0;
        return ticks;
    }
};

PatternTicker* Ticker(QCPAxis* axis)
{
    // The constructor gives both axes a PatternTicker, and the format accessors and actions
    // dereference this result.
    return dynamic_cast<PatternTicker*>(axis->ticker().data());
}

// Text typed into an input box in the program's code page; a character it cannot hold is
// reported and the text refused.
std::optional<std::string> FromInput(QWidget* parent, const QString& text)
{
    try {
        return FromQ(text);
    } catch (const std::exception& e) {
        ReportError(parent, e);
        return std::nullopt;
    }
}

} // namespace

// ---- segments and lines ----

GraphSegment::GraphSegment(QCustomPlot* chart, GraphLine* line)
    : QCPGraph(chart->xAxis, chart->yAxis)
    , Line(line)
{
    setSelectable(QCP::stWhole); // so that a click on it is seen
    setLineStyle(QCPGraph::lsLine);
}

// Recalculating right away samples the chart's current temperature range, so the chart's x axis
// must already have its range.
GraphLine::GraphLine(QCustomPlot* chart, const QColor& color, std::string name, std::unique_ptr<Expr> expression)
    : Name(std::move(name))
    , Chart(chart)
    , Expression(std::move(expression))
    , Color(color)
{
    Recalculate();
}

GraphLine::~GraphLine()
{
    // The graphs belong to the chart, so a line has to be destroyed while its chart still exists.
    ClearSegments();
}

void GraphLine::ClearSegments()
{
    for (auto it = Segments.rbegin(); it != Segments.rend(); ++it)
        Chart->removeGraph(*it);
    Segments.clear();
}

GraphSegment* GraphLine::NewSegment(bool inRange)
{
    auto* s = new GraphSegment(Chart, this);
    // A segment where every polynomial is inside its interval is drawn 2 pixels wide, others 1.
    s->setPen(QPen(Color, inRange ? 2 : 1));
    s->setName(ToQ(Name));
    // Only the first segment gets a legend entry, so the legend lists each line once, however many
    // segments it has.
    if (Segments.empty())
        s->addToLegend(); // only the first segment of a line is listed
    Segments.push_back(s);
    return s;
}

void GraphLine::Recalculate()
{
    ClearSegments();
    const QCPRange range = Chart->xAxis->range();
    // Each segment's points come in order of temperature, which is why setData is told they are
    // already sorted.
    for (const LineSegment& seg : SampleLine(*Expression, range.lower, range.upper, TempOffset)) {
        GraphSegment* s = NewSegment(seg.InRange);
        QVector<double> x, y;
        x.reserve(static_cast<int>(seg.Points.size()));
        y.reserve(static_cast<int>(seg.Points.size()));
        for (const LinePoint& p : seg.Points) {
            x.push_back(p.X);
            y.push_back(p.Y);
        }
        s->setData(x, y, true);
    }
    // Such an empty graph has no value range, so FitFunctionAxis passes over it.
    if (Segments.empty())
        NewSegment(false); // the line stays in the legend
}

void GraphLine::SetName(const std::string& name)
{
    // The same name does nothing, so re-applying unchanged names from the dialog has no effect.
    if (name == Name)
        return;
    Name = name;
    for (GraphSegment* s : Segments)
        s->setName(ToQ(Name));
}

void GraphLine::SetColor(const QColor& color)
{
    Color = color;
    // Only the colour of each pen changes, so the width that marks in-range segments stays.
    for (GraphSegment* s : Segments) {
        QPen p = s->pen();
        p.setColor(color);
        s->setPen(p);
    }
}

// ---- the window ----

GraphWindow::GraphWindow(const GraphContext& context, QWidget* parent)
    : QWidget(parent)
    , context_(context)
{
    ++GraphCount;
    // The numbers come from GraphCount, so they are never reused: with two windows created, the
    // next is "График 3" even after both are closed.
    setWindowTitle(QStringLiteral("График ") + QString::number(GraphCount));
    resize(kWidth, kHeight);
    // Slot s always draws in Colors[s]; without settings every slot is black.
    for (int s = 0; s < 10; ++s)
        Colors[static_cast<std::size_t>(s)] = context_.Settings
            ? FromRef(context_.Settings->LineColors[static_cast<std::size_t>(s)])
            : QColor(Qt::black);

    Chart = new QCustomPlot(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Chart);
    Chart->setCursor(Qt::CrossCursor);
    Chart->setBackground(Qt::white);
    Chart->setAutoAddPlottableToLegend(false);
    Chart->setInteractions({}); // no panning, no zooming of its own
    Chart->legend->setVisible(false); // until there is a line to list
    Chart->yAxis->setLabel(QStringLiteral("Значения функций"));
    Chart->xAxis->setLabel(ToQ(TemperatureAxisTitle(TempUnitName)));
    const auto ticker = [](const std::string& pattern) {
        auto t = QSharedPointer<PatternTicker>::create();
        t->Pattern = pattern;
        return t;
    };
    // A default GraphSettings supplies the axis patterns when there are no settings.
    const GraphSettings defaults;
    Chart->xAxis->setTicker(ticker(context_.Settings ? context_.Settings->AxisXFormat : defaults.AxisXFormat));
    Chart->yAxis->setTicker(ticker(context_.Settings ? context_.Settings->AxisYFormat : defaults.AxisYFormat));
    // A window made by PlotExpression gets its real range from SetInterval before any line is
    // added.
    Chart->xAxis->setRange(300, 3000);

    connect(Chart, &QCustomPlot::mousePress, this, [this](QMouseEvent* e) {
        if (e->button() == Qt::LeftButton)
            ChartMouseDown(static_cast<int>(e->position().x()));
    });
    connect(Chart, &QCustomPlot::mouseRelease, this, [this](QMouseEvent* e) {
        // The left button alone, with no modifier key.
        if (e->button() == Qt::LeftButton && e->modifiers() == Qt::NoModifier && e->buttons() == Qt::NoButton)
            ChartMouseUp(static_cast<int>(e->position().x()));
    });
    connect(Chart, &QCustomPlot::plottableClick, this,
        [this](QCPAbstractPlottable* p, int, QMouseEvent*) { ChartClickSeries(p); });

    // The window's menu, shown in the frame's menu bar while the window is active.
    PrintAction = new QAction(QStringLiteral("Пе&чатать"), this);
    PrintAction->setShortcut(QKeySequence::Print);
    connect(PrintAction, &QAction::triggered, this, [this] { OnPrint(); });
    GraphMenu = new QMenu(QStringLiteral("&График"), this);
    IntervalAction = GraphMenu->addAction(QStringLiteral("&интервал температур"), this, [this] { SetInterval(); });
    LinePropertiesAction = GraphMenu->addAction(QStringLiteral("&свойства линий"), this, [this] {
        // With no selected line, the dialog edits and marks every line.
        SelectedLine = nullptr;
        ShowLineProperties();
    });
    AxisTitleAction = GraphMenu->addAction(QStringLiteral("&заголовок оси функций"), this, [this] { OnAxisTitle(); });
    FunctionFormatAction
        = GraphMenu->addAction(QStringLiteral("&формат значений оси функций"), this, [this] { OnFunctionFormat(); });
    TemperatureFormatAction = GraphMenu->addAction(
        QStringLiteral("формат значений оси &температур"), this, [this] { OnTemperatureFormat(); });
    LegendAction = GraphMenu->addAction(QStringLiteral("&показывать легенду"), this, [this] { OnLegend(); });
    LegendAction->setCheckable(true);
    // The legend is asked for by default, but ShowLegend shows it only once it has an entry.
    LegendAction->setChecked(true);
    GraphMenu->addSeparator();
    SavePicture = GraphMenu->addAction(QStringLiteral("Со&хранить рисунок..."), this, [this] { OnSavePicture(); });
    SavePicture->setShortcut(QKeySequence::Save);
    CopyPicture = GraphMenu->addAction(QStringLiteral("&Копировать рисунок в буфер"), this,
        [this] { QApplication::clipboard()->setPixmap(Chart->toPixmap()); });
}

GraphWindow::~GraphWindow()
{
    for (auto& l : Lines)
        l.reset(); // the lines leave the chart before it goes
}

QList<QAction*> GraphWindow::MenuBarActions() const
{
    // The frame puts these two actions into its menu bar while this window is active.
    return { PrintAction, GraphMenu->menuAction() };
}

QCPRange GraphWindow::TemperatureRange() const
{
    return Chart->xAxis->range();
}

QString GraphWindow::AxisXFormat() const
{
    return ToQ(Ticker(Chart->xAxis)->Pattern);
}
QString GraphWindow::AxisYFormat() const
{
    return ToQ(Ticker(Chart->yAxis)->Pattern);
}

void GraphWindow::FitFunctionAxis()
{
    // The function axis follows whatever is drawn; a constant line keeps a span around its value.
    bool any = false;
    double lo = 0, hi = 0;
    // Takes the union of the value ranges of every graph on the chart. With no values at all, the
    // function axis keeps its range.
    for (int i = 0; i < Chart->graphCount(); ++i) {
        bool found = false;
        const QCPRange r = Chart->graph(i)->getValueRange(found);
        if (!found)
            continue;
        lo = any ? std::min(lo, r.lower) : r.lower;
        hi = any ? std::max(hi, r.upper) : r.upper;
        any = true;
    }
    if (any) {
        const AxisRange range = FunctionAxisRange(lo, hi);
        Chart->yAxis->setRange(range.Lower, range.Upper);
    }
    // Callers that change lines rely on this to update the legend and replot as well.
    ShowLegend();
    Chart->replot();
}

void GraphWindow::AddLine(const std::string& name, std::unique_ptr<Expr> expression)
{
    // The window is restored and activated first, so the user sees where the new line goes.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (sub->isMinimized())
            sub->showNormal();
        if (context_.Mdi)
            context_.Mdi->setActiveSubWindow(sub);
    }
    raise();
    std::array<bool, kMaxLines> used {};
    for (int s = 0; s < kMaxLines; ++s)
        used[static_cast<std::size_t>(s)] = Lines[static_cast<std::size_t>(s)] != nullptr;
    // Example: with slots 0, 1 and 3 in use, the line goes into slot 2 and is named "Линия 3" when
    // no name is given.
    const int slot = LowestFreeSlot(used);
    if (slot < 0) {
        ReportError(this, ToQ(TooManyLinesMessage())); // the expression goes with this call
        return;
    }
    const std::string title = name.empty() ? DefaultLineName(slot) : name;
    Lines[static_cast<std::size_t>(slot)]
        = std::make_unique<GraphLine>(Chart, Colors[static_cast<std::size_t>(slot)], title, std::move(expression));
    FitFunctionAxis();
    // This window ignores UM_RECALC itself; the message is for the other MDI children.
    BroadcastToChildren(context_.Mdi, UM_RECALC, 0, 0);
}

bool GraphWindow::SetInterval()
{
    // Returns false when there is no interval dialog or when it is cancelled, and leaves the range
    // unchanged.
    if (!context_.Interval || !context_.Interval->Execute())
        return false;
    // IntervalMin and IntervalMax are what a release to the left restores.
    IntervalMin = context_.Interval->IntervalMin;
    IntervalMax = context_.Interval->IntervalMax;
    Chart->xAxis->setRange(IntervalMin, IntervalMax);
    RecalculateAll();
    return true;
}

void GraphWindow::RecalculateAll()
{
    for (auto& l : Lines)
        if (l)
            l->Recalculate();
    FitFunctionAxis();
}

void GraphWindow::FillLineProperties()
{
    if (!context_.LineProperties)
        return;
    for (int s = 0; s < 10; ++s) {
        const GraphLine* l = Lines[static_cast<std::size_t>(s)].get();
        // A row is marked for editing only when its slot has a line and either no line is selected
        // or it is the selected one.
        context_.LineProperties->FillRow(s, l != nullptr, l ? ToQ(l->Name) : QString(),
            l ? ToQ(l->Expression->GetText()) : QString(), l && (!SelectedLine || SelectedLine == l),
            Colors[static_cast<std::size_t>(s)]);
    }
}

void GraphWindow::ShowLineProperties()
{
    if (!context_.LineProperties)
        return;
    FillLineProperties();
    // Target is set only while the dialog is open, so the dialog can send its delete and colour
    // messages to this window.
    context_.LineProperties->Target = this;
    context_.LineProperties->exec();
    context_.LineProperties->Target = nullptr;
    // The names are read back after the dialog closes. A name the code page cannot hold is
    // reported, and the line keeps its old name.
    for (int s = 0; s < 10; ++s)
        if (GraphLine* l = Lines[static_cast<std::size_t>(s)].get())
            if (const auto name = FromInput(this, context_.LineProperties->NameEdit[s]->text()))
                l->SetName(*name);
    SelectedLine = nullptr;
    Chart->replot();
}

void GraphWindow::UMDeleteLine(int slot)
{
    // Slots outside 0 to 9 are ignored.
    if (slot < 0 || slot >= kMaxLines)
        return;
    auto& line = Lines[static_cast<std::size_t>(slot)];
    if (line) {
        if (SelectedLine == line.get())
            SelectedLine = nullptr; // the dialog now edits every line
        line.reset();
        FitFunctionAxis();
    }
    // The rows are refilled even when the slot was already empty, because the dialog may still be
    // open on this window.
    FillLineProperties();
    BroadcastToChildren(context_.Mdi, UM_RECALC, 0, 0);
}

void GraphWindow::UMLineColor(int slot, int colorRef)
{
    if (slot < 0 || slot >= kMaxLines)
        return;
    const QColor c = ColorFromRef(colorRef);
    if (context_.Settings)
        context_.Settings->LineColors[static_cast<std::size_t>(slot)] = static_cast<ColorRef>(colorRef) & 0xFFFFFFu;
    // The slot's colour changes even without a line, so a line added to that slot later gets it.
    Colors[static_cast<std::size_t>(slot)] = c;
    if (auto& line = Lines[static_cast<std::size_t>(slot)]) {
        line->SetColor(c);
        Chart->replot();
    }
    FillLineProperties();
}

bool GraphWindow::event(QEvent* e)
{
    if (e->type() == UmEvent::EventType()) {
        const auto* m = static_cast<UmEvent*>(e);
        if (m->Message == UM_DELETELINE)
            UMDeleteLine(m->WParam);
        else if (m->Message == UM_LINECOLOR)
            UMLineColor(m->WParam, m->LParam);
        // Every UmEvent is consumed here; unknown messages are dropped.
        return true; // UM_RECALC: nothing to do here
    }
    return QWidget::event(e);
}

void GraphWindow::ChartMouseDown(int x)
{
    DownX = x;
}

void GraphWindow::ChartMouseUp(int x)
{
    // Example: a press at x = 100 and a release at 103 does nothing, a release at 106 zooms to the
    // pixels 100 to 106, and a release at 99 restores the interval.
    switch (MouseRelease(DownX, x)) {
    case ReleaseAction::Zoom: {
        const double a = Chart->xAxis->pixelToCoord(DownX), b = Chart->xAxis->pixelToCoord(x);
        if (!ZoomRangeUsable(a, b))
            return; // nothing to tell apart: refused
        Chart->xAxis->setRange(a, b);
        RecalculateAll();
        break;
    }
    case ReleaseAction::Restore:
        Chart->xAxis->setRange(IntervalMin, IntervalMax);
        RecalculateAll();
        break;
    case ReleaseAction::Nothing:
        break;
    }
}

void GraphWindow::ChartClickSeries(QCPAbstractPlottable* series)
{
    auto* s = dynamic_cast<GraphSegment*>(series);
    if (!s)
        return;
    GraphLine* line = s->Line;
    // Opened after the click has been handled: the dialog may delete this very line.
    QTimer::singleShot(0, this, [this, line] {
        // The line is searched for again because it may be gone by the time the timer fires.
        for (auto& l : Lines)
            if (l.get() == line) {
                SelectedLine = line;
                ShowLineProperties();
                return;
            }
    });
}

void GraphWindow::OnPrint()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The page is printed in portrait, and the user's orientation is put back on every path out.
    const auto orientation = printer.pageLayout().orientation();
    printer.setPageOrientation(QPageLayout::Portrait);
    QCPPainter painter;
    if (!painter.begin(&printer)) {
        ReportError(this, QStringLiteral("Не удалось начать печать"));
        printer.setPageOrientation(orientation);
        return;
    }
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The chart is scaled evenly to fit the page. Example: a page of 4800 × 6800 pixels and a
    // chart of 800 × 600 give min(6, 11.3) = 6.
    const double scale = std::min(page.width() / double(Chart->width()), page.height() / double(Chart->height()));
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    painter.scale(scale, scale);
    Chart->toPainter(&painter, Chart->width(), Chart->height());
    if (!painter.end())
        ReportError(this, QStringLiteral("Ошибка печати"));
    printer.setPageOrientation(orientation);
}

void GraphWindow::OnAxisTitle()
{
    bool ok = false;
    const QString preset = Chart->yAxis->label();
    const QString title = AskText(this, QStringLiteral("Изменение заголовка оси функций"),
        QStringLiteral("Укажите новый заголовок "), preset, &ok);
    // Cancelling keeps the current title.
    Chart->yAxis->setLabel(ok ? title : preset);
    Chart->replot();
}

void GraphWindow::OnTemperatureFormat()
{
    bool ok = false;
    const QString preset = AxisXFormat();
    const QString f
        = AskText(this, QStringLiteral("Изменение формата меток оси"), QStringLiteral("Укажите формат"), preset, &ok);
    // A cancelled dialog or text the code page cannot hold leaves the pattern unchanged; the chart
    // is replotted either way.
    if (ok)
        if (const auto pattern = FromInput(this, f))
            Ticker(Chart->xAxis)->Pattern = *pattern;
    Chart->replot();
}

void GraphWindow::OnFunctionFormat()
{
    bool ok = false;
    const QString preset = AxisYFormat();
    const QString f
        = AskText(this, QStringLiteral("Изменение формата меток оси"), QStringLiteral("Укажите формат"), preset, &ok);
    if (ok)
        if (const auto pattern = FromInput(this, f))
            Ticker(Chart->yAxis)->Pattern = *pattern;
    Chart->replot();
}

void GraphWindow::OnLegend()
{
    ShowLegend();
    Chart->replot();
}

void GraphWindow::ShowLegend()
{
    // An empty legend would be an empty frame in the corner.
    Chart->legend->setVisible(LegendAction->isChecked() && Chart->legend->itemCount() > 0);
}

void GraphWindow::OnSavePicture()
{
    SaveChartPicture(this, Chart, windowTitle());
}

void SaveChartPicture(QWidget* parent, QCustomPlot* chart, const QString& title)
{
    const QString name = AskSaveFileName(parent,
        QList<FileType> { { QStringLiteral("Рисунок PNG (*.png)"), QStringLiteral("png") },
            { QStringLiteral("Документ PDF (*.pdf)"), QStringLiteral("pdf") },
            { QStringLiteral("Рисунок SVG (*.svg)"), QStringLiteral("svg") } });
    // An empty name ends the save without a message.
    if (name.isEmpty() || !FileUsable(parent, name, true))
        return;
    // The suffix picks the format: "pdf" and "svg" have their own paths, and anything else is
    // saved as PNG.
    const QString suffix = QFileInfo(name).suffix().toLower();
    bool ok = false;
    if (suffix == QStringLiteral("pdf")) {
        ok = chart->savePdf(name);
    } else if (suffix == QStringLiteral("svg")) {
        QSvgGenerator svg;
        svg.setFileName(name);
        svg.setSize(chart->size());
        svg.setViewBox(chart->rect());
        svg.setTitle(title);
        QCPPainter painter;
        ok = painter.begin(&svg);
        if (ok) {
            chart->toPainter(&painter, chart->width(), chart->height());
            ok = painter.end();
        }
        // The written file must also be non-empty for the save to count.
        ok = ok && QFileInfo(name).size() > 0;
    } else {
        ok = chart->savePng(name);
    }
    if (!ok)
        ReportError(parent, QStringLiteral("Не удалось сохранить рисунок в файл ") + name);
}

// ---- a new line for a graph ----

void PlotExpression(const GraphContext& context, const std::string& name, std::unique_ptr<Expr> expression)
{
    // Without an MDI area or a target chooser nothing is plotted, and the expression is dropped.
    if (!context.Mdi || !context.Chooser)
        return;
    GraphWindow* target = nullptr;
    if (!ChooseTarget(*context.Chooser, context.Mdi, QStringLiteral("(новый график)"), target))
        return; // the expression is destroyed
    // A null target after a confirmed choice means a new window is made.
    if (!target) {
        target = new GraphWindow(context);
        QMdiSubWindow* sub = context.Mdi->addSubWindow(target);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->resize(GraphWindow::kWidth, GraphWindow::kHeight);
        sub->show();
        PlaceInside(sub, false);
        // The new window must have its temperature interval before the line is sampled; cancelling
        // that dialog closes the window again.
        if (!target->SetInterval()) {
            sub->close(); // destroys the window; the expression goes with this call
            return;
        }
    }
    target->AddLine(name, std::move(expression));
}

} // namespace termika
