// Reactions on the shipped database with every element chosen (the longest name lookups): a
// keystroke in the reaction window and its 1000-row table.

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/units.h"
#include "reactions/reaction_model.h"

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

// Read, balance, evaluate at T, seek K = 1 over the common interval: what one keystroke costs.
void BM_ReactionKeystroke(benchmark::State& state)
{
    const SubstanceList& list = Shipped();
    const std::string text = W("C3H8 + O2 = CO2 + H2O");
    for (auto _ : state) {
        ReactionOutcome o = RecalculateReaction(text, "298.15", '.', list);
        benchmark::DoNotOptimize(o.G.data());
    }
}
BENCHMARK(BM_ReactionKeystroke)->Unit(benchmark::kMicrosecond);

// The values alone, then the texts the window shows: 1000 rows of the six functions.
void BM_ReactionTable1000Values(benchmark::State& state)
{
    const Reaction r = ParseReaction(W("Fe2O3[к] + CO = Fe[к] + CO2"), Shipped());
    for (auto _ : state) {
        auto rows = ReactionTable(r, 300, 1299, 1);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_ReactionTable1000Values)->Unit(benchmark::kMillisecond);

void BM_ReactionTable1000Texts(benchmark::State& state)
{
    const Reaction r = ParseReaction(W("Fe2O3[к] + CO = Fe[к] + CO2"), Shipped());
    for (auto _ : state) {
        auto rows = ReactionTableRows(r, 300, 1299, 1, '.');
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_ReactionTable1000Texts)->Unit(benchmark::kMillisecond);

} // namespace
