// Importing a coefficient file: the 53 species of GRI-Mech 3.0 read, fitted in the program's form
// and checked against the file at 1000 points of every interval, as the import window does
// before anything is written.

#include "coefficients/user_import.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace termika::import;

namespace {

std::string GriText()
{
    std::ifstream in(TERMIKA_TEST_DATA_DIR "/gri30_thermo.dat");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void BM_ImportGriMech(benchmark::State& state)
{
    const std::string text = GriText();
    std::size_t usable = 0;
    for (auto _ : state) {
        std::istringstream in(text);
        const ImportPlan plan = PlanImport(ReadNasa7(in), {});
        usable = 0;
        for (const ImportCandidate& c : plan.items)
            usable += c.problem.empty() && c.withinTarget ? 1 : 0;
        benchmark::DoNotOptimize(usable);
    }
    state.counters["species"] = static_cast<double>(usable);
}
BENCHMARK(BM_ImportGriMech)->Unit(benchmark::kMillisecond);

// The reading alone.
void BM_ReadGriMech(benchmark::State& state)
{
    const std::string text = GriText();
    for (auto _ : state) {
        std::istringstream in(text);
        auto species = ReadNasa7(in);
        benchmark::DoNotOptimize(species.data());
    }
}
BENCHMARK(BM_ReadGriMech)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// A file of 10 000 species: the 53 GRI blocks over and over, each copy named apart in its name
// field ("CH4 copy 12"), so that every species is fitted and every name is numbered on writing.
std::string TenThousandSpecies()
{
    std::istringstream in(GriText());
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i + 3 < lines.size(); ++i)
        if (lines[i].size() >= 80 && lines[i][79] == '1')
            starts.push_back(i);
    std::string text;
    for (std::size_t n = 0; n < 10000; ++n) {
        const std::size_t at = starts[n % starts.size()];
        std::string first = lines[at];
        const std::string name = first.substr(0, first.find(' ')) + " copy " + std::to_string(n / starts.size());
        first.replace(0, 18, (name + std::string(18, ' ')).substr(0, 18));
        text += first + "\n" + lines[at + 1] + "\n" + lines[at + 2] + "\n" + lines[at + 3] + "\n";
    }
    return text + "END\n";
}

void BM_PlanTenThousandSpecies(benchmark::State& state)
{
    const std::string text = TenThousandSpecies();
    for (auto _ : state) {
        std::istringstream in(text);
        const ImportPlan plan = PlanImport(ReadNasa7(in), {});
        benchmark::DoNotOptimize(plan.items.data());
        state.counters["species"] = static_cast<double>(plan.items.size());
    }
}
BENCHMARK(BM_PlanTenThousandSpecies)->Unit(benchmark::kSecond)->Iterations(1);

// Writing them all into an empty database 0, names numbered (CH4, CH4(2), …).
void BM_WriteTenThousandSpecies(benchmark::State& state)
{
    std::istringstream in(TenThousandSpecies());
    const ImportPlan plan = PlanImport(ReadNasa7(in), {});
    for (auto _ : state) {
        state.PauseTiming();
        char tmpl[] = "/tmp/termika-import-bench-XXXXXX";
        if (!::mkdtemp(tmpl))
            state.SkipWithError("no temporary folder");
        const termika::DatabaseSet set { std::filesystem::path(tmpl) };
        termika::CreateEmptyDatabase(set, 0);
        state.ResumeTiming();
        const ImportOutcome out = WriteImport(set, plan, std::vector<bool>(plan.items.size(), true), NameClash::Suffix);
        state.counters["written"] = static_cast<double>(out.written.size());
        state.PauseTiming();
        std::filesystem::remove_all(tmpl);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WriteTenThousandSpecies)->Unit(benchmark::kSecond)->Iterations(1);

// One species of many ranges (constant Cp, 10 K each): the fit merges them down to nine
// polynomials; its time should double, not quadruple, with the ranges.
void BM_FitSpeciesOfManyRanges(benchmark::State& state)
{
    std::string text = "many N2 gas\n";
    for (int k = 0; k < state.range(0); ++k)
        text += std::to_string(300 + 10 * k) + " " + std::to_string(310 + 10 * k) + " 30 0 0 0 0 -9 200 0\n";
    std::istringstream in(text);
    const auto species = ReadShomate(in);
    for (auto _ : state) {
        const ImportPlan plan = PlanImport(species, {});
        benchmark::DoNotOptimize(plan.items.data());
    }
}
BENCHMARK(BM_FitSpeciesOfManyRanges)->Arg(40)->Arg(80)->Arg(160)->Arg(320)->Unit(benchmark::kMillisecond);

} // namespace
