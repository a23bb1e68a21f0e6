// What a user waits for in the shell: the preview after an element click on the shipped database.

#include "database/search.h"
#include "foundation/settings.h"
#include "foundation/units.h"
#include "shell/main.h"
#include "substance_info/SubInfo.h"
#include "substance_info/info_model.h"

#include <QApplication>
#include <QCheckBox>
#include <QTableWidget>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace termika;

namespace {

void BM_PreviewAfterClick(benchmark::State& state)
{
    IniFile ini("/nonexistent/termika.ini");
    TEnvironment env;
    env.Settings = &ini;
    env.Databases = DatabaseSet(TERMIKA_SOURCE_DATA_DIR);
    TMainWindow window(env, [] { return false; }, [](int) {});
    window.CB[0]->setChecked(false);
    window.show(); // showing sets the buttons from the recorded selection: press them after
    window.ElementButtons.at(1)->setChecked(true);
    window.ElementButtons.at(8)->setChecked(true);
    QApplication::processEvents();
    for (auto _ : state) {
        window.Preview();
        QApplication::processEvents(); // the grid repaints
    }
    state.counters["rows"] = window.SG->rowCount();
}
BENCHMARK(BM_PreviewAfterClick)->Unit(benchmark::kMillisecond);

// The information window of iron (nine polynomials): the curves computed when it is filled, and
// one magnifier redraw while the mouse moves.
const TSubstance& Iron()
{
    static TSubstanceList list;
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
    const TSubstance& fe = Iron();
    for (auto _ : state) {
        auto c = std::make_unique<TCurves>(ComputeCurves(fe));
        benchmark::DoNotOptimize(c.get());
    }
    state.counters["polynomials"] = fe.PolyCount;
}
BENCHMARK(BM_InfoCurves)->Unit(benchmark::kMillisecond);

void BM_MagnifierRedraw(benchmark::State& state)
{
    TFormSubInfo w(Iron(), nullptr);
    w.ShowInfo();
    w.show();
    int x = 0;
    for (auto _ : state) {
        w.PlotMouseMove(x, 150);
        x = (x + 7) % 425;
    }
}
BENCHMARK(BM_MagnifierRedraw)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
