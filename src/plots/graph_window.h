#pragma once
// Graph windows: up to ten named expressions drawn over temperature. A line is evaluated at 501
// temperatures and drawn as segments (broken where an evaluation fails, thinner where a polynomial
// is used outside its interval); PlotExpression hands a new expression to a new or an open graph.
// The maths is in plots/graph_model.

#include "expression/expr.h"
#include "foundation/settings.h"
#include "widgets/merged_menus.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <qcustomplot.h>
#include <string>
#include <vector>

class QMdiArea;

namespace termika {

class GraphLine;
class LinePropertiesDialog;
class IntervalDialog;
class GraphChooser;

//! What graph windows share: the frame's window area, the three dialogs and the graph settings
//! (their line colours change when the user sets a line's colour).
struct GraphContext {
    QMdiArea* Mdi = nullptr;
    GraphChooser* Chooser = nullptr;
    IntervalDialog* Interval = nullptr;
    LinePropertiesDialog* LineProperties = nullptr;
    GraphSettings* Settings = nullptr;
};

//! One drawn segment of a line.
class GraphSegment : public QCPGraph {
public:
    GraphSegment(QCustomPlot* chart, GraphLine* line);
    GraphLine* const Line;
};

class GraphLine {
public:
    //! Stores the four values and draws the line over the chart's temperature range.
    GraphLine(QCustomPlot* chart, const QColor& color, std::string name, std::unique_ptr<Expr> expression);
    //! Its segments leave the chart.
    ~GraphLine();
    GraphLine(const GraphLine&) = delete;
    GraphLine& operator=(const GraphLine&) = delete;

    std::string Name; //!< Windows-1251; the legend title of its segments
    QCustomPlot* const Chart;
    std::unique_ptr<Expr> Expression;
    std::vector<GraphSegment*> Segments; //!< owned through the chart, destroyed only by the line
    QColor Color;

    //! The segments rebuilt from 501 new evaluations over the chart's temperature range.
    void Recalculate();
    void SetName(const std::string& name);
    void SetColor(const QColor& color);

private:
    GraphSegment* NewSegment(bool inRange);
    void ClearSegments();
};

class GraphWindow : public QWidget, public MergedMenus {
public:
    static constexpr int kWidth = 610;
    static constexpr int kHeight = 451;

    explicit GraphWindow(const GraphContext& context, QWidget* parent = nullptr);
    ~GraphWindow() override;

    GraphLine* SelectedLine = nullptr; //!< when set, only this line can be edited in the properties
    int DownX = 0;
    std::array<std::unique_ptr<GraphLine>, 10> Lines;
    std::array<QColor, 10> Colors;
    int IntervalMin = 0, IntervalMax = 0; //!< display unit at the time they were chosen

    QCustomPlot* Chart;
    QAction* PrintAction; //!< "Печатать"
    QMenu* GraphMenu; //!< "График"
    QAction *IntervalAction, *LinePropertiesAction, *AxisTitleAction, *FunctionFormatAction, *TemperatureFormatAction,
        *LegendAction;
    QAction *SavePicture, *CopyPicture; //!< additions: the picture to a file or the clipboard

    //! Draws the expression in the lowest free slot; refuses an eleventh line with a message.
    void AddLine(const std::string& name, std::unique_ptr<Expr> expression);
    //! The interval dialog; on confirmation the axis gets the interval and every line is redrawn.
    bool SetInterval();
    void RecalculateAll();
    void ShowLineProperties();
    void FillLineProperties();
    void UMDeleteLine(int slot);
    void UMLineColor(int slot, int colorRef);

    //! The temperature axis's range in the display unit.
    QCPRange TemperatureRange() const;
    //! The mouse rules, for a press and a release at x pixels on the chart.
    void ChartMouseDown(int x);
    void ChartMouseUp(int x);
    void ChartClickSeries(QCPAbstractPlottable* series);

    void OnPrint(); //!< print
    void OnAxisTitle(); //!< title of the function axis
    void OnTemperatureFormat(); //!< label format of the temperature axis
    void OnFunctionFormat(); //!< label format of the function axis
    void OnLegend(); //!< legend on or off
    //! The legend as "легенда" asks, and only when it lists a line.
    void ShowLegend();
    void OnSavePicture();

    //! The label formats the axes use.
    QString AxisXFormat() const;
    QString AxisYFormat() const;

    QList<QAction*> MenuBarActions() const override;

protected:
    bool event(QEvent* e) override;

private:
    void FitFunctionAxis();
    GraphContext context_;
};

//! Hands a named, compiled expression to a graph: a new one (after its interval) or an open one
//! chosen by the user. The expression ends up owned by a line or is destroyed.
void PlotExpression(const GraphContext& context, const std::string& name, std::unique_ptr<Expr> expression);

//! Asks for a file and saves the chart in it as PNG, PDF or SVG (by the suffix chosen); reports a
//! failure to the user.
void SaveChartPicture(QWidget* parent, QCustomPlot* chart, const QString& title);

} // namespace termika
