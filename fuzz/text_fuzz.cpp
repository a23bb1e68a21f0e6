// libFuzzer target: the small parsers of typed and stored texts. The first byte picks one; the rest
// is its input. Each must end in a result or an Error, never a crash, a sanitizer report or a hang:
// the formula parser (with the molar mass and the name of a new substance), the axis label patterns
// (from the settings file) over a few values, and the number reader.

#include "database/formula.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "plots/axis_format.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

using namespace termika;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        try {
            const Composition c = ParseFormula(text);
            const float mass = CompositionMass(c);
            if (!(mass > 0) || !std::isfinite(mass))
                __builtin_trap(); // a formula that parses has at least one element
            (void)SubstanceNameOf(text, 0);
        } catch (const Error&) {
        }
        break;
    case 1:
        for (double v : { 0.0, -1.5, 1234.5678, 1e-300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                 std::numeric_limits<double>::infinity() })
            (void)FormatAxisLabel(v, text, ',');
        break;
    default:
        try {
            const double v = StrToReal(text);
            if (!std::isfinite(v))
                __builtin_trap(); // the reader refuses what a double cannot hold
        } catch (const Error&) {
        }
        break;
    }
    return 0;
}
