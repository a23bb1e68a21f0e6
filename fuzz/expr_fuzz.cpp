// libFuzzer target: any text compiled and evaluated over a small substance list must end in a
// value or an error, never a crash, a sanitizer report or a hang.

#include "expression/expr.h"
#include "foundation/errors.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace termika;

namespace {

SubstanceList& Substances()
{
    static SubstanceList l;
    static const bool filled = [] {
        const char* names[] = { "H2O_1", "O2_1", "X_0", "Fe[\xEA]_1" };
        for (int k = 0; k < 4; ++k) {
            auto s = std::make_unique<GasSubstance>();
            s->Name = names[k];
            s->Mass = 18.0f + 10 * k;
            s->PolyCount = k == 2 ? 0 : k + 1; // X_0 has no polynomials
            for (int i = 1; i <= s->PolyCount; ++i) {
                PolyRec& p = s->Poly(i);
                p.Tmin = static_cast<float>(300 * i);
                p.Tmax = static_cast<float>(300 * (i + 1));
                p.f = { 250.0f, 35.0f, -0.02f, -24.0f + i, 8.0f, -1.5f, 0.4f };
            }
            l.Add(std::move(s));
        }
        return true;
    }();
    (void)filled;
    return l;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the temperature; the rest is the expression text.
    static const double temperatures[] = { 298.15, 0, -10, 1e-300, 1000, 1e6, 1e300, 600.0000001 };
    Expr e(Substances());
    e.SetText(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    e.T = temperatures[data[0] % 8];
    try {
        e.Evaluate();
    } catch (const Error&) {
    } catch (const std::out_of_range&) {
        __builtin_trap(); // a command that reached past a substance's polynomials
    }
    Expr copy = e; // a graph line gets a copy of the compiled expression
    try {
        copy.Evaluate();
    } catch (const Error&) {
    }
    return 0;
}
