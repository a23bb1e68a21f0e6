// Equilibria of C–H–O mixtures over every C, H, O substance of the shipped database (graphite
// among them): one state, a sweep over temperature, and the whole composition grid C:n, H:200−m,
// O:m−n (0 ≤ n < m < 200, 19 900 mixtures) at 923 K and at 600 K, where every answer must be found
// and pass its check; a failure stops the benchmark with an error.

#include "equilibrium/equilibrium.h"
#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/units.h"

#include <benchmark/benchmark.h>

using namespace termika;

namespace {

const SubstanceList& Shipped()
{
    static SubstanceList list;
    if (list.Count() == 0)
        termika::testing::LoadWholeDatabase(TERMIKA_SOURCE_DATA_DIR, DatabaseMask(0b0010), list);
    return list;
}

EquilibriumProblem Mixture(double c, double h, double o, double T)
{
    EquilibriumProblem p;
    p.T = T;
    p.Elements = { { 6, c }, { 1, h }, { 8, o } };
    p.Candidates = CandidatesOf(Shipped(), { { 6, 1 }, { 1, 1 }, { 8, 1 } });
    return p;
}

void BM_EquilibriumCHO923(benchmark::State& state)
{
    const EquilibriumProblem p = Mixture(50, 100, 50, 923);
    for (auto _ : state) {
        EquilibriumSolver solver; // no previous answer to start from
        benchmark::DoNotOptimize(solver.Solve(p).GasMoles);
    }
}
BENCHMARK(BM_EquilibriumCHO923)->Unit(benchmark::kMicrosecond);

void BM_EquilibriumSweep100(benchmark::State& state)
{
    EquilibriumProblem p = Mixture(1, 4, 3, 500);
    for (auto _ : state) {
        EquilibriumSolver solver;
        for (int k = 0; k < 100; ++k) {
            p.T = 500 + 20 * k;
            benchmark::DoNotOptimize(solver.Solve(p).GasMoles);
        }
    }
}
BENCHMARK(BM_EquilibriumSweep100)->Unit(benchmark::kMillisecond);

// Traces from nothing: iron with 3e-7 of oxygen and 1e-9 of carbon at 1000 K, whose Fe3O4 and
// gas lie far below the barrier's resolution and are followed down from raised amounts.
void BM_EquilibriumTraces(benchmark::State& state)
{
    EquilibriumProblem p;
    p.T = 1000;
    p.Elements = { { 26, 1 }, { 8, 3e-7 }, { 6, 1e-9 } };
    p.Candidates = CandidatesOf(Shipped(), p.Elements);
    for (auto _ : state) {
        EquilibriumSolver solver;
        benchmark::DoNotOptimize(solver.Solve(p).GasMoles);
    }
}
BENCHMARK(BM_EquilibriumTraces)->Unit(benchmark::kMicrosecond);

void Grid(benchmark::State& state, double T, bool cold)
{
    for (auto _ : state) {
        int solved = 0, failed = 0;
        std::string first;
        EquilibriumSolver solver;
        for (int m = 1; m < 200; ++m)
            for (int n = 0; n < m; ++n) {
                const EquilibriumProblem p = Mixture(n, 200 - m, m - n, T);
                if (cold)
                    solver.Reset();
                try {
                    const EquilibriumResult r = solver.Solve(p);
                    if (!CheckEquilibrium(p, r).empty())
                        throw EquilibriumError(CheckEquilibrium(p, r));
                    ++solved;
                } catch (const std::exception& e) {
                    if (failed++ == 0)
                        first = "C" + std::to_string(n) + " H" + std::to_string(200 - m) + " O" + std::to_string(m - n)
                            + ": " + WinToUtf8(e.what());
                }
            }
        state.counters["solved"] = solved;
        state.counters["failed"] = failed;
        if (failed > 0)
            state.SkipWithError((std::to_string(failed) + " failed, first " + first).c_str());
    }
}

// Each mixture from the previous one's answer, as a parametric study runs; then each on its own.
void BM_EquilibriumGrid923(benchmark::State& state)
{
    Grid(state, 923, false);
}
BENCHMARK(BM_EquilibriumGrid923)->Unit(benchmark::kSecond)->Iterations(1);

void BM_EquilibriumGrid600(benchmark::State& state)
{
    Grid(state, 600, false);
}
BENCHMARK(BM_EquilibriumGrid600)->Unit(benchmark::kSecond)->Iterations(1);

void BM_EquilibriumGrid923Cold(benchmark::State& state)
{
    Grid(state, 923, true);
}
BENCHMARK(BM_EquilibriumGrid923Cold)->Unit(benchmark::kSecond)->Iterations(1);

void BM_EquilibriumGrid600Cold(benchmark::State& state)
{
    Grid(state, 600, true);
}
BENCHMARK(BM_EquilibriumGrid600Cold)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
