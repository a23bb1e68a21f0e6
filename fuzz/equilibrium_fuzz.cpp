// libFuzzer target: the equilibrium solver over a small fixed set of substances (C, H, O, N, Fe, Ca;
// gases and condensed phases of constant heat capacity). The input chooses the element amounts
// (traces down to denormals, huge amounts, sometimes zero, negative or not a number), the subset of
// candidates, the temperature and pressure, and a second temperature solved from the first answer.
// Every problem must end in an answer that passes CheckEquilibrium, with finite non-negative
// amounts and every element's own balance kept, or in an EquilibriumError or MathError: never a
// crash, a sanitizer report, a hang or another exception.

#include "equilibrium/equilibrium.h"
#include "foundation/units.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace termika;

namespace {

constexpr uint8_t H = 1, C = 6, N = 7, O = 8, Ca = 20, Fe = 26;
constexpr int kElements[] = { C, H, O, N, Fe, Ca };

// Ф coefficients of a constant Cp with H and S given at tRef (w = T/10000):
// Ф = f1 + f2 ln w + f4/w with f2 = Cp, f4 = (Cp·tRef − H)/10000, f1 = S − Cp(ln(tRef/10000) + 1).
PolyRec ConstantCp(float tMin, float tMax, double cp, double h298, double s298)
{
    PolyRec p {};
    p.Tmin = tMin;
    p.Tmax = tMax;
    p.f[1] = static_cast<float>(cp);
    p.f[3] = static_cast<float>((cp * 298.15 - h298) / 10000);
    p.f[0] = static_cast<float>(s298 - cp * (std::log(298.15 / 10000) + 1));
    return p;
}

struct Made {
    const char* name;
    Composition comp;
    bool gas;
    float tMin, tMax;
    double cp, h298, s298; // J/(mol·K), J/mol, J/(mol·K)
};

// Values near the handbook ones at 298.15 K; what matters is a realistic spread of stabilities.
const Made kMade[] = {
    { "H2_1", { H, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, true, 200, 6000, 28.84, 0, 130.68 },
    { "O2_1", { O, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, true, 200, 6000, 29.38, 0, 205.15 },
    { "H2O_1", { H, 2, O, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, true, 200, 6000, 33.6, -241826, 188.83 },
    { "CO_1", { C, 1, O, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, true, 200, 6000, 29.14, -110530, 197.66 },
    { "CO2_1", { C, 1, O, 2, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, true, 200, 6000, 37.1, -393520, 213.79 },
    { "CH4_1", { C, 1, H, 4, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, true, 200, 6000, 35.7, -74870, 186.25 },
    { "C2H2_1", { C, 2, H, 2, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, true, 200, 6000, 44.1, 227400, 200.96 },
    { "N2_1", { N, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, true, 200, 6000, 29.12, 0, 191.61 },
    { "NO_1", { N, 1, O, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, true, 200, 6000, 29.86, 91271, 210.76 },
    { "NH3_1", { N, 1, H, 3, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, true, 200, 6000, 35.1, -45898, 192.77 },
    { "OH_1", { O, 1, H, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, true, 200, 6000, 29.9, 37278, 183.74 },
    { "H_1", { H, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, true, 200, 6000, 20.79, 217999, 114.72 },
    { "O_1", { O, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, true, 200, 6000, 21.91, 249173, 161.06 },
    { "N_1", { N, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, true, 200, 6000, 20.79, 472680, 153.3 },
    { "Fe_1", { Fe, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, true, 200, 6000, 25.7, 415500, 180.49 },
    { "Ca_1", { Ca, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, true, 200, 6000, 20.79, 177800, 154.88 },
    { "C[\xEA]_1", { C, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, false, 200, 5000, 8.52, 0, 5.74 },
    { "H2O[\xEA]_1", { H, 2, O, 1, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, false, 273.15f, 373.15f, 75.3, -285830,
        69.95 },
    { "Fe[\xEA]_1", { Fe, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, false, 200, 3000, 25.1, 0, 27.28 },
    { "FeO[\xEA]_1", { Fe, 1, O, 1, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, false, 200, 1650, 49.9, -272000, 60.75 },
    { "Fe3O4[\xEA]_1", { Fe, 3, O, 4, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, false, 200, 1870, 150.7, -1118400,
        146.4 },
    { "Fe2O3[\xEA]_1", { Fe, 2, O, 3, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, false, 200, 1800, 103.9, -824200,
        87.4 },
    { "CaO[\xEA]_1", { Ca, 1, O, 1, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, false, 200, 3200, 42.0, -635090, 38.1 },
    { "CaCO3[\xEA]_1", { Ca, 1, C, 1, O, 3, 0, 0, 0, 0, kStateCondensed, 0 }, false, 200, 1200, 83.5, -1207600,
        91.7 },
    { "Ca[\xEA]_1", { Ca, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, false, 200, 1115, 25.9, 0, 41.6 },
    { "Fe3C[\xEA]_1", { Fe, 3, C, 1, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, false, 200, 1500, 105.9, 25100, 104.6 },
};
constexpr std::size_t kCount = std::size(kMade);
static_assert(kCount <= 32);

const SubstanceList& Substances()
{
    static SubstanceList list;
    if (list.Count() > 0)
        return list;
    ApplyEnergyUnit(false);
    for (const Made& m : kMade) {
        std::unique_ptr<Substance> s;
        if (m.gas)
            s = std::make_unique<GasSubstance>();
        else
            s = std::make_unique<CondSubstance>();
        s->Name = m.name;
        s->Comp = m.comp;
        s->PolyCount = 1;
        s->Poly(1) = ConstantCp(m.tMin, m.tMax, m.cp, m.h298, m.s298);
        list.Add(std::move(s));
    }
    return list;
}

// Reads the input a byte at a time; past its end every byte is 0.
struct Input {
    const uint8_t* data;
    std::size_t size, at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    unsigned Word() { return Byte() | static_cast<unsigned>(Byte()) << 8; }
    // A value on a logarithmic scale from lo to hi.
    double LogScale(double lo, double hi)
    {
        const double u = Word() / 65535.0;
        return std::exp(std::log(lo) + u * (std::log(hi) - std::log(lo)));
    }
};

// An element amount: mostly 1e-320 … 1e308 on a scale of exponents, sometimes one of the values that
// must be refused or handled exactly.
double Amount(Input& in)
{
    const uint8_t kind = in.Byte();
    const uint8_t mantissa = in.Byte(), exponent = in.Byte();
    switch (kind % 16) {
    case 0:
        return 0;
    case 1:
        return -1;
    case 2:
        return NAN;
    case 3:
        return INFINITY;
    case 4:
        return std::numeric_limits<double>::denorm_min() * (1 + mantissa);
    case 5:
        return std::numeric_limits<double>::max() / (1 + mantissa);
    default:
        break;
    }
    return (1 + mantissa / 28.4) * std::pow(10.0, -320 + exponent * 628 / 255);
}

void Check(const EquilibriumProblem& problem, const EquilibriumResult& r)
{
    if (!CheckEquilibrium(problem, r).empty())
        __builtin_trap();
    if (!std::isfinite(r.GasMoles) || r.GasMoles < 0 || !std::isfinite(r.Residual))
        __builtin_trap();
    for (const EquilibriumSpecies& s : r.Species)
        if (!std::isfinite(s.Moles) || s.Moles < 0 || !std::isfinite(s.GasFraction) || s.GasFraction < 0
            || s.GasFraction > 1 + 1e-9)
            __builtin_trap();
    // Each element against its own amount, whatever its size (in long double: the sums of huge
    // amounts stay finite).
    long double total = 0, largest = 0;
    for (const auto& [element, amount] : problem.Elements) {
        total += amount;
        largest = std::max<long double>(largest, amount);
    }
    // A subnormal amount holds fewer digits than 1e-6 asks for: a few of its last places (on the
    // scale of the largest amount, by which the solver divides) are all a double can balance.
    const long double grain = 64.0L * std::numeric_limits<double>::denorm_min() * std::max<long double>(1, largest);
    for (const auto& [element, amount] : problem.Elements) {
        long double sum = 0;
        for (const EquilibriumSpecies& s : r.Species)
            for (std::size_t k = 0; k + 1 < 10; k += 2)
                if (s.Subject->Comp[k] == element)
                    sum += static_cast<long double>(s.Moles) * s.Subject->Comp[k + 1];
        const long double tolerance = std::max(amount > 0 ? 1e-6L * amount : 1e-12L * total, grain);
        if (!(std::fabs(sum - amount) <= tolerance))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Input in { data, size };
    const SubstanceList& list = Substances();
    uint32_t mask = 0;
    for (int k = 0; k < 4; ++k)
        mask |= static_cast<uint32_t>(in.Byte()) << (8 * k);
    EquilibriumProblem problem;
    problem.T = in.LogScale(50, 8000);
    problem.P = in.LogScale(1e-12, 1e12);
    const uint8_t flags = in.Byte();
    problem.Extrapolate = flags & 1;
    for (int element : kElements) {
        const double amount = Amount(in);
        if (!(flags & 2) || amount != 0) // a zero amount is given, or the element left out
            problem.Elements.push_back({ element, amount });
    }
    const double T2 = in.LogScale(50, 8000);
    // The candidates: the chosen ones that are made of the given elements only (all of them when
    // none is chosen), in the fixed order.
    const std::vector<const Substance*> made = CandidatesOf(list, problem.Elements);
    for (const Substance* s : made) {
        std::size_t k = 0;
        while (k < list.Count() && &list.At(k) != s)
            ++k;
        if (mask == 0 || (mask >> k & 1))
            problem.Candidates.push_back(s);
    }
    EquilibriumSolver solver;
    try {
        Check(problem, solver.Solve(problem));
    } catch (const EquilibriumError&) {
        return 0;
    } catch (const MathError&) {
        return 0;
    }
    // A second temperature from the first answer (the warm start of a sweep).
    problem.T = T2;
    try {
        Check(problem, solver.Solve(problem));
    } catch (const EquilibriumError&) {
    } catch (const MathError&) {
    }
    return 0;
}
