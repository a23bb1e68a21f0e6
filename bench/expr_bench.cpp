// Expression evaluation on the shipped database: the engine against a hand-written C++ function
// computing the same quantity from the same coefficients in the same 80-bit arithmetic, and
// muparser (64-bit, with the substance functions as callbacks) for context. One iteration is a
// graph line: 501 temperatures from 300 to 3000 K.

#include "database/search.h"
#include "expression/expr.h"
#include "foundation/codepage.h"
#include "foundation/units.h"

#include <benchmark/benchmark.h>
#include <array>
#include <cmath>
#ifdef TERMIKA_HAVE_MUPARSER
#include <muParser.h>
#endif

using namespace termika;

namespace {

constexpr int kPoints = 501;

struct Shipped {
    SubstanceList list;
    const Substance *h2o, *h2oLiquid, *co2, *carbon, *o2;
    Shipped()
    {
        ApplyEnergyUnit(false);
        ElementSet hoc;
        hoc.set(1);
        hoc.set(6);
        hoc.set(8);
        SearchSubstances(DatabaseSet(TERMIKA_SOURCE_DATA_DIR), hoc, DatabaseMask(0b0010), list);
        h2o = Find("H2O_1");
        h2oLiquid = Find("H2O[к]_1");
        co2 = Find("CO2_1");
        carbon = Find("C[к]_1");
        o2 = Find("O2_1");
    }
    const Substance* Find(const char* name)
    {
        const Substance* s = list.FindByName(W(name));
        if (!s)
            throw std::runtime_error(std::string("no ") + name + " in the shipped database");
        return s;
    }
};

Shipped& Data()
{
    static Shipped s;
    return s;
}

const char* const kTexts[] = { "H2O_1.Cp*T", "(CO2_1.G-C[к]_1.G-O2_1.G)/(R*T)", "LN(H2O_1.Cp/R)",
    "101325*EXP((H2O_1.Ф-H2O[к]_1.Ф)/R)" };

double Temperature(int k) { return 300 + 2700.0 * k / (kPoints - 1); }

void BM_Engine(benchmark::State& state)
{
    Expr e(Data().list);
    e.SetText(W(kTexts[state.range(0)]));
    e.Commands.ShareLogarithm = state.range(1) != 0;
    if (!e.ErrorText.empty())
        throw std::runtime_error(WinToUtf8(e.ErrorText));
    for (auto _ : state) {
        long double sum = 0;
        for (int k = 0; k < kPoints; ++k) {
            e.T = Temperature(k);
            sum += e.Evaluate();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.SetLabel(std::string(kTexts[state.range(0)]) + (state.range(1) ? "" : ", ln w not shared"));
}
BENCHMARK(BM_Engine)->ArgsProduct({ { 0, 1, 2, 3 }, { 1 } })->Args({ 1, 0 })->Args({ 3, 0 })->Unit(benchmark::kMicrosecond);

// A graph line as one series: the same runs under one hold of the lock.
void BM_EngineSeries(benchmark::State& state)
{
    Expr e(Data().list);
    e.SetText(W(kTexts[state.range(0)]));
    std::array<double, kPoints> temps;
    for (int k = 0; k < kPoints; ++k)
        temps[static_cast<std::size_t>(k)] = Temperature(k);
    std::array<long double, kPoints> values;
    std::array<CommandList::Outcome, kPoints> outcomes;
    for (auto _ : state) {
        e.EvaluateSeries(temps.data(), kPoints, values.data(), outcomes.data());
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.SetLabel(kTexts[state.range(0)]);
}
BENCHMARK(BM_EngineSeries)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// ---- the hand-written baseline: same coefficients, same 80-bit formulas, no interpreter ----

using Ext = long double;

struct Poly {
    const PolyRec* p;
    Ext w, lnW;
};

inline Poly Pick(const Substance& s, Ext T)
{
    int i = 0;
    while (i < s.PolyCount && T > s.Polys[static_cast<std::size_t>(i)].Tmax)
        ++i;
    if (i == s.PolyCount)
        --i;
    const Ext w = static_cast<double>(T * Ext(0.0001L));
    return { &s.Polys[static_cast<std::size_t>(i)], w, 0 };
}

// Each function value is rounded to a double, as the substance model defines its results.
inline std::array<Ext, 7> Widened(const PolyRec& p)
{
    return { p.f[0], p.f[1], p.f[2], p.f[3], p.f[4], p.f[5], p.f[6] };
}

inline Ext Cp(const Poly& q)
{
    const auto f = Widened(*q.p);
    const Ext x = q.w;
    return static_cast<double>(
        (f[1] + 2 * f[2] / (x * x) + 2 * f[4] * x + 6 * f[5] * x * x + 12 * f[6] * x * x * x) * EnergyFactor);
}

inline Ext PhiExt(const Poly& q, Ext lnW)
{
    const auto f = Widened(*q.p);
    const Ext x = q.w;
    return (f[0] + f[1] * lnW + f[2] / (x * x) + f[3] / x + f[4] * x + f[5] * x * x + f[6] * x * x * x) * EnergyFactor;
}

inline Ext Phi(const Poly& q, Ext lnW) { return static_cast<double>(PhiExt(q, lnW)); }

inline Ext G(const Poly& q, Ext lnW) { return static_cast<double>(-10000 * q.w * Phi(q, lnW)); }

Ext Hand(int which, Ext T)
{
    const Shipped& d = Data();
    const Ext R = static_cast<double>(GasConst);
    switch (which) {
    case 0:
        return Cp(Pick(*d.h2o, T)) * T;
    case 1: {
        const Poly a = Pick(*d.co2, T), b = Pick(*d.carbon, T), c = Pick(*d.o2, T);
        const Ext lnW = std::log(a.w);
        return (G(a, lnW) - G(b, lnW) - G(c, lnW)) / (R * T);
    }
    case 2:
        return std::log(Cp(Pick(*d.h2o, T)) / R);
    default: {
        const Poly a = Pick(*d.h2o, T), b = Pick(*d.h2oLiquid, T);
        const Ext lnW = std::log(a.w);
        return 101325 * std::exp((Phi(a, lnW) - Phi(b, lnW)) / R);
    }
    }
}

void BM_Hand(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Ext sum = 0;
        for (int k = 0; k < kPoints; ++k)
            sum += Hand(which, Temperature(k));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.SetLabel(kTexts[state.range(0)]);
}
BENCHMARK(BM_Hand)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_Compile(benchmark::State& state)
{
    Expr e(Data().list);
    const std::string text = W(kTexts[state.range(0)]);
    for (auto _ : state) {
        e.SetText(text);
        benchmark::DoNotOptimize(e.Commands.Count());
    }
    state.SetLabel(kTexts[state.range(0)]);
}
BENCHMARK(BM_Compile)->DenseRange(0, 3);

// The fixed cost of a run: the lock and the shared stack around a single constant.
void BM_RunOverhead(benchmark::State& state)
{
    CommandList list;
    list.AddConstant(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(list.Run());
}
BENCHMARK(BM_RunOverhead);

void BM_LockAlone(benchmark::State& state)
{
    for (auto _ : state) {
        EvalLock.lock();
        EvalLock.unlock();
    }
}
BENCHMARK(BM_LockAlone);

#ifdef TERMIKA_HAVE_MUPARSER
// muparser, 64-bit, with each substance function a callback of T.
double Fn(const Substance* s, int kind, double T)
{
    const int i = s->PolyIndex(T);
    return s->FunctionOf(kind)(i, T / 10000);
}
double H2OCp(double T) { return Fn(Data().h2o, kFuncCp, T); }
double H2OPhi(double T) { return Fn(Data().h2o, kFuncPhi, T); }
double H2OLPhi(double T) { return Fn(Data().h2oLiquid, kFuncPhi, T); }
double CO2G(double T) { return Fn(Data().co2, kFuncG, T); }
double CG(double T) { return Fn(Data().carbon, kFuncG, T); }
double O2G(double T) { return Fn(Data().o2, kFuncG, T); }

void BM_Muparser(benchmark::State& state)
{
    static const char* const texts[] = { "H2O_Cp(T)*T", "(CO2_G(T)-C_G(T)-O2_G(T))/(R*T)", "ln(H2O_Cp(T)/R)",
        "101325*exp((H2O_F(T)-H2OL_F(T))/R)" };
    mu::Parser p;
    double T = 300, R = static_cast<double>(GasConst);
    p.DefineVar("T", &T);
    p.DefineVar("R", &R);
    p.DefineFun("H2O_Cp", H2OCp);
    p.DefineFun("H2O_F", H2OPhi);
    p.DefineFun("H2OL_F", H2OLPhi);
    p.DefineFun("CO2_G", CO2G);
    p.DefineFun("C_G", CG);
    p.DefineFun("O2_G", O2G);
    p.SetExpr(texts[state.range(0)]);
    for (auto _ : state) {
        double sum = 0;
        for (int k = 0; k < kPoints; ++k) {
            T = Temperature(k);
            sum += p.Eval();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.SetLabel(kTexts[state.range(0)]);
}
BENCHMARK(BM_Muparser)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
#endif

} // namespace
