// Graph and table windows, reached as the calculator will reach them (PlotExpression,
// TabulateExpression), driven with real mouse presses and the program's dialogs, offscreen.

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/units.h"
#include "plots/graph_window.h"
#include "plots/interval_dialog.h"
#include "plots/line_properties_dialog.h"
#include "plots/table_window.h"
#include "plots/target_chooser.h"
#include "when_modal.h"
#include "widgets/error_report.h"
#include "widgets/um_events.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <memory>

using namespace termika;
using namespace termika::testing;

namespace {

// An expression that tells when it is destroyed.
class CountedExpr : public Expr {
public:
    // Holds a reference to a counter owned by the caller, so that counter must outlive the
    // expression; Compiled passes either a test's local int or a static dummy.
    CountedExpr(const SubstanceList& list, int& destroyed)
        : Expr(list)
        , destroyed_(destroyed)
    {
    }
    // Each destruction adds one, so a test can tell whether PlotExpression, TabulateExpression or
    // AddLine destroyed an expression it refused or whose dialog was cancelled.
    ~CountedExpr() override { ++destroyed_; }

private:
    int& destroyed_;
};

// A child window that counts the UM_RECALC it receives.
class RecalcCounter : public QWidget {
public:
    // Number of UM_RECALC messages received since init made this window; aLineInANewGraph expects
    // exactly 1 after one graph is plotted.
    int Count = 0;

protected:
    // Only a UmEvent whose Message is UM_RECALC is counted and consumed by returning true; every
    // other event goes to QWidget::event so the subwindow still behaves as an ordinary widget.
    bool event(QEvent* e) override
    {
        if (e->type() == UmEvent::EventType() && static_cast<UmEvent*>(e)->Message == UM_RECALC) {
            ++Count;
            return true;
        }
        return QWidget::event(e);
    }
};

} // namespace

// Each test gets a fresh MDI area, fresh dialogs, sinks and settings from init; only list_, filled
// once in initTestCase, lives across tests.
class PlotsTest : public QObject {
    Q_OBJECT

    SubstanceList list_;
    // Owns every graph and table subwindow plus counter_; resetting it in cleanup closes them all
    // before the next init replaces the dialogs they were given.
    std::unique_ptr<QMdiArea> mdi_;
    // The chooser and dialogs are shared by all windows and reached through raw pointers in the
    // contexts built by Graphs and Tables.
    std::unique_ptr<GraphChooser> select3_;
    std::unique_ptr<TableChooser> select4_;
    std::unique_ptr<IntervalDialog> setX_;
    std::unique_ptr<LinePropertiesDialog> form2_;
    std::unique_ptr<TemperaturesDialog> setX2_;
    std::unique_ptr<SeparatorDialog> separator_;
    // Passed by pointer, so UM_LINECOLOR can write a new default colour back into LineColors, as
    // colourMessagesChangeTheLineAndTheDefault checks.
    GraphSettings settings_;
    // Filled by the error sink set in init, so tests compare the exact messages shown instead of
    // boxes popping up.
    QStringList errors_;
    // What the confirmation sink answers; columnsRenamedDeletedAndSaved sets it false to decline a
    // deletion, then true to allow it.
    bool answer_ = true;
    // Owned by mdi_ once added as a subwindow, so the pointer is valid only between init and
    // cleanup.
    RecalcCounter* counter_ = nullptr;

    // Rebuilt on each call from the current raw pointers, so it always refers to the dialogs made
    // by this test's init.
    GraphContext Graphs() { return { mdi_.get(), select3_.get(), setX_.get(), form2_.get(), &settings_ }; }
    TableContext Tables() { return { mdi_.get(), select4_.get(), setX2_.get(), separator_.get() }; }

    // With no counter given the destructor increments a function-static int nobody reads, keeping
    // the reference member always bound.
    std::unique_ptr<Expr> Compiled(const char* text, int* destroyed = nullptr)
    {
        static int ignored = 0;
        auto e = std::make_unique<CountedExpr>(list_, destroyed ? *destroyed : ignored);
        e->SetText(W(text));
        return e;
    }

    // CreationOrder makes back() the newest graph; counter_ and table windows are skipped because
    // the dynamic_cast to GraphWindow fails for them.
    QList<GraphWindow*> GraphWindows() const
    {
        QList<GraphWindow*> out;
        for (QMdiSubWindow* s : mdi_->subWindowList(QMdiArea::CreationOrder))
            if (auto* g = dynamic_cast<GraphWindow*>(s->widget()))
                out << g;
        return out;
    }

    // A new graph through PlotExpression, its interval confirmed as the dialog shows it.
    GraphWindow* NewGraph(const char* text, const char* name = "")
    {
        const auto before = GraphWindows().size();
        // The handler tells the two flows apart by which modal appears: the chooser shows only
        // when a graph is already open. In that case a second WhenModal is registered before
        // Accept is clicked, because the interval dialog opens modally from inside that click.
        WhenModal(this, [this](QWidget* modal) {
            if (modal == select3_.get()) { // graphs are open: pick "(новый график)"
                select3_->List->setCurrentRow(0);
                WhenModal(this, [this](QWidget*) { QTest::mouseClick(setX_->NextButton, Qt::LeftButton); });
                QTest::mouseClick(select3_->AcceptButton, Qt::LeftButton);
            } else {
                QTest::mouseClick(setX_->NextButton, Qt::LeftButton);
            }
        });
        // The compiled expression is moved in, so PlotExpression owns it whether it plots it or
        // drops it.
        PlotExpression(Graphs(), W(name), Compiled(text));
        const auto after = GraphWindows();
        // nullptr means no window was added, for example when the interval dialog was cancelled.
        return after.size() > before ? after.back() : nullptr;
    }

    // Pixel x of a temperature on the graph's axis, and a press and release there.
    static int Pixel(GraphWindow* g, double t)
    {
        // Rounded to the nearest pixel so that the 5- and 6-pixel drags in mouseZoomAndRestore
        // land on exact distances.
        return static_cast<int>(std::lround(g->Chart->xAxis->coordToPixel(t)));
    }
    static void Drag(GraphWindow* g, int from, int to)
    {
        // The vertical position is mid-chart and fixed; only the horizontal distance between press
        // and release matters for the zoom.
        const int y = g->Chart->height() / 2;
        QTest::mousePress(g->Chart, Qt::LeftButton, {}, QPoint(from, y));
        QTest::mouseRelease(g->Chart, Qt::LeftButton, {}, QPoint(to, y));
    }

private slots:
    // Runs once for the whole test class: a gas A_1 with one polynomial valid from 300 to 1000 K,
    // whose Cp is shown as 30 in the table test.
    void initTestCase()
    {
        auto gas = std::make_unique<GasSubstance>();
        gas->Name = "A_1";
        gas->PolyCount = 1;
        gas->Poly(1) = ConstantCpPoly(300, 1000, 30, 300, 0, 200);
        list_.Add(std::move(gas));
    }

    void init()
    {
        // Units are reset to kelvins before each test because celsiusInterval switches to Celsius.
        SetKelvin();
        errors_.clear();
        SetErrorSink([this](const QString& m) { errors_ << m; });
        SetConfirmationSink([this](const QString&) { return answer_; });
        mdi_ = std::make_unique<QMdiArea>();
        mdi_->resize(1000, 700);
        // Added before any graph so it is an existing child window when PlotExpression sends
        // UM_RECALC.
        counter_ = new RecalcCounter;
        mdi_->addSubWindow(counter_)->show();
        mdi_->show();
        select3_ = std::make_unique<GraphChooser>();
        select4_ = std::make_unique<TableChooser>();
        setX_ = std::make_unique<IntervalDialog>();
        form2_ = std::make_unique<LinePropertiesDialog>();
        setX2_ = std::make_unique<TemperaturesDialog>();
        separator_ = std::make_unique<SeparatorDialog>();
        // Fresh settings each test, so a colour written back by one test does not change the
        // defaults of the next.
        settings_ = GraphSettings();
    }

    void cleanup()
    {
        // The MDI area goes first, taking the windows with it, before the sinks are cleared and
        // the units restored.
        mdi_.reset();
        SetErrorSink(nullptr);
        SetConfirmationSink(nullptr);
        SetKelvin();
    }

    void aLineInANewGraph()
    {
        // The interval dialog is confirmed with its defaults, 300 to 3000 K, which become the
        // graph's interval.
        GraphWindow* g = NewGraph("A_1.Cp", "Cp");
        QVERIFY(g);
        QVERIFY(g->windowTitle().startsWith(QStringLiteral("График ")));
        QCOMPARE(g->IntervalMin, 300);
        QCOMPARE(g->IntervalMax, 3000);
        GraphLine* line = g->Lines[0].get();
        QVERIFY(line);
        QCOMPARE(line->Name, std::string("Cp"));
        // Inside up to 1000 K (thick), outside beyond (thin); only the first segment in the legend.
        QCOMPARE(line->Segments.size(), std::size_t(2));
        QCOMPARE(line->Segments[0]->pen().width(), 2);
        QCOMPARE(line->Segments[1]->pen().width(), 1);
        QCOMPARE(g->Chart->legend->itemCount(), 1);
        QVERIFY(g->Chart->legend->visible());
        // One more than the 501 samples each line is drawn with, so the two segments together hold
        // one extra point.
        QCOMPARE(line->Segments[0]->data()->size() + line->Segments[1]->data()->size(), 502);
        QCOMPARE(line->Segments[0]->pen().color(), QColor(0, 0, 0)); // slot 0's colour
        // Exactly one message reached counter_, the only other child window at that moment.
        QCOMPARE(counter_->Count, 1); // UM_RECALC went to every child window
        QCOMPARE(g->Chart->xAxis->label(), QStringLiteral("Температура, K"));
    }

    void linesGoToTheChosenGraphAndTheEleventhIsRefused()
    {
        GraphWindow* g = NewGraph("A_1.Cp");
        // An unnamed line gets the default name of its slot, counted from 1.
        QCOMPARE(g->Lines[0]->Name, W("Линия 1"));
        // With a graph open the chooser asks: pick it.
        for (int k = 1; k < 10; ++k) {
            // Row 0 is "(новый график)", so row 1 is the graph already open and every new line is
            // added to it.
            WhenModal(this, [this](QWidget*) {
                select3_->List->setCurrentRow(1);
                QTest::mouseClick(select3_->AcceptButton, Qt::LeftButton);
            });
            PlotExpression(Graphs(), "", Compiled("T"));
        }
        QCOMPARE(GraphWindows().size(), 1);
        QVERIFY(g->Lines[9]);
        QCOMPARE(g->Lines[9]->Name, W("Линия 10"));
        int destroyed = 0;
        // The eleventh line is refused: its expression is destroyed at once and the limit of 10 is
        // reported through the error sink.
        g->AddLine("", Compiled("T", &destroyed));
        QCOMPARE(destroyed, 1);
        QCOMPARE(errors_, QStringList { QStringLiteral("Количество линий на графике не может превышать 10. Построение отменено.") });
        // A freed slot is reused with its default name and colour.
        settings_.LineColors[0] = 0x0000FF; // red, for graphs made later
        // The wParam is the slot number; slot 0 is emptied so that the next AddLine reuses it.
        SendUserMessage(g, UM_DELETELINE, 0, 0);
        QVERIFY(!g->Lines[0]);
        g->AddLine("", Compiled("T*2"));
        QCOMPARE(g->Lines[0]->Name, W("Линия 1"));
        // Still black though settings_ now says red: the window copied the colours when it was
        // made, and only later graphs see the new default.
        QCOMPARE(g->Lines[0]->Color, QColor(0, 0, 0)); // the window's own copy of the colours
    }

    void cancellingDestroysTheExpression()
    {
        int destroyed = 0;
        // The interval of a new graph cancelled: no window, no expression.
        WhenModal(this, [this](QWidget*) { QTest::mouseClick(setX_->CancelButton, Qt::LeftButton); });
        // Cancelling the interval of a new graph destroys the expression before PlotExpression
        // returns.
        PlotExpression(Graphs(), "", Compiled("T", &destroyed));
        QCOMPARE(destroyed, 1);
        // Polled because the unused window may be removed only after the event loop runs.
        QTRY_COMPARE(GraphWindows().size(), 0);
        // The chooser cancelled.
        NewGraph("T");
        // NewGraph opened a graph above, so the chooser appears; cancelling it also destroys the
        // expression and leaves slot 1 empty.
        WhenModal(this, [this](QWidget*) { QTest::mouseClick(select3_->CancelButton, Qt::LeftButton); });
        PlotExpression(Graphs(), "", Compiled("T", &destroyed));
        QCOMPARE(destroyed, 2);
        QCOMPARE(GraphWindows().front()->Lines[1], nullptr);
    }

    void mouseZoomAndRestore()
    {
        GraphWindow* g = NewGraph("A_1.Cp");
        // The drags start at the pixel of 1000 K, inside the default 300–3000 K interval.
        const int x0 = Pixel(g, 1000);
        Drag(g, x0, x0 + 5); // 5 pixels: nothing
        QCOMPARE(g->TemperatureRange().lower, 300.0);
        QCOMPARE(g->TemperatureRange().upper, 3000.0);
        // At 6 pixels the zoom takes effect: the range becomes the few kelvins between press and
        // release, so its lower end is within 10 K of 1000 and its width under 50 K.
        Drag(g, x0, x0 + 6); // 6 pixels: zoom to what lies between
        QVERIFY(std::fabs(g->TemperatureRange().lower - 1000) < 10);
        QVERIFY(g->TemperatureRange().upper - g->TemperatureRange().lower < 50);
        // The 501 samples now cover the narrower range.
        const auto keys = [g] {
            // First key of the first segment and last key of the last, i.e. the ends of the
            // resampled line.
            const auto& series = g->Lines[0]->Segments;
            return qMakePair(series.front()->data()->constBegin()->key, (series.back()->data()->constEnd() - 1)->key);
        };
        // The first sample is exactly the lower end; the last is compared with a tolerance
        // relative to 3000 since stepping across the range can round.
        QCOMPARE(keys().first, g->TemperatureRange().lower);
        QVERIFY(std::fabs(keys().second - g->TemperatureRange().upper) < 1e-9 * 3000);
        // A drag to the left, even by one pixel, undoes the zoom back to the graph's interval and
        // resamples it.
        Drag(g, x0, x0 - 1); // to the left by any amount: the interval again
        QCOMPARE(g->TemperatureRange().lower, 300.0);
        QCOMPARE(g->TemperatureRange().upper, 3000.0);
        QCOMPARE(keys().first, 300.0);
        QVERIFY(std::fabs(keys().second - 3000) < 1e-9);
        // A press with a modifier key does nothing.
        const int y = g->Chart->height() / 2;
        // The press has no modifier and the release has Shift; with the modifier the 100-pixel
        // drag must not zoom.
        QTest::mousePress(g->Chart, Qt::LeftButton, {}, QPoint(x0, y));
        QTest::mouseRelease(g->Chart, Qt::LeftButton, Qt::ShiftModifier, QPoint(x0 + 100, y));
        QCOMPARE(g->TemperatureRange().upper, 3000.0);
    }

    void celsiusInterval()
    {
        SetCelsius();
        // The spins hold kelvins while the graph shows degrees: 274 K becomes IntervalMin 1, and
        // 373 K becomes 100.
        setX_->MinSpin->setValue(274); // shown as 1 °C
        setX_->MaxSpin->setValue(373); // shown as 100 °C
        GraphWindow* g = NewGraph("T");
        QCOMPARE(g->IntervalMin, 1);
        QCOMPARE(g->IntervalMax, 100);
        const auto& points = *g->Lines[0]->Segments.front()->data();
        QCOMPARE(points.size(), 501);
        // Keys are in degrees Celsius while the expression T is evaluated in kelvins, so key 1
        // gives 1 + 273.15 = 274.15.
        QCOMPARE(points.at(0)->key, 1.0);
        QVERIFY(std::fabs(points.at(0)->value - 274.15) < 1e-9); // evaluated in kelvins
        QVERIFY(std::fabs(points.at(500)->value - 373.15) < 1e-9);
    }

    void clickingALineOpensItsPropertiesAndItCanBeDeleted()
    {
        GraphWindow* g = NewGraph("A_1.Cp", "first");
        g->AddLine("second", Compiled("T/10"));
        // Replotting first lays out the axes so coordToPixel gives the screen point where sample
        // 250 of the second line is drawn.
        g->Chart->replot();
        GraphSegment* s = g->Lines[1]->Segments.front();
        const auto& pt = *s->data()->at(250);
        const QPoint p(static_cast<int>(g->Chart->xAxis->coordToPixel(pt.key)),
            static_cast<int>(g->Chart->yAxis->coordToPixel(pt.value)));
        QTest::mouseClick(g->Chart, Qt::LeftButton, {}, p);
        // The dialog opens once the click has been handled.
        bool onlyThatLine = false;
        // Registered after the click because the dialog opens only once the click has been
        // handled.
        WhenModal(this, [&](QWidget*) {
            onlyThatLine = form2_->NameEdit[1]->isEnabled() && !form2_->NameEdit[0]->isEnabled();
            QTest::mouseClick(form2_->DeleteButton[1], Qt::LeftButton); // the line whose click opened it
            QVERIFY(!form2_->DeleteButton[1]->isEnabled());
            QVERIFY(form2_->NameEdit[0]->isEnabled()); // its selection went with it
            form2_->NameEdit[0]->setText(QStringLiteral("renamed"));
            form2_->reject();
        });
        // Polled because the deletion happens while the deferred dialog runs.
        QTRY_VERIFY(!g->Lines[1]);
        QVERIFY(onlyThatLine);
        QCOMPARE(g->Lines[0]->Name, std::string("renamed"));
        // Deleting the line whose click opened the dialog also clears the window's selection.
        QCOMPARE(g->SelectedLine, nullptr);
    }

    void colourMessagesChangeTheLineAndTheDefault()
    {
        GraphWindow* g = NewGraph("T");
        // The colour is laid out as 0x00BBGGRR, so 0x563412 gives red 0x12, green 0x34, blue 0x56;
        // it also becomes the default colour of slot 0 in settings_.
        SendUserMessage(g, UM_LINECOLOR, 0, 0x563412);
        QCOMPARE(g->Lines[0]->Segments[0]->pen().color(), QColor(0x12, 0x34, 0x56));
        QCOMPARE(settings_.LineColors[0], 0x563412u);
        // A slot without a line still takes the colour, so a line added there later uses it.
        SendUserMessage(g, UM_LINECOLOR, 4, 0x00FF00); // an empty slot: its colour still changes
        QCOMPARE(g->Colors[4], QColor(0, 255, 0));
        SendUserMessage(g, UM_LINECOLOR, 10, 0x00FF00); // no such slot: ignored
        SendUserMessage(g, UM_DELETELINE, -1, 0);
        QVERIFY(g->Lines[0]);
        // With its last line gone the graph shows no empty legend frame.
        QVERIFY(g->Chart->legend->visible());
        // Removing the last line empties the legend and hides it, so no empty legend frame is
        // drawn.
        SendUserMessage(g, UM_DELETELINE, 0, 0);
        QVERIFY(!g->Lines[0]);
        QCOMPARE(g->Chart->legend->itemCount(), 0);
        QVERIFY(!g->Chart->legend->visible());
    }

    void aLineThatFailsEverywhereIsOnlyInTheLegend()
    {
        // The logarithm of a negative number fails at every sample, so the line has one empty
        // segment yet keeps its legend entry.
        GraphWindow* g = NewGraph("LN(-T)");
        QCOMPARE(g->Lines[0]->Segments.size(), std::size_t(1));
        QVERIFY(g->Lines[0]->Segments[0]->data()->isEmpty());
        QCOMPARE(g->Chart->legend->itemCount(), 1);
        g->AddLine("", Compiled("EXP(T)")); // beyond what the chart draws from about 573 K
        // Samples the chart cannot draw are left out, so fewer than 501 remain.
        QVERIFY(g->Lines[1]->Segments.front()->data()->size() < 501);
        // The function axis follows what is drawn: the exponential's values are in range.
        const double top = (g->Lines[1]->Segments.front()->data()->constEnd() - 1)->value;
        // The value axis is fitted to the drawn points: it contains the last drawn value instead
        // of stretching toward the overflow.
        QVERIFY(g->Chart->yAxis->range().contains(top));
        QVERIFY(g->Chart->yAxis->range().upper < 1e250);
        // A constant line far from the axis's range is still in view.
        SendUserMessage(g, UM_DELETELINE, 1, 0);
        // N evaluates to 6.022045e23 at every temperature; the axis must both contain that value
        // and span more than 1e21 around it.
        g->AddLine("", Compiled("N"));
        QVERIFY(g->Chart->yAxis->range().contains(6.022045e23));
        QVERIFY(g->Chart->yAxis->range().size() > 1e21);
    }

    void thePictureIsSavedInTheChosenType()
    {
        GraphWindow* g = NewGraph("A_1.Cp");
        TempDir dir;
        int n = 0;
        for (const char* type : { "Документ PDF (*.pdf)", "Рисунок SVG (*.svg)", "Рисунок PNG (*.png)" }) {
            QString suffix;
            // A new base name per type keeps the file dialog from asking whether to replace a
            // file.
            const QString base = QStringLiteral("picture") + QString::number(++n); // never asked to replace
            WhenModal(this, [&](QWidget* modal) {
                auto* chooser = qobject_cast<QFileDialog*>(modal);
                QVERIFY(chooser);
                chooser->setDirectory(QString::fromStdString(dir.Path().string()));
                chooser->selectNameFilter(QString::fromUtf8(type));
                // The suffix is the three characters after the first '.' in the filter, e.g.
                // "Рисунок SVG (*.svg)" gives "svg".
                suffix = QString::fromUtf8(type).mid(QString::fromUtf8(type).indexOf(QLatin1Char('.')) + 1, 3);
                auto* edit = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                // Only a bare name is typed, so the file on disk shows that the chosen filter's
                // suffix was appended.
                edit->setText(base); // a bare name
                QTest::keyClick(edit, Qt::Key_Return);
            });
            // Opens the file dialog handled above and writes the picture in the chosen format.
            g->OnSavePicture();
            const QString path = QString::fromStdString(dir.Path().string()) + QLatin1Char('/') + base + QLatin1Char('.') + suffix;
            QVERIFY2(QFileInfo(path).size() > 100, qPrintable(path));
        }
        // The PDF is checked by its first four bytes, not only by its size.
        std::ifstream pdf((dir / "picture1.pdf").string(), std::ios::binary);
        std::string head(4, '\0');
        pdf.read(head.data(), 4);
        QCOMPARE(head, std::string("%PDF"));
        QCOMPARE(errors_.size(), 0);
    }

    // ---- tables ----

    void aNewTableAndAColumnMore()
    {
        // The temperatures dialog is accepted as it opens, giving 10 rows from 300 K in 1 K steps,
        // shown with a decimal comma.
        WhenModal(this, [this](QWidget*) { QTest::mouseClick(setX2_->OkButton, Qt::LeftButton); });
        TabulateExpression(Tables(), "Cp", Compiled("A_1.Cp"));
        TableWindow* t = nullptr;
        for (QMdiSubWindow* s : mdi_->subWindowList())
            if (auto* w = dynamic_cast<TableWindow*>(s->widget()))
                t = w;
        QVERIFY(t);
        QVERIFY(t->windowTitle().startsWith(QStringLiteral("Таблица ")));
        QCOMPARE(t->Grid->rowCount(), 10);
        QCOMPARE(t->Grid->horizontalHeaderItem(0)->text(), QStringLiteral("T, K"));
        QCOMPARE(t->Grid->item(0, 0)->text(), QStringLiteral("300,000"));
        QCOMPARE(t->Grid->item(9, 0)->text(), QStringLiteral("309,000"));
        QCOMPARE(t->Grid->item(0, 1)->text(), QStringLiteral("30"));
        WhenModal(this, [this](QWidget*) {
            select4_->List->setCurrentRow(1);
            QTest::mouseClick(select4_->AcceptButton, Qt::LeftButton);
        });
        // At row 5, T = 305 K makes the divisor zero, and that cell shows "ошибка" rather than a
        // number.
        TabulateExpression(Tables(), "", Compiled("1/(T-305)"));
        QCOMPARE(t->Grid->columnCount(), 3);
        QCOMPARE(t->Grid->item(5, 2)->text(), QStringLiteral("ошибка"));
        // New temperatures: 1000 K is outside the polynomial, blue.
        setX2_->StartEdit->setText(QStringLiteral("abc"));
        // Counts how often the temperatures dialog appears; on the first showing the handler
        // registers itself again, because the refused OK reopens the dialog modally.
        int shows = 0;
        std::function<void(QWidget*)> step = [&](QWidget*) {
            if (++shows == 1) {
                WhenModal(this, step);
                QTest::mouseClick(setX2_->OkButton, Qt::LeftButton); // refused: shown again
            } else {
                setX2_->StartEdit->setText(QStringLiteral("995"));
                QTest::mouseClick(setX2_->OkButton, Qt::LeftButton);
            }
        };
        WhenModal(this, step);
        // Returns true once a valid start is given, after one error for "abc".
        QVERIFY(t->SetTemperatures());
        QCOMPARE(shows, 2);
        QCOMPARE(errors_, QStringList { QStringLiteral("Одно из значений содержит ошибку.") });
        // From 995 K in 1 K steps row 6 is 1001 K, past the polynomial's 1000 K limit, so it turns
        // blue; row 5 at exactly 1000 K does not.
        QCOMPARE(t->Grid->item(6, 1)->foreground().color(), QColor(0, 0, 255)); // 1001 K
        QVERIFY(t->Grid->item(5, 1)->foreground().color() != QColor(0, 0, 255)); // 1000 K
    }

    void columnsRenamedDeletedAndSaved()
    {
        // Built directly rather than through TabulateExpression, so it is not in the MDI area and
        // dies with the test.
        TableWindow t(Tables());
        // Three rows from 300 K in 1 K steps, as the saved rows 300, 301 and 302 show.
        t.Data.SetTemperatures({ 3, 300, 1 }, '.');
        for (const char* x : { "T", "T*2", "T*3", "T*4" })
            t.AddColumn(x, Compiled(x));
        // Nothing selected, or the temperature column: the hint.
        t.Grid->setCurrentCell(-1, -1);
        // Both the missing selection and the temperature column give the selection hint, hence
        // exactly two errors.
        t.OnDeleteColumn();
        t.Grid->setCurrentCell(0, 0);
        t.OnRenameColumn();
        QCOMPARE(errors_.size(), 2);
        QVERIFY(errors_.front().startsWith(QStringLiteral("Перед выполнением этой операции выделите")));
        // Column 2 is "T*2"; declining the confirmation keeps all five columns, accepting removes
        // it.
        t.Grid->setCurrentCell(1, 2);
        answer_ = false;
        t.OnDeleteColumn();
        QCOMPARE(t.Grid->columnCount(), 5);
        answer_ = true;
        t.OnDeleteColumn();
        QCOMPARE(t.Grid->columnCount(), 4);
        QCOMPARE(t.Grid->horizontalHeaderItem(2)->text(), QStringLiteral("T*3"));
        // Values are shown to two significant digits: 3 × 300 = 900 prints as "9E2", and 3 × 302 =
        // 906 as "9,1E2" in the file below.
        QCOMPARE(t.Grid->item(0, 2)->text(), QStringLiteral("9E2"));
        t.Grid->setCurrentCell(0, 3);
        // The rename prompt is found by its line edit; Return accepts the typed name.
        WhenModal(this, [](QWidget* box) {
            if (auto* edit = box->findChild<QLineEdit*>()) {
                edit->setText(QStringLiteral("четыре"));
                QTest::keyClick(edit, Qt::Key_Return);
            }
        });
        t.OnRenameColumn();
        QCOMPARE(t.Grid->horizontalHeaderItem(3)->text(), QStringLiteral("четыре"));
        // The header cuts long names at the right, so the tooltip carries the whole name.
        QCOMPARE(t.Grid->horizontalHeaderItem(3)->toolTip(), QStringLiteral("четыре")); // whole when cut
        QCOMPARE(t.Grid->horizontalHeader()->textElideMode(), Qt::ElideRight);
        // The text file: the program's code page, the chosen separator in the data rows.
        TempDir dir;
        const QString path = QString::fromStdString((dir / "t.txt").string());
        // Rows use two tabs between columns and CRLF endings, the data keeps the comma, and the
        // bytes are converted back from the program's code page before comparing.
        QVERIFY(t.SaveText(path, ','));
        std::ifstream in(path.toStdString(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        QCOMPARE(QString::fromStdString(WinToUtf8(bytes)),
            QStringLiteral("T, K\t\tT\t\tT*3\t\tчетыре\r\n300,000\t\t3E2\t\t9E2\t\t1,2E3\r\n301,000\t\t3E2\t\t9E2\t\t1,2E3\r\n"
                           "302,000\t\t3E2\t\t9,1E2\t\t1,2E3\r\n"));
        // A path in missing directories fails, returning false and reporting through the error
        // sink.
        QVERIFY(!t.SaveText(QString::fromStdString((dir / "no" / "such" / "t.txt").string()), '.'));
        QCOMPARE(errors_.back(), QStringLiteral("Ошибка. Сохранить файл не удалось."));
        // Additions: the clipboard text and a workbook.
        // The clipboard carries the full values whatever digits the cells show.
        QVERIFY2(t.ClipboardText().startsWith(QStringLiteral("T, K\tT\tT*3\tчетыре\r\n300.000\t300\t900\t")),
            qPrintable(t.ClipboardText()));
        const QString book = QString::fromStdString((dir / "t.xlsx").string());
        // Only a plausible size is checked for the workbook.
        t.SaveWorkbook(book);
        QVERIFY(QFileInfo(book).size() > 1000);
    }

    void savingAsksForTheSeparator()
    {
        TableWindow t(Tables());
        t.Data.SetTemperatures({ 1, 300, 1 }, ',');
        t.AddColumn("T", Compiled("T"));
        TempDir dir;
        const QString path = QString::fromStdString((dir / "s.txt").string());
        // The separator dialog opens after the file name is confirmed, so its handler is
        // registered before Return is pressed.
        WhenModal(this, [&](QWidget* chooser) {
            auto* edit = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            edit->setText(path);
            WhenModal(this, [this](QWidget*) {
                separator_->PointRadio->setChecked(true);
                QTest::mouseClick(separator_->OkButton, Qt::LeftButton);
            });
            QTest::keyClick(edit, Qt::Key_Return);
        });
        t.OnSaveText();
        std::ifstream in(path.toStdString(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The data were set up with ',', but the point chosen in the dialog is what the file uses.
        QCOMPARE(bytes, std::string("T, K\t\tT\r\n300.000\t\t3E2\r\n"));
    }
};

int main(int argc, char** argv)
{
    qputenv("LC_ALL", "ru_RU.UTF-8"); // a decimal-comma locale, as Russian users have
    QApplication app(argc, argv);
    // qExec runs each private slot as a test, with init before and cleanup after each one.
    PlotsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "plots_test.moc"
