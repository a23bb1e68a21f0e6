// What a user waits for in the windows: the preview after an element click on the shipped database,
// the information window's curves and magnifier, the chooser's list, a keypad key, the lines and
// repaint of a graph, a table column, the calculator, the vapour pressure, the phase diagram and an
// element of the element reference.

#include "database/search.h"
#include "element_reference/element_window.h"
#include "foundation/settings.h"
#include "foundation/units.h"
#include "phase/phase_diagram_window.h"
#include "phase/transition_chooser.h"
#include "plots/graph_model.h"
#include "plots/graph_window.h"
#include "plots/table_window.h"
#include "shell/element_selection_window.h"
#include "substance_info/info_model.h"
#include "substance_info/information_window.h"
#include "tools/calculator_window.h"
#include "tools/substance_chooser.h"
#include "tools/vapour_model.h"
#include "widgets/keypad.h"
#include "widgets/mdi_placement.h"
#include "widgets/qtext.h"
#include "widgets/um_events.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QMdiArea>
#include <QTableWidget>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace termika;

namespace {

void BM_PreviewAfterClick(benchmark::State& state)
{
    IniFile ini("/nonexistent/termika.ini");
    Environment env;
    env.Settings = &ini;
    env.Databases = DatabaseSet(TERMIKA_SOURCE_DATA_DIR);
    ElementSelectionWindow window(
        env, [] { return false; }, [](int) {});
    window.DatabaseChecks[0]->setChecked(false);
    window.show(); // showing sets the buttons from the recorded selection: press them after
    window.ElementButtons.at(1)->setChecked(true);
    window.ElementButtons.at(8)->setChecked(true);
    QApplication::processEvents();
    for (auto _ : state) {
        window.Preview();
        QApplication::processEvents(); // the grid repaints
    }
    state.counters["rows"] = window.PreviewGrid->rowCount();
}
BENCHMARK(BM_PreviewAfterClick)->Unit(benchmark::kMillisecond);

// The information window of iron (nine polynomials): the curves computed when it is filled, and
// one magnifier redraw while the mouse moves.
const Substance& Iron()
{
    static SubstanceList list;
    if (list.Count() == 0) {
        ApplyEnergyUnit(false);
        ElementSet fe;
        fe.set(26);
        SearchSubstances(DatabaseSet(TERMIKA_SOURCE_DATA_DIR), fe, DatabaseMask(0b0010), list);
    }
    for (std::size_t i = 0; i < list.Count(); ++i)
        if (!list.At(i).IsGas())
            return list.At(i);
    throw std::runtime_error("no condensed iron");
}

void BM_InfoCurves(benchmark::State& state)
{
    const Substance& fe = Iron();
    for (auto _ : state) {
        auto c = std::make_unique<Curves>(ComputeCurves(fe));
        benchmark::DoNotOptimize(c.get());
    }
    state.counters["polynomials"] = fe.PolyCount;
}
BENCHMARK(BM_InfoCurves)->Unit(benchmark::kMillisecond);

void BM_MagnifierRedraw(benchmark::State& state)
{
    InformationWindow w(Iron(), nullptr);
    w.ShowInfo();
    w.show();
    int x = 0;
    for (auto _ : state) {
        w.PlotMouseMove(x, 150);
        x = (x + 7) % 425;
    }
}
BENCHMARK(BM_MagnifierRedraw)->Unit(benchmark::kMicrosecond);

// The chooser filled with 5000 substances, as a large search would give, and painted.
void BM_ChooserFill(benchmark::State& state)
{
    SubstanceList list;
    for (int i = 0; i < state.range(0); ++i) {
        std::unique_ptr<Substance> s;
        if (i % 3 == 0)
            s = std::make_unique<CondSubstance>();
        else
            s = std::make_unique<GasSubstance>();
        s->Name = "C" + std::to_string(i % 60 + 1) + "H" + std::to_string(i % 120 + 2) + "O2_1";
        s->DbIndex = 1;
        list.Add(std::move(s));
    }
    SubstanceChooser chooser(list);
    chooser.show();
    for (auto _ : state) {
        chooser.FillLists(nullptr);
        QApplication::processEvents(); // the list repaints
    }
    state.counters["rows"] = chooser.SubstanceTable->rowCount();
}
BENCHMARK(BM_ChooserFill)->Arg(5000)->Unit(benchmark::kMillisecond);

// An element shown in the element reference: its record and isotopes read, the panel, the five
// pages and the isotope list filled and painted; iron and uranium in turn.
void BM_ShowElement(benchmark::State& state)
{
    ElementWindow w(TERMIKA_SOURCE_DATA_DIR);
    w.show();
    int n = 26;
    for (auto _ : state) {
        w.OnElementKey(n);
        QApplication::processEvents();
        n = n == 26 ? 92 : 26;
    }
}
BENCHMARK(BM_ShowElement)->Unit(benchmark::kMillisecond);

// Keypad keys pressed on an open keypad, each with the field's change handling, the keys'
// enabling and the repaint: "C", "6", "*", "7", "=".
void BM_KeypadKey(benchmark::State& state)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* calc = new KeypadField(edit, [](long double x) { return x >= 0; });
    Keypad keypad(&window);
    window.show();
    calc->OnDoubleClick();
    QApplication::processEvents();
    for (auto _ : state) {
        keypad.OnClearKey();
        keypad.OnDigitKey('6');
        keypad.OnOperatorKey('*');
        keypad.OnDigitKey('7');
        keypad.OnEqualsKey();
        QApplication::processEvents();
    }
    if (edit->text() != QStringLiteral("42"))
        state.SkipWithError("the keypad did not compute 42");
    state.counters["per key"] = benchmark::Counter(5.0 * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KeypadKey)->Unit(benchmark::kMicrosecond);

// The shipped substances of H, O and C, for the graph and table figures.
const SubstanceList& Hoc()
{
    static SubstanceList list;
    if (list.Count() == 0) {
        ApplyEnergyUnit(false);
        ElementSet hoc;
        hoc.set(1);
        hoc.set(6);
        hoc.set(8);
        SearchSubstances(DatabaseSet(TERMIKA_SOURCE_DATA_DIR), hoc, DatabaseMask(0b0010), list);
    }
    return list;
}

constexpr const char* kHeaviest = "101325*EXP((H2O_1.\xD4-H2O[\xEA]_1.\xD4)/R)"; // the vapour pressure of water

// Ten lines of the heaviest help example over 300..3000 K: 5010 evaluations and the segments.
void BM_GraphTenLines(benchmark::State& state)
{
    GraphSettings settings;
    GraphWindow g(GraphContext { nullptr, nullptr, nullptr, nullptr, &settings });
    g.Chart->xAxis->setRange(300, 3000);
    for (int k = 0; k < 10; ++k) {
        auto e = std::make_unique<Expr>(Hoc());
        e->SetText(kHeaviest);
        g.Lines[static_cast<std::size_t>(k)] = std::make_unique<GraphLine>(g.Chart, Qt::black, "x", std::move(e));
    }
    for (auto _ : state)
        for (auto& l : g.Lines)
            l->Recalculate();
    state.counters["evaluations"] = 10 * kLineSamples;
}
BENCHMARK(BM_GraphTenLines)->Unit(benchmark::kMicrosecond);

// The evaluations alone, without segments or chart: the baseline of the figure above.
void BM_GraphTenLinesEvaluatedOnly(benchmark::State& state)
{
    Expr e(Hoc());
    e.SetText(kHeaviest);
    const auto t = LineTemperatures(300, 3000, 0);
    std::array<long double, kLineSamples> v {};
    std::array<CommandList::Outcome, kLineSamples> o {};
    for (auto _ : state)
        for (int k = 0; k < 10; ++k)
            e.EvaluateSeries(t.data(), t.size(), v.data(), o.data());
}
BENCHMARK(BM_GraphTenLinesEvaluatedOnly)->Unit(benchmark::kMicrosecond);

// Repainting a graph of ten such lines, as the window shows it.
void BM_GraphRepaint(benchmark::State& state)
{
    GraphSettings settings;
    GraphWindow g(GraphContext { nullptr, nullptr, nullptr, nullptr, &settings });
    g.resize(GraphWindow::kWidth, GraphWindow::kHeight);
    g.show();
    g.Chart->xAxis->setRange(300, 3000);
    const char* texts[] = { "H2O_1.Cp", "H2O_1.S", "CO2_1.Cp", "CO2_1.S", "O2_1.Cp", "O2_1.S", "H2_1.Cp", "H2_1.S",
        "CO_1.Cp", "CO_1.S" };
    for (int k = 0; k < 10; ++k) {
        auto e = std::make_unique<Expr>(Hoc());
        e->SetText(texts[k]);
        g.Lines[static_cast<std::size_t>(k)] = std::make_unique<GraphLine>(g.Chart, Qt::black, texts[k], std::move(e));
    }
    g.Chart->yAxis->rescale();
    for (auto _ : state)
        g.Chart->replot(QCustomPlot::rpImmediateRefresh);
}
BENCHMARK(BM_GraphRepaint)->Unit(benchmark::kMillisecond);

// A table column of 1000 rows: the values, and the grid filled from them.
void BM_TableColumn(benchmark::State& state)
{
    TableData data;
    data.SetTemperatures({ 1000, 300, 2.7f }, ',');
    auto e = std::make_unique<Expr>(Hoc());
    e->SetText(kHeaviest);
    TableColumn& column = data.AddColumn("p", std::move(e), ',');
    for (auto _ : state)
        column.Recalculate(data.Temperatures, ',');
    state.counters["rows"] = static_cast<double>(column.Cells.size());
}
BENCHMARK(BM_TableColumn)->Unit(benchmark::kMillisecond);

void BM_TableWindowColumn(benchmark::State& state)
{
    TableWindow t(TableContext {});
    t.Data.SetTemperatures({ 1000, 300, 2.7f }, ',');
    t.show();
    for (auto _ : state) {
        auto e = std::make_unique<Expr>(Hoc());
        e->SetText(kHeaviest);
        t.AddColumn("p", std::move(e));
        state.PauseTiming();
        t.Data.DeleteColumn(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TableWindowColumn)->Unit(benchmark::kMillisecond);

// A calculator's recalculation with 5000 substances listed: a 255-character expression naming
// substances near the end of the list (the longest look-ups), compiled, evaluated and shown.
void BM_CalculatorRecalculation(benchmark::State& state)
{
    FoundSubstances.ClearSubstances();
    for (int i = 0; i < 5000; ++i) {
        auto s = std::make_unique<GasSubstance>();
        s->Name = "S" + std::to_string(i) + "_1";
        s->PolyCount = 1;
        s->Poly(1) = Hoc().At(0).Poly(1);
        FoundSubstances.Add(std::move(s));
    }
    std::string text = "S4999_1.Cp";
    for (int i = 4998; text.size() + 12 <= Expr::kMaxTextLength; --i)
        text += "+S" + std::to_string(i) + "_1.Cp";
    CalculatorWindow w(ToolsContext {});
    w.show();
    w.ExpressionEdit->setText(QString::fromStdString(text));
    for (auto _ : state)
        w.OnExpressionChanged();
    state.counters["characters"] = static_cast<double>(text.size());
    if (w.ResultEdit->text().isEmpty())
        state.SkipWithError("no value");
    FoundSubstances.ClearSubstances();
}
BENCHMARK(BM_CalculatorRecalculation)->Unit(benchmark::kMicrosecond);

// UM_RECALC reaching 20 open calculators, each evaluating the heaviest help example.
void BM_RecalcTwentyCalculators(benchmark::State& state)
{
    QMdiArea mdi;
    FoundSubstances.ClearSubstances();
    for (std::size_t i = 0; i < Hoc().Count(); ++i) {
        std::unique_ptr<Substance> copy;
        if (Hoc().At(i).IsGas())
            copy = std::make_unique<GasSubstance>(static_cast<const GasSubstance&>(Hoc().At(i)));
        else
            copy = std::make_unique<CondSubstance>(static_cast<const CondSubstance&>(Hoc().At(i)));
        FoundSubstances.Add(std::move(copy));
    }
    for (int k = 0; k < 20; ++k) {
        auto* w = new CalculatorWindow(ToolsContext {});
        w->ExpressionEdit->setText(ToQ(kHeaviest));
        mdi.addSubWindow(w)->show();
    }
    mdi.show();
    for (auto _ : state)
        BroadcastToChildren(&mdi, UM_RECALC, 0, 0);
    mdi.closeAllSubWindows();
    QApplication::processEvents();
    FoundSubstances.ClearSubstances();
}
BENCHMARK(BM_RecalcTwentyCalculators)->Unit(benchmark::kMillisecond);

// "Окна → мозаикой" over 30 fixed-size windows in an area with scroll bars, as the frame has it
// (each round starts from the cascade).
void BM_TileThirtyWindows(benchmark::State& state)
{
    QMdiArea mdi;
    mdi.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi.resize(1600, 900);
    for (int k = 0; k < 30; ++k)
        mdi.addSubWindow(new CalculatorWindow(ToolsContext {}))->show();
    mdi.show();
    for (auto _ : state) {
        state.PauseTiming();
        mdi.cascadeSubWindows();
        QApplication::processEvents();
        state.ResumeTiming();
        TileInside(&mdi);
        QApplication::processEvents();
    }
    mdi.closeAllSubWindows();
    QApplication::processEvents();
}
BENCHMARK(BM_TileThirtyWindows)->Unit(benchmark::kMillisecond);

// The vapour pressure window's recalculation for water, and the boiling temperature.
void BM_VapourRecalculation(benchmark::State& state)
{
    const Substance* liquid = Hoc().FindByName("H2O[\xEA]_1");
    const Substance* gas = Hoc().FindByName("H2O_1");
    for (auto _ : state)
        benchmark::DoNotOptimize(VapourRecalculate(liquid, gas, "350,5", PressureUnit::Pascal, true, ','));
}
BENCHMARK(BM_VapourRecalculation)->Unit(benchmark::kMicrosecond);

void BM_BoilingTemperature(benchmark::State& state)
{
    const Substance* liquid = Hoc().FindByName("H2O[\xEA]_1");
    const Substance* gas = Hoc().FindByName("H2O_1");
    for (auto _ : state)
        benchmark::DoNotOptimize(BoilingTemperature(*gas, *liquid, 1, PressureUnit::Atmosphere));
}
BENCHMARK(BM_BoilingTemperature)->Unit(benchmark::kMicrosecond);

// Silicon and germanium of the shipped database, once for every benchmark that wants them.
SubstanceList& SiliconAndGermanium()
{
    static SubstanceList list;
    if (list.Count() == 0) {
        ElementSet set;
        for (int n : { 14, 32 }) // Si, Ge
            set.set(static_cast<std::size_t>(n));
        SearchSubstances(DatabaseSet(TERMIKA_SOURCE_DATA_DIR), set, DatabaseMask(0b0010), list);
    }
    return list;
}

// The quasi-ideal Si–Ge diagram at the transitions 2-3 of both.
void ChooseSiliconAndGermanium(PhaseDiagramWindow& w, const SubstanceList& list)
{
    w.Pair[0] = { list.FindByName("Si[\xEA]_1"), 2 };
    w.Pair[1] = { list.FindByName("Ge[\xEA]_1"), 2 };
    w.Quasi->setChecked(true);
}

// The phase diagram window: what a change of input blocks the window's thread for (Restart: the
// old worker stopped and joined, a new one started), and a stop in the middle of a computation.
void BM_DiagramRestart(benchmark::State& state)
{
    SubstanceList& list = SiliconAndGermanium();
    TransitionChooser chooser(list);
    PhaseDiagramWindow w(&chooser, StartupSettings {});
    ChooseSiliconAndGermanium(w, list);
    for (auto _ : state)
        w.Restart();
    w.StopSolver();
    QApplication::processEvents();
}
BENCHMARK(BM_DiagramRestart)->Unit(benchmark::kMicrosecond);

void BM_DiagramStopMidComputation(benchmark::State& state)
{
    SubstanceList& list = SiliconAndGermanium();
    TransitionChooser chooser(list);
    PhaseDiagramWindow w(&chooser, StartupSettings {});
    ChooseSiliconAndGermanium(w, list);
    for (auto _ : state) {
        state.PauseTiming();
        w.Restart();
        std::this_thread::sleep_for(std::chrono::microseconds(100)); // into the sweep
        state.ResumeTiming();
        w.StopSolver();
    }
    QApplication::processEvents();
}
BENCHMARK(BM_DiagramStopMidComputation)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
