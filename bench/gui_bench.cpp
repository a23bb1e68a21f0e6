// What a user waits for in the shell: the preview after an element click on the shipped database.

#include "foundation/settings.h"
#include "shell/main.h"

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

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
