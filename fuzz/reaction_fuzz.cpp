// libFuzzer target: the reaction reader and balancer over a small fixed list of substances. Every
// text must end in a reaction or a ReactionError, never a crash, a sanitizer report or a hang; a
// reaction read must conserve every element, read back the same from its own equation, and give
// finite functions or a MathError.

#include "expression/expr.h"
#include "foundation/units.h"
#include "reactions/reaction.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

using namespace termika;

namespace {

// Value-initialises the record so every coefficient not set here stays zero; only the first,
// second and fourth are given.
PolyRec Poly(float tMin, float tMax, float f1, float f2, float f4)
{
    PolyRec p {};
    p.Tmin = tMin;
    p.Tmax = tMax;
    p.f[0] = f1;
    p.f[1] = f2;
    p.f[3] = f4;
    return p;
}

const SubstanceList& Substances()
{
    static SubstanceList list;
    // The list is filled on the first call only; later runs find Count() above zero and return the
    // same list.
    if (list.Count() > 0)
        return list;
    ApplyEnergyUnit(false);
    struct Made {
        const char* name;
        Composition comp;
        bool gas;
        float tMin, tMax, f4;
    };
    // Each Composition holds up to five element-number/count pairs in its first ten slots, as
    // CheckConserved reads them; X_2 has no pairs and U235_1 fills all five with counts of 250.
    const Made made[] = {
        { "H2_1", { 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, true, 200, 3000, 0 },
        { "O2_1", { 8, 2, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, true, 200, 3000, 0 },
        { "H2O_1", { 1, 2, 8, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, true, 300, 2000, 24.2f },
        { "H2O[\xEA]_1", { 1, 2, 8, 1, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, false, 273, 373, 28.6f },
        { "CO_1", { 6, 1, 8, 1, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, true, 200, 6000, 11.1f },
        { "CO2_1", { 6, 1, 8, 2, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, true, 200, 6000, 39.4f },
        { "C[\xEA]_1", { 6, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, false, 100, 5000, 0 },
        { "Fe2O3[\xEA]_1", { 8, 3, 26, 2, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, false, 298, 1800, 82.4f },
        { "Fe[\xEA]_0", { 26, 1, 0, 0, 0, 0, 0, 0, 0, 0, kStateCondensed, 0 }, false, 298, 1800, 0 },
        { "X_2", { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kStateGas, 0 }, true, 5000, 6000, 1 }, // no elements, its own range
        { "U235_1", { 92, 250, 8, 250, 1, 250, 6, 250, 26, 250, kStateGas, 0 }, true, 200, 1000, 1 },
    };
    for (const Made& m : made) {
        std::unique_ptr<Substance> s;
        if (m.gas)
            s = std::make_unique<GasSubstance>();
        else
            s = std::make_unique<CondSubstance>();
        s->Name = m.name;
        s->Comp = m.comp;
        s->PolyCount = 1;
        // Every substance gets exactly one polynomial over its own range, with f1 = 20 and f2 = 3
        // shared and only f4 varying.
        s->Poly(1) = Poly(m.tMin, m.tMax, 20, 3, m.f4);
        list.Add(std::move(s));
    }
    return list;
}

void CheckConserved(const Reaction& r)
{
    std::map<int, Fraction> net;
    for (const ReactionTerm& t : r.Terms) {
        // Every coefficient must be strictly positive.
        if (!(Fraction(0) < t.Coefficient))
            __builtin_trap();
        // k takes 0, 2, 4, 6, 8, so each of the five pairs is read; a zero element number is
        // skipped.
        for (std::size_t k = 0; k + 1 < 10; k += 2)
            if (t.Subject->Comp[k] != 0)
                net[t.Subject->Comp[k]]
                    = net[t.Subject->Comp[k]] + Fraction(t.Side) * t.Coefficient * Fraction(t.Subject->Comp[k + 1]);
    }
    for (const auto& [element, sum] : net)
        if (!sum.IsZero())
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // The whole input is the reaction text; this target uses no selector byte.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const SubstanceList& list = Substances();
    Reaction r;
    try {
        // Only ReactionError is accepted; any other exception escapes and libFuzzer reports it.
        r = ParseReaction(text, list);
    } catch (const ReactionError&) {
        return 0;
    }
    try {
        CheckConserved(r);
    } catch (const MathError&) { // a sum beyond 64 bits: the reader refuses those
        __builtin_trap();
    }
    // The equation it prints reads back as the same reaction.
    const Reaction again = ParseReaction(r.Equation(), list);
    if (again.Terms.size() != r.Terms.size())
        __builtin_trap();
    // Terms must match in order, by the same Subject pointer and an equal coefficient.
    for (std::size_t k = 0; k < r.Terms.size(); ++k)
        if (again.Terms[k].Subject != r.Terms[k].Subject || !(again.Terms[k].Coefficient == r.Terms[k].Coefficient))
            __builtin_trap();
    const std::string g = r.FunctionText(ReactionFunction::G);
    // Only text within the expression length limit is compiled, so a non-empty ErrorText means the
    // generated G formula itself does not compile.
    if (g.size() <= Expr::kMaxTextLength) {
        Expr e(list);
        e.SetText(g);
        if (!e.ErrorText.empty())
            __builtin_trap();
    }
    // 1 K and 5500 K lie outside most substances' ranges; a MathError is accepted there, but any
    // value that is not finite traps.
    for (double T : { 1.0, 298.15, 1000.0, 5500.0 }) {
        try {
            const ReactionValues v = r.At(T);
            for (long double x : { v.Cp, v.H, v.S, v.G, v.Phi, v.LnK, v.LgK })
                if (!std::isfinite(x))
                    __builtin_trap();
        } catch (const MathError&) {
        }
    }
    for (double T : EquilibriumTemperatures(r))
        if (!(T >= r.MinT() && T <= r.MaxT()))
            __builtin_trap();
    return 0;
}
