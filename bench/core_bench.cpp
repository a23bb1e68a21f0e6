// What users wait for in the core: the preview after an element click, a full search, and one
// thermodynamic function at a temperature.

#include "database/search.h"
#include "database/substance.h"
#include "fixture_db.h"
#include "phase/solver.h"
#include "tools/vapour_model.h"

#include <benchmark/benchmark.h>

using namespace termika;
using namespace termika::testing;

namespace {

// A database of n substances; one in `matchEvery` is made of H and O, the others contain iron.
struct SyntheticDatabase {
    TempDir dir;
    DatabaseSet set { dir.Path() };

    SyntheticDatabase(int n, int matchEvery)
    {
        std::vector<FixtureSubstance> subs;
        subs.reserve(static_cast<std::size_t>(n));
        const PolyRec p1 = ConstantCpPoly(298.15f, 1000, 33.6, 298.15, -241826, 188.83);
        const PolyRec p2 = ConstantCpPoly(1000, 3000, 41.3, 1000, -218244, 229.5);
        for (int i = 0; i < n; ++i) {
            const bool match = i % matchEvery == 0;
            subs.push_back({ match ? "H2O" : "FeO", match ? std::vector<std::pair<int, int>> { { 1, 2 }, { 8, 1 } }
                                                          : std::vector<std::pair<int, int>> { { 26, 1 }, { 8, 1 } },
                i % 2 ? kStateGas : kStateCondensed, "Вещество", "Substance", 2.6f, 500, { p1, p2 } });
        }
        WriteDatabase(dir.Path(), 1, subs);
    }
};

ElementSet HydrogenOxygen()
{
    ElementSet s;
    s.set(1);
    s.set(8);
    return s;
}

void BM_PreviewScan100k(benchmark::State& state)
{
    static SyntheticDatabase db(100000, 10);
    for (auto _ : state) {
        auto rows = PreviewSearch(db.set, HydrogenOxygen(), DatabaseMask(0b0010));
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_PreviewScan100k)->Unit(benchmark::kMillisecond);

void BM_SearchLoad10k(benchmark::State& state)
{
    static SyntheticDatabase db(10000, 1);
    SubstanceList list;
    for (auto _ : state) {
        SearchSubstances(db.set, HydrogenOxygen(), DatabaseMask(0b0010), list);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_SearchLoad10k)->Unit(benchmark::kMillisecond);

void BM_CalcCpWithPolyIndex(benchmark::State& state)
{
    GasSubstance s;
    s.PolyCount = 3;
    s.Poly(1) = ConstantCpPoly(298.15f, 1000, 33.6, 298.15, -241826, 188.83);
    s.Poly(2) = ConstantCpPoly(1000, 3000, 41.3, 1000, -218244, 229.5);
    s.Poly(3) = ConstantCpPoly(3000, 6000, 45.0, 3000, -140000, 275.0);
    double T = 300;
    for (auto _ : state) {
        bool inRange = true;
        const int i = s.PolyIndex(T, &inRange);
        benchmark::DoNotOptimize(s.CalcCp(i, T / 10000));
        T = T < 5900 ? T + 7.3 : 300;
    }
}
BENCHMARK(BM_CalcCpWithPolyIndex);

void BM_CalcPhiWithPolyIndex(benchmark::State& state)
{
    GasSubstance s;
    s.PolyCount = 2;
    s.Poly(1) = ConstantCpPoly(298.15f, 1000, 33.6, 298.15, -241826, 188.83);
    s.Poly(2) = ConstantCpPoly(1000, 3000, 41.3, 1000, -218244, 229.5);
    double T = 300;
    for (auto _ : state) {
        const int i = s.PolyIndex(T);
        benchmark::DoNotOptimize(s.CalcPhi(i, T / 10000));
        T = T < 2900 ? T + 7.3 : 300;
    }
}
BENCHMARK(BM_CalcPhiWithPolyIndex);

} // namespace

namespace {

// The shipped main database: the preview and the full search a user waits for after pressing
// H and O.
void BM_ShippedPreviewHO(benchmark::State& state)
{
    const DatabaseSet set(TERMIKA_SOURCE_DATA_DIR);
    for (auto _ : state) {
        auto rows = PreviewSearch(set, HydrogenOxygen(), DatabaseMask(0b0010));
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_ShippedPreviewHO)->Unit(benchmark::kMicrosecond);

void BM_ShippedSearchHO(benchmark::State& state)
{
    const DatabaseSet set(TERMIKA_SOURCE_DATA_DIR);
    SubstanceList list;
    for (auto _ : state) {
        SearchSubstances(set, HydrogenOxygen(), DatabaseMask(0b0010), list);
        benchmark::DoNotOptimize(list.Count());
    }
}
BENCHMARK(BM_ShippedSearchHO)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// Phase diagrams of the shipped Si–Ge (cigars) and NaCl–KCl (eutectic), into a sink that only
// counts: the computation a worker does before any drawing.
struct CountingSink : PhaseSink {
    int points = 0;
    void AddPoint1(long double, long double) override { ++points; }
    void AddPoint2(long double, long double) override { ++points; }
    void ShowSeries(bool) override {}
    void SetAxisRange(long double, long double) override {}
    void ClearSeries() override {}
};

const SubstanceList& ShippedPhaseSubstances()
{
    static SubstanceList list;
    if (list.Count() == 0) {
        ElementSet set;
        for (int n : { 11, 14, 17, 19, 32 }) // Na, Si, Cl, K, Ge
            set.set(static_cast<std::size_t>(n));
        SearchSubstances(DatabaseSet(TERMIKA_SOURCE_DATA_DIR), set, DatabaseMask(0b0010), list);
    }
    return list;
}

void PhaseBench(benchmark::State& state, const char* n1, int k1, const char* n2, int k2, bool quasi, PhaseKind kind)
{
    const SubstanceList& list = ShippedPhaseSubstances();
    const PhaseJob job = MakeJob(
        MakeComponent(*list.FindByName(n1), k1), MakeComponent(*list.FindByName(n2), k2), quasi, kind, 600, 700, 0);
    StopSignal stop;
    CountingSink sink;
    for (auto _ : state)
        RunPhaseJob(job, sink, stop);
    state.counters["points"] = sink.points / static_cast<double>(state.iterations());
}

void BM_PhaseIdealCigar(benchmark::State& s) { PhaseBench(s, "Si[\xEA]_1", 2, "Ge[\xEA]_1", 2, false, PhaseKind::Cigar); }
void BM_PhaseQuasiCigar(benchmark::State& s) { PhaseBench(s, "Si[\xEA]_1", 2, "Ge[\xEA]_1", 2, true, PhaseKind::Cigar); }
void BM_PhaseEutectic(benchmark::State& s) { PhaseBench(s, "NaCl[\xEA]_1", 1, "KCl[\xEA]_1", 1, false, PhaseKind::Eutectic); }
BENCHMARK(BM_PhaseIdealCigar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhaseQuasiCigar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhaseEutectic)->Unit(benchmark::kMicrosecond);

// Sulfur over its eight gaseous forms: the forms found, the total at one temperature (what the
// window does on every keystroke), and the boiling point at 1 atm.
const SubstanceList& ShippedSulfur()
{
    static SubstanceList list;
    if (list.Count() == 0) {
        ElementSet set;
        set.set(16);
        SearchSubstances(DatabaseSet(TERMIKA_SOURCE_DATA_DIR), set, DatabaseMask(0b0010), list);
    }
    return list;
}

void BM_VapourFormsOfSulfur(benchmark::State& state)
{
    const Substance& sulfur = *ShippedSulfur().FindByName("S[\xEA]_1");
    for (auto _ : state)
        benchmark::DoNotOptimize(VapourForms(ShippedSulfur(), sulfur));
}
BENCHMARK(BM_VapourFormsOfSulfur);

void BM_VapourTotalOfSulfur(benchmark::State& state)
{
    const Substance& sulfur = *ShippedSulfur().FindByName("S[\xEA]_1");
    const auto forms = VapourForms(ShippedSulfur(), sulfur);
    double T = 700;
    for (auto _ : state) {
        benchmark::DoNotOptimize(VapourOfForms(forms, sulfur, T));
        T = T < 800 ? T + 0.1 : 700;
    }
}
BENCHMARK(BM_VapourTotalOfSulfur);

void BM_VapourBoilingOfSulfur(benchmark::State& state)
{
    const Substance& sulfur = *ShippedSulfur().FindByName("S[\xEA]_1");
    const auto forms = VapourForms(ShippedSulfur(), sulfur);
    for (auto _ : state)
        benchmark::DoNotOptimize(BoilingTemperatureOfForms(forms, sulfur, 1, PressureUnit::Atmosphere));
}
BENCHMARK(BM_VapourBoilingOfSulfur)->Unit(benchmark::kMicrosecond);

} // namespace
